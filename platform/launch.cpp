// launch.cpp — WinExec without a shell: the words of the command and the file name reach the
// program exactly as given, whatever characters they hold.
#include "platform/presentation.h"
#include "platform/utf8.h"
#include "platform/win.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The answers the program tells apart: above 32 started, 2 "file not found".
constexpr UINT LaunchStarted = 33;
constexpr UINT LaunchFileNotFound = 2;

using Words = std::vector<std::string>;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks separate words; double quotes group blanks into a word and are dropped, and an
// unclosed quote runs to the end.
std::vector<std::string> SplitWords(const char* command) {
    std::vector<std::string> words;
    const char* p = command;
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (!*p) break;
        std::string word;
        bool quoted = false;
        for (; *p && (quoted || !IsBlank(*p)); ++p) {
            if (*p == '"') quoted = !quoted;
            else word += *p;
        }
        words.push_back(word);
    }
    return words;
}

bool IsExecutableFile(const std::string& path) {
    struct ::stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file that execvp would run for the word, found before anything is started so that a
// missing program is reported as such rather than as a child that exits at once.
std::string FindProgram(const std::string& word) {
    if (word.empty()) return "";
    if (word.find('/') != std::string::npos) return IsExecutableFile(word) ? word : "";
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = folders.find(':', start);
        std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + word;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string::npos) return "";
        start = colon + 1;
    }
}

bool IsNotepad(const std::string& word) {
    return strcmpi(word.c_str(), "notepad") == 0 || strcmpi(word.c_str(), "notepad.exe") == 0;
}

// How a start went: whether the program was started, and, when it was watched, whether it
// ended within the watch and with what status.
struct Started {
    bool started = false;
    int error = 0;          // errno of a failed start
    bool ended = false;     // ended within the watch
    int exitStatus = 0;     // its exit status, when ended (128 + the signal that ended it)
};

std::int64_t MonotonicNow() {
    struct ::timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Starts the program through an intermediate child, so the program is adopted by init and no
// zombie is left, without touching SIGCHLD for the whole process (the desktop and the tests
// wait for children of their own). Between fork and exec only async-signal-safe calls are
// made. The program's exec status comes back over a pipe that exec closes: nothing read means
// it started. With watchMs, the intermediate waits that long for the program to end and sends
// its status back before it exits; otherwise it exits at once.
Started Spawn(const std::string& path, const std::vector<std::string>& argv, int watchMs = 0) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    Started result;
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) return result;
    int outcome[2];
    if (::pipe2(outcome, O_CLOEXEC) != 0) {
        ::close(status[0]);
        ::close(status[1]);
        return result;
    }
    pid_t intermediate = ::fork();
    if (intermediate < 0) {
        for (int fd : {status[0], status[1], outcome[0], outcome[1]}) ::close(fd);
        return result;
    }
    if (intermediate == 0) {
        pid_t program = ::fork();
        if (program == 0) {
            // The program starts with the signals a new process has, not the ones this
            // process blocks or ignores for its own handling.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int number = 1; number < NSIG; ++number) {
                struct sigaction action {};
                if (::sigaction(number, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
                    action.sa_handler == SIG_IGN)
                    ::signal(number, SIG_DFL);
            }
            ::execve(path.c_str(), arguments.data(), environ);
            int error = errno;
            ssize_t ignored = ::write(status[1], &error, sizeof error);
            (void)ignored;
            ::_exit(127);
        }
        if (program < 0) ::_exit(1);
        if (watchMs > 0) {
            // Polled rather than waited on with an alarm: no signal handler is safe to set up
            // between fork and exit in a process with threads of its own.
            const std::int64_t until = MonotonicNow() + watchMs;
            for (;;) {
                int programStatus = 0;
                pid_t ended = ::waitpid(program, &programStatus, WNOHANG);
                if (ended == program) {
                    int code = WIFEXITED(programStatus) ? WEXITSTATUS(programStatus)
                                                        : 128 + WTERMSIG(programStatus);
                    ssize_t ignored = ::write(outcome[1], &code, sizeof code);
                    (void)ignored;
                    break;
                }
                if (ended < 0 && errno != EINTR) break;
                if (MonotonicNow() >= until) break;
                struct ::timespec pause {0, 10 * 1000 * 1000};
                ::nanosleep(&pause, nullptr);
            }
        }
        ::_exit(0);
    }
    ::close(status[1]);
    ::close(outcome[1]);
    int intermediateStatus = 0;
    pid_t waited;
    do {
        waited = ::waitpid(intermediate, &intermediateStatus, 0);
    } while (waited < 0 && errno == EINTR);
    bool forked = waited < 0 || (WIFEXITED(intermediateStatus) && WEXITSTATUS(intermediateStatus) == 0);
    int error = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    int code = 0;
    ssize_t m;
    do {
        m = ::read(outcome[0], &code, sizeof code);
    } while (m < 0 && errno == EINTR);
    ::close(outcome[0]);
    result.started = forked && n == 0;
    result.error = n > 0 ? error : (forked ? 0 : EAGAIN);
    result.ended = result.started && m == static_cast<ssize_t>(sizeof code);
    result.exitStatus = code;
    return result;
}

// What the last WinExec tried, for the person told that nothing started.
struct LaunchRecord {
    std::string tried;
};
LaunchRecord Launch;

void NoteTried(const std::string& what) {
    if (!Launch.tried.empty()) Launch.tried += ", ";
    Launch.tried += what;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string WhyNotStarted(int error) { return error != 0 ? std::strerror(error) : "cannot be started"; }

void Announce(const Words& argv) {
    if (platform::Presentation* presentation = platform::CurrentPresentation()) presentation->Launched(argv);
}

// Starts the program of argv[0] found on PATH; tells what was tried when it does not start.
bool StartFound(const Words& argv, const std::string& name, int watchMs = 0,
                Started* started = nullptr) {
    std::string path = FindProgram(argv[0]);
    if (path.empty()) {
        struct ::stat status {};
        const bool there = argv[0].find('/') != std::string::npos && ::stat(argv[0].c_str(), &status) == 0;
        NoteTried(name + (there ? " (not an executable file)" : " (not found)"));
        return false;
    }
    Started result = Spawn(path, argv, watchMs);
    if (started) *started = result;
    if (!result.started) {
        NoteTried(name + " (" + WhyNotStarted(result.error) + ")");
        return false;
    }
    // A watched program is told once it has passed its watch.
    if (watchMs == 0) Announce(argv);
    return true;
}

// The desktop's opener tells a text file's editor; it fails at once (exit status 3 or 4,
// say) where the desktop names none it can run, and may go on running as the editor.
constexpr int OPENER_WATCH_MS = 3000;

// Terminal emulators, the system's choice first, each with the option after which the
// program and its arguments follow (none: they follow at once).
struct Terminal {
    const char* program;
    const char* option;
};
constexpr Terminal TERMINALS[] = {
    {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"},
    {"xfce4-terminal", "-x"},      {"mate-terminal", "-x"},  {"terminator", "-x"},
    {"alacritty", "-e"},           {"kitty", nullptr},       {"foot", nullptr},
    {"xterm", "-e"},               {"urxvt", "-e"},
};

// Text editors of their own window, as desktops install them.
constexpr const char* TEXT_EDITORS[] = {"gedit",  "kate",    "mousepad", "xed",      "gnome-text-editor",
                                        "pluma",  "kwrite",  "featherpad", "geany",  "leafpad"};

// The editor a variable names ($VISUAL, $EDITOR), in the first terminal emulator on PATH.
bool StartInTerminal(const char* variable, const Words& file) {
    const char* value = std::getenv(variable);
    const std::string name = std::string("$") + variable;
    Words editor = SplitWords(value ? value : "");
    if (editor.empty()) {
        NoteTried(name + " (not set)");
        return false;
    }
    const std::string named = name + " " + Quoted(value);
    if (FindProgram(editor[0]).empty()) {
        NoteTried(named + " (not found)");
        return false;
    }
    bool anyTerminal = false;
    for (const Terminal& terminal : TERMINALS) {
        if (FindProgram(terminal.program).empty()) continue;
        anyTerminal = true;
        Words argv = {terminal.program};
        if (terminal.option) argv.push_back(terminal.option);
        argv.insert(argv.end(), editor.begin(), editor.end());
        argv.insert(argv.end(), file.begin(), file.end());
        if (StartFound(argv, named + " in " + terminal.program)) return true;
    }
    if (!anyTerminal) NoteTried(named + " (no terminal emulator found)");
    return false;
}

bool StartTextEditor(const Words& file) {
    for (const char* editor : TEXT_EDITORS) {
        if (FindProgram(editor).empty()) continue;
        Words argv = {editor};
        argv.insert(argv.end(), file.begin(), file.end());
        if (StartFound(argv, editor)) return true;
    }
    NoteTried("a text editor (none of gedit, kate, mousepad, xed, gnome-text-editor and others started)");
    return false;
}

// notepad, where Linux has none: the desktop's opener; where that is missing or fails at
// once, the person's own editor in a terminal, then a text editor installed.
bool StartTheDesktopsEditor(const Words& file) {
    Words argv = {"xdg-open"};
    argv.insert(argv.end(), file.begin(), file.end());
    Started opener;
    if (StartFound(argv, "xdg-open", OPENER_WATCH_MS, &opener)) {
        if (!opener.ended || opener.exitStatus == 0) {
            Announce(argv);
            return true;
        }
        NoteTried("xdg-open (exit status " + std::to_string(opener.exitStatus) + ")");
    }
    return StartInTerminal("VISUAL", file) || StartInTerminal("EDITOR", file) || StartTextEditor(file);
}

}  // namespace

UINT WinExec(LPCSTR command, LPCSTR file, UINT /*show*/) {
    Launch.tried.clear();
    std::vector<std::string> argv = SplitWords(command ? command : "");
    if (argv.empty()) {
        NoteTried("no program (the command is empty)");
        return LaunchFileNotFound;
    }
    // A name that begins with '-' would be taken for an option.
    Words fileArgument;
    if (file) fileArgument.push_back(file[0] == '-' ? std::string("./") + file : std::string(file));
    if (IsNotepad(argv[0]) && FindProgram(argv[0]).empty())
        return StartTheDesktopsEditor(fileArgument) ? LaunchStarted : LaunchFileNotFound;
    argv.insert(argv.end(), fileArgument.begin(), fileArgument.end());
    return StartFound(argv, argv[0]) ? LaunchStarted : LaunchFileNotFound;
}

int GetLaunchAttempts(LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    platform::CopyUtf8(buffer, size, Launch.tried.c_str());
    return static_cast<int>(std::strlen(buffer));
}
