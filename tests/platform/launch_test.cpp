// launch_test.cpp — program launch without a shell: the words and the file name reach the
// program exactly, missing programs are failures, and no child is left behind as a zombie.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <optional>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win.h"
#include "tests/platform/kernel_fixtures.h"
#include "tests/platform/kernel_presentation.h"

namespace {

using kernel_test::EnvironmentGuard;
using kernel_test::ReadBytes;
using kernel_test::TempFolder;
using kernel_test::WriteBytes;

// Starts real shell scripts through WinExec and compares the traces a launch leaves: the argument
// list the script writes to output_, the argument vector recorded by desk_, and the text of
// GetLaunchAttempts. Scripts are installed in a temporary folder and found by path or through a
// replaced PATH. A result above 32 means started, 32 or less means failure. The program runs on
// its own, so its list must be waited for through ArgumentsReceived, while desk_ can be read as
// soon as WinExec returns.
class LaunchTest : public ::testing::Test {
protected:
    LaunchTest() : output_(folder_.PathOf("argv.txt")) {}

    // A program that writes its arguments one per line, then renames the list into place so
    // that the test never reads half of it.
    std::string InstallShowArgs(const std::string& folder, const std::string& name) {
        // Succeeds when the folder is already there, so several programs can be installed into one
        // folder.
        std::filesystem::create_directories(folder);
        std::string path = folder + "/" + name;
        // The script sets its own PATH because tests replace PATH with folders that hold no mv.
        // The output path stands in single quotes, so it must not contain one itself.
        WriteBytes(path,
                   "#!/bin/sh\n"
                   "PATH=/usr/bin:/bin\n"
                   "out='" + output_ + "'\n"
                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                   "mv \"$out.part\" \"$out\"\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // The lines the started program wrote; waits for it, as it runs on its own.
    std::vector<std::string> ArgumentsReceived() {
        // Waits at most 2000 times 10 ms, about 20 seconds. An existing but empty file ends the
        // wait too, as a program started without arguments writes one. After the time is up the
        // list is empty, so the caller's comparison fails instead of hanging.
        for (int i = 0; i < 2000 && !ReadBytes(output_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::istringstream in(ReadBytes(output_).value_or(""));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Must stay declared before output_: members are built in this order, and the constructor asks
    // folder_ for the path.
    TempFolder folder_;
    std::string output_;
    kernel_test::KernelPresentation desk_;
};

// Children of this process that have ended and not been waited for.
int ZombieChildren() {
    int zombies = 0;
    DIR* proc = ::opendir("/proc");
    // Without /proc nothing can be counted, and the answer is 0.
    if (!proc) return 0;
    while (dirent* entry = ::readdir(proc)) {
        // Entries that are not processes have no stat file to read, and a process may end between
        // the listing and the open; both are passed over when getline fails.
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text)) continue;
        // pid (command) state ppid ...; the command may hold blanks and parentheses.
        std::istringstream fields(text.substr(text.rfind(')') + 1));
        // From "42 (a) b) Z 7" the cut after the last parenthesis leaves " Z 7": state Z, parent
        // 7.
        char state = 0;
        long parent = 0;
        fields >> state >> parent;
        if (parent == ::getpid() && state == 'Z') ++zombies;
    }
    ::closedir(proc);
    return zombies;
}

TEST_F(LaunchTest, ArgumentsReachTheProgramWholeWithoutAShell) {
    std::string program = InstallShowArgs(folder_.PathOf("my tools"), "show args");
    // With the temporary folder as current folder, a shell that ran the $(touch pwned) in the
    // log's name would leave the file where the test looks for it.
    kernel_test::CurrentFolderGuard here(folder_.Path());
    // The program's own path holds a blank, so it has to be quoted. A tab and a double blank
    // separate the other words, and neither may yield an empty argument.
    std::string editor = "\"" + program + "\" -n\t--flag  \"two words\"";
    const char* logName = "-odd \"name\" ; $(touch pwned) 'x'.log";

    EXPECT_GT(WinExec(editor.c_str(), logName, SW_SHOWNORMAL), 32u);

    // The file name stays one argument with its quotes and blanks. As it begins with a dash it
    // arrives with "./" in front, so that the program does not take it for an option.
    std::vector<std::string> expected = {"-n", "--flag", "two words",
                                         "./-odd \"name\" ; $(touch pwned) 'x'.log"};
    EXPECT_EQ(ArgumentsReceived(), expected);
    // The desktop's record includes the program itself as its first word, which the script's own
    // list leaves out.
    expected.insert(expected.begin(), program);
    ASSERT_EQ(desk_.launches.size(), 1u);
    EXPECT_EQ(desk_.launches[0], expected);
    EXPECT_FALSE(ReadBytes(folder_.PathOf("pwned")));
    EXPECT_FALSE(ReadBytes(folder_.PathOf("my tools/pwned")));
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST_F(LaunchTest, ProgramIsFoundOnThePath) {
    InstallShowArgs(folder_.PathOf("bin"), "showargs");
    EnvironmentGuard path("PATH", "/nonexistent:" + folder_.PathOf("bin"));
    // The quote that is never closed takes in the rest of the command, so "unclosed quote" arrives
    // as one word. The folder on PATH that does not exist is passed over.
    EXPECT_GT(WinExec("showargs \"unclosed quote", "WORK.LOG", SW_SHOWNORMAL), 32u);
    EXPECT_EQ(ArgumentsReceived(), (std::vector<std::string>{"unclosed quote", "WORK.LOG"}));
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST_F(LaunchTest, NotepadWithoutSuchAProgramIsTheDesktopOpener) {
    InstallShowArgs(folder_.PathOf("bin"), "xdg-open");
    EnvironmentGuard path("PATH", folder_.PathOf("bin"));
    // The name counts as notepad in any letter case and with its extension. Only xdg-open is on
    // PATH, so nothing else could answer.
    EXPECT_GT(WinExec("NotePad.EXE", "WORK.LOG", SW_SHOWNORMAL), 32u);
    EXPECT_EQ(ArgumentsReceived(), std::vector<std::string>{"WORK.LOG"});
    ASSERT_EQ(desk_.launches.size(), 1u);
    EXPECT_EQ(desk_.launches[0], (std::vector<std::string>{"xdg-open", "WORK.LOG"}));
}

// What the latest WinExec tried without success. It is empty when the first choice started, and is
// filled even when a later choice did.
std::string LaunchAttempts() {
    char tried[1024];
    GetLaunchAttempts(tried, sizeof tried);
    return tried;
}

// Where the desktop's opener is missing or fails at once, notepad is the person's $VISUAL or
// $EDITOR in a terminal emulator, then a text editor on PATH; what was tried is told when
// nothing starts.
TEST_F(LaunchTest, NotepadFallsBackToThePersonsEditorThenATextEditor) {
    using Words = std::vector<std::string>;
    // The rows also fix the order of choice. In the second one xterm=9 would fail if it were
    // picked, so x-terminal-emulator must come first. Terminals differ in how they take a command:
    // "-e" for that one, "--" for gnome-terminal.
    struct Row {
        const char* name;
        Words programs;          // on PATH: "name" records its arguments, "name=N" exits with N
        const char* visual;      // nullptr: unset
        const char* editor;
        Words launched;          // empty: nothing starts
        const char* tried;
    } rows[] = {
        {"the opener that works", {"xdg-open", "vim", "xterm"}, "vim", nullptr, {"xdg-open", "WORK.LOG"}, ""},
        {"no opener: $VISUAL in the system's terminal",
         {"vim", "x-terminal-emulator", "xterm=9"}, "vim -p", "nano",
         {"x-terminal-emulator", "-e", "vim", "-p", "WORK.LOG"}, "xdg-open (not found)"},
        {"the opener fails at once: $EDITOR, as $VISUAL's editor is missing",
         {"xdg-open=4", "nano", "gnome-terminal"}, "no-such-vim", "nano",
         {"gnome-terminal", "--", "nano", "WORK.LOG"},
         "xdg-open (exit status 4), $VISUAL \"no-such-vim\" (not found)"},
        {"no terminal: a text editor", {"xdg-open=3", "vim", "mousepad", "xed"}, "vim", nullptr,
         {"mousepad", "WORK.LOG"},
         "xdg-open (exit status 3), $VISUAL \"vim\" (no terminal emulator found), $EDITOR (not set)"},
        {"nothing at all", {"xdg-open=4", "vim"}, "vim", "", {},
         "xdg-open (exit status 4), $VISUAL \"vim\" (no terminal emulator found), $EDITOR (not set), "
         "a text editor (none of gedit, kate, mousepad, xed, gnome-text-editor and others started)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, so that no row finds the programs of the one before.
        TempFolder bin;
        for (const std::string& program : row.programs) {
            std::size_t equals = program.find('=');
            if (equals == std::string::npos) {
                InstallShowArgs(bin.Path(), program);
                continue;
            }
            std::string path = bin.PathOf(program.substr(0, equals));
            // "xdg-open=4" becomes a file xdg-open that only runs "exit 4".
            WriteBytes(path, "#!/bin/sh\nexit " + program.substr(equals + 1) + "\n");
            ::chmod(path.c_str(), 0755);
        }
        // PATH holds this folder alone, so the editors and terminals installed on the machine
        // cannot change the outcome.
        EnvironmentGuard path("PATH", bin.Path());
        // A null pointer removes the variable, while "" sets it to an empty text; the last row
        // shows that an empty $EDITOR is reported as not set.
        EnvironmentGuard visual("VISUAL", row.visual ? std::optional<std::string>(row.visual) : std::nullopt);
        EnvironmentGuard editor("EDITOR", row.editor ? std::optional<std::string>(row.editor) : std::nullopt);
        desk_.launches.clear();
        // A list left by the row before would end the wait in ArgumentsReceived at once and be
        // taken for this row's.
        std::filesystem::remove(output_);

        const UINT result = WinExec("notepad.exe", "WORK.LOG", SW_SHOWNORMAL);
        if (row.launched.empty()) {
            EXPECT_LE(result, 32u);
            EXPECT_TRUE(desk_.launches.empty());
        } else {
            EXPECT_GT(result, 32u);
            // Exactly one record: an opener that failed at once is told in the attempts but not
            // counted as a launch.
            EXPECT_EQ(desk_.launches, std::vector<Words>{row.launched});
            EXPECT_EQ(ArgumentsReceived(), Words(row.launched.begin() + 1, row.launched.end()));
        }
        EXPECT_EQ(LaunchAttempts(), row.tried);
    }
    EXPECT_EQ(ZombieChildren(), 0);
}

// An opener that is still running after its first moments is the editor itself, as the
// desktop's opener is where no desktop is known: nothing else is started.
TEST_F(LaunchTest, AnOpenerStillRunningIsTheEditor) {
    std::string opener = folder_.PathOf("bin/xdg-open");
    std::filesystem::create_directories(folder_.PathOf("bin"));
    // exec keeps the process id, so the id written by the shell is that of the sleep. The script
    // sets no PATH of its own, which is why /usr/bin and /bin are on PATH below.
    WriteBytes(opener, "#!/bin/sh\necho $$ > '" + folder_.PathOf("opener.pid") + "'\nexec sleep 30\n");
    ::chmod(opener.c_str(), 0755);
    // An editor that would be started if the launcher went on past the opener; output_ staying
    // absent shows it was not.
    InstallShowArgs(folder_.PathOf("bin"), "gedit");
    EnvironmentGuard path("PATH", folder_.PathOf("bin") + ":/usr/bin:/bin");
    EXPECT_GT(WinExec("notepad", "WORK.LOG", SW_SHOWNORMAL), 32u);
    EXPECT_EQ(desk_.launches, (std::vector<std::vector<std::string>>{{"xdg-open", "WORK.LOG"}}));
    EXPECT_FALSE(ReadBytes(output_));
    // Ends the sleep rather than leaving it for its 30 seconds. stoi stops at the newline that
    // echo wrote.
    if (auto pid = ReadBytes(folder_.PathOf("opener.pid"))) ::kill(std::stoi(*pid), SIGKILL);
}

TEST_F(LaunchTest, ANamedEditorThatCannotStartIsNamed) {
    // This folder was never created, so no program can be found by name.
    EnvironmentGuard path("PATH", folder_.PathOf("bin"));
    EXPECT_LE(WinExec("my-editor --new", "WORK.LOG", SW_SHOWNORMAL), 32u);
    // Only the program's word is named, without its arguments.
    EXPECT_EQ(LaunchAttempts(), "my-editor (not found)");
    WriteBytes(folder_.PathOf("notes.txt"), "");
    ::chmod(folder_.PathOf("notes.txt").c_str(), 0644);
    EXPECT_LE(WinExec(folder_.PathOf("notes.txt").c_str(), "WORK.LOG", SW_SHOWNORMAL), 32u);
    EXPECT_EQ(LaunchAttempts(), folder_.PathOf("notes.txt") + " (not an executable file)");
}

TEST_F(LaunchTest, ProgramsThatCannotStartAreFailures) {
    WriteBytes(folder_.PathOf("notes.txt"), "not a program");
    ::chmod(folder_.PathOf("notes.txt").c_str(), 0644);
    EnvironmentGuard path("PATH", folder_.PathOf("bin"));
    std::string notExecutable = folder_.PathOf("notes.txt");
    // Folders normally carry execute permission, so a look at the mode alone would take this one
    // for a program.
    std::string aFolder = folder_.Path();
    struct Row {
        const char* name;
        const char* command;
    } rows[] = {
        {"no command", nullptr},
        {"empty command", ""},
        {"only blanks", " \t "},
        {"empty quoted word", "\"\""},
        {"not on the path", "hourvex-no-such-editor"},
        {"notepad with no opener either", "notepad"},
        {"missing path", "/nonexistent/editor"},
        {"not executable", notExecutable.c_str()},
        {"a folder", aFolder.c_str()},
    };
    for (const Row& row : rows) EXPECT_LE(WinExec(row.command, "WORK.LOG", SW_SHOWNORMAL), 32u) << row.name;
    EXPECT_TRUE(desk_.launches.empty());
    EXPECT_EQ(ZombieChildren(), 0);
}

}  // namespace
