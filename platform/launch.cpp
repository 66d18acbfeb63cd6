// launch.cpp — WinExec without a shell: the words of the command and the file name reach the
// program exactly as given, whatever characters they hold.
#include "platform/presentation.h"
#include "platform/win.h"

#include <cerrno>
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

// Starts the program through an intermediate child that exits at once, so the program is
// adopted by init and no zombie is left, without touching SIGCHLD for the whole process
// (the desktop and the tests wait for children of their own). Between fork and exec only
// async-signal-safe calls are made. The program's exec status comes back over a pipe that
// exec closes: nothing read means it started.
bool Spawn(const std::string& path, const std::vector<std::string>& argv) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) return false;
    pid_t intermediate = ::fork();
    if (intermediate < 0) {
        ::close(status[0]);
        ::close(status[1]);
        return false;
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
        ::_exit(program < 0 ? 1 : 0);
    }
    ::close(status[1]);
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
    if (n > 0) errno = error;
    return forked && n == 0;
}

}  // namespace

UINT WinExec(LPCSTR command, LPCSTR file, UINT /*show*/) {
    if (!command) return LaunchFileNotFound;
    std::vector<std::string> argv = SplitWords(command);
    if (argv.empty()) return LaunchFileNotFound;
    std::string path = FindProgram(argv[0]);
    if (path.empty() && IsNotepad(argv[0])) {
        // The default editor, notepad, exists on no Linux desktop; the desktop's own opener
        // for text files is its counterpart.
        argv[0] = "xdg-open";
        path = FindProgram(argv[0]);
    }
    if (path.empty()) return LaunchFileNotFound;
    if (file) {
        // A name that begins with '-' would be taken for an option.
        argv.push_back(file[0] == '-' ? std::string("./") + file : std::string(file));
    }
    if (!Spawn(path, argv)) return LaunchFileNotFound;
    if (platform::Presentation* presentation = platform::CurrentPresentation()) presentation->Launched(argv);
    return LaunchStarted;
}
