// instances_test.cpp — two Hourvex on one log: the second is told and leaves the first one's
// files alone; a lock that nobody holds any more, or none that can be made, changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "logfiles/logfiles.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "tests/program/fixture.h"

namespace {

using scripted::Desk;
using scripted::Script;

const std::string UID = std::to_string(::getuid());

// The machine's places for runtime folders (/run/user and /tmp) made for the test, with a user
// runtime folder of the user's, so its locks never meet those of a desktop session.
class RuntimeFolder {
public:
    // Makes the folders before pointing the platform at them. A test declares this ahead of its
    // Desk, so the roots are redirected before any lock is taken and stay so until the Desk is
    // gone.
    RuntimeFolder() {
        // mkdtemp writes the final name over the six X characters, so it needs a string it may
        // change.
        std::string pattern = (std::filesystem::temp_directory_path() / "hourvex-runtime-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a runtime folder";
        path_ = pattern;
        ::mkdir((path_ + "/run").c_str(), 0755);
        ::mkdir((path_ + "/run/" + UID).c_str(), 0700);
        ::mkdir((path_ + "/tmp").c_str(), 01777);
        platform::UseRuntimeFolderRoots(path_ + "/run", path_ + "/tmp");
    }
    ~RuntimeFolder() {
        // The roots stop pointing at the folder before it is deleted. The error_code form of
        // remove_all reports a failed removal without throwing from the destructor.
        platform::UseRuntimeFolderRoots("", "");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    // Where the locks go, and the place after it.
    std::string LockFolder() const { return path_ + "/run/" + UID + "/hourvex"; }
    // For user 1000 this is tmp/hourvex-1000 under the test's folder, while LockFolder is
    // run/1000/hourvex.
    std::string TemporaryLockFolder() const { return path_ + "/tmp/hourvex-" + UID; }

private:
    std::string path_;
};

// Sets or unsets environment variables, and puts them back at the end.
class Environment {
public:
    // A value of nullopt unsets the name. List a name once: a second entry would save the value
    // just set here, and the destructor would put that one back last.
    Environment(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied before Set, since the pointer from getenv may not survive a
            // change to the variable.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            Set(name, value);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) Set(name.c_str(), value);
    }

private:
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Another process that holds the lock of a file, as a running Hourvex holds that of its
// incremental log file, until it ends.
class OtherInstance {
public:
    // Returns once the child has reported on the lock, so a test can rely on it being held from
    // the next line on. The child then sleeps in a read that ends when the parent closes its end
    // of the release pipe.
    explicit OtherInstance(const std::string& name, BOOL asTheFile = FALSE) {
        int answer[2], release[2];
        if (::pipe(answer) != 0 || ::pipe(release) != 0) ADD_FAILURE() << "no pipes";
        child_ = ::fork();
        // The child closes its copy of the release pipe's write end, or its read would never see
        // the end of the pipe. It leaves by _exit, so the destructors and exit handlers inherited
        // from the test do not run twice.
        if (child_ == 0) {
            ::close(answer[0]);
            ::close(release[1]);
            // The answer is 1 for a lock taken, 0 for one already held and -1 where none can be
            // made.
            const char taken = static_cast<char>(LockFileForSession(name.c_str(), asTheFile));
            char ignored;
            if (::write(answer[1], &taken, 1) == 1) (void)!::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(answer[1]);
        ::close(release[0]);
        release_ = release[1];
        // -2 is none of those answers, so a child that died before writing shows up as a failure
        // below.
        char taken = -2;
        if (::read(answer[0], &taken, 1) != 1) taken = -2;
        ::close(answer[0]);
        EXPECT_EQ(taken, 1) << "the other instance could not take the lock of " << name;
    }
    ~OtherInstance() { End(); }
    // May be called early and again by the destructor; the second call does nothing. Waiting for
    // the child means that its hold on the lock has ended when this returns.
    void End() {
        if (child_ <= 0) return;
        ::close(release_);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
};

// An incremental log line ends right after the elapsed time; merged into the log, it gains a TAB
// before the line end.
constexpr const char* FIRSTS_ENTRY = "03/05/26\t01:00PM\t00:42\r\n";

struct SharedLogCase {
    const char* name;
    const char* logName;   // relative to the desk's folder
    bool absolute;         // given to the second instance as a full path
};

class SecondInstance : public testing::TestWithParam<SharedLogCase> {};

TEST_P(SecondInstance, IsToldTheLogIsInUseAndTouchesNothing) {
    const SharedLogCase& c = GetParam();
    RuntimeFolder runtime;
    Desk desk;
    desk.WriteFile("WORK.LOG", "first's earlier line\r\n");
    desk.WriteFile("WORK.TXT", "");
    desk.WriteFile("WORK.ILF", FIRSTS_ENTRY);
    // The lock is on the incremental log file, which WORK.LOG and WORK.TXT have in common, so
    // either name must be refused.
    OtherInstance first(desk.PathOf("WORK.ILF"));
    const std::string logName = c.absolute ? desk.PathOf(c.logName) : c.logName;
    // Queued before the run because the box appears during the start. The script is empty: the
    // program has to end by itself, with code 0.
    desk.QueueAnswer(IDOK);
    EXPECT_EQ(RunHourvex(desk, logName, Script()), 0);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    // The message repeats the name as it was given, relative or full.
    EXPECT_EQ(desk.Boxes()[0].text, "The log file \"" + logName + "\" is in use by another Hourvex.");
    EXPECT_EQ(desk.Boxes()[0].caption, "Error");
    EXPECT_EQ(desk.Boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), FIRSTS_ENTRY);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "first's earlier line\r\n");
    EXPECT_EQ(desk.ReadFile("WORK.TXT"), "");
    EXPECT_FALSE(desk.FileExists("WORK.ILF~"));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, SecondInstance,
    testing::Values(SharedLogCase{"TheSameLog", "WORK.LOG", false},
                    SharedLogCase{"TheSameLogByItsFullPath", "WORK.LOG", true},
                    SharedLogCase{"AnotherLogWithTheSameIncrementalLogFile", "WORK.TXT", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionLock, IsHeldForTheWholeRunAndLetGoAtItsEnd) {
    RuntimeFolder runtime;
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(600)
        .Then([&] {
            // The step runs in the same process as the program under test, so a lock already held
            // must be refused even there, by its relative and its full name alike. Another file's
            // lock stays free.
            EXPECT_EQ(LockFileForSession("WORK.ILF"), 0);
            EXPECT_EQ(LockFileForSession(desk.PathOf("WORK.ILF").c_str()), 0);
            EXPECT_EQ(LockFileForSession("OTHER.ILF"), 1);
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(LockFileForSession(desk.PathOf("WORK.ILF").c_str()), 1) << "let go when the run ended";
}

TEST(SessionLock, ALeftoverOfAnInstanceThatEndedIsOfferedAsACrashLeftover) {
    RuntimeFolder runtime;
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", FIRSTS_ENTRY);
    OtherInstance crashed(desk.PathOf("WORK.ILF"));
    // Ending the holder frees the lock but leaves WORK.ILF behind, which is the state after a
    // crash.
    crashed.End();
    desk.QueueAnswer(IDYES);
    Script script;
    script.Choose(IDM_RESTART).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].caption, "Notice");
    const std::string log = desk.ReadFile("WORK.LOG");
    // Compares the first line alone, line end included, because the run's own sessions follow it.
    EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), "03/05/26\t01:00PM\t00:42\t\r\n");
}

TEST(SessionLock, WhereNoLockCanBeMadeTheStartSaysSoOnceAndTheProgramRuns) {
    RuntimeFolder runtime;
    // A file where each lock folder would go: no lock can be made anywhere.
    std::ofstream(runtime.LockFolder()) << "not a folder";
    // Both places must be blocked, or the lock would be made in the other one.
    std::ofstream(runtime.TemporaryLockFolder()) << "not a folder";
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", FIRSTS_ENTRY);
    desk.QueueAnswer(IDOK);
    // Answers are used in the order of the boxes: OK for the warning, then No for the merge.
    desk.QueueAnswer(IDNO);
    Script script;
    script.Then([] { EXPECT_EQ(LockFileForSession("WORK.ILF"), -1); }).Advance(120).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    ASSERT_EQ(desk.Boxes().size(), 2u) << "the warning, then the merge question";
    EXPECT_EQ(desk.Boxes()[0].text, "Hourvex can't make sure that no other Hourvex uses this log file.");
    EXPECT_EQ(desk.Boxes()[1].caption, "Notice");
    // After No, the old 00:42 entry is dropped and the log holds just this run's 120 seconds, as
    // 00:02.
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "03/05/26\t02:07PM\t00:02\t\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
}

TEST(SessionLock, TheSameLogThroughALinkIsInUseAndTheLockFilesGoAtTheEnd) {
    RuntimeFolder runtime;
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    std::filesystem::create_directory(desk.PathOf("elsewhere"));
    std::filesystem::create_symlink(desk.PathOf("WORK.LOG"), desk.PathOf("elsewhere/OTHER.TXT"));
    // TRUE asks for the lock of the log itself and not of an incremental log file; the run that is
    // given the link must meet that same lock.
    OtherInstance first(desk.PathOf("WORK.LOG"), TRUE);
    desk.QueueAnswer(IDOK);
    EXPECT_EQ(RunHourvex(desk, "elsewhere/OTHER.TXT", Script()), 0);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"The log file \"elsewhere/OTHER.TXT\" is in use by another Hourvex."});
    first.End();

    Script script;
    // Seeing a lock file during the run gives the final check its meaning: the folder is empty
    // because the file was removed, not because none was made.
    script.Then([&] { EXPECT_FALSE(std::filesystem::is_empty(runtime.LockFolder())); }).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_TRUE(std::filesystem::is_empty(runtime.LockFolder())) << "no lock file outlives the run";
}

// A first Hourvex on the log, run in a child process with an environment of its own: it runs
// ten minutes and is stopped, so its incremental log file holds its session, then waits until
// End, when it closes and logs the session.
class RunningInstance {
public:
    RunningInstance(Desk& desk, const std::string& logName,
                    std::initializer_list<std::pair<const char*, std::optional<std::string>>> environment) {
        int running[2], release[2];
        if (::pipe(running) != 0 || ::pipe(release) != 0) ADD_FAILURE() << "no pipes";
        // The child gets its own copy of the Desk, so its boxes and failures are not visible to
        // the parent; the files are shared. The outcome therefore travels in the exit code.
        child_ = ::fork();
        if (child_ == 0) {
            ::close(running[0]);
            ::close(release[1]);
            Environment own(environment);
            Script script;
            script.Advance(600)
                .Choose(IDM_STOP)
                .Then([&] {
                    char ignored = 1;
                    // Blocks inside a script step, so the program stays open, with its session
                    // stopped but not yet logged, until End closes the pipe.
                    if (::write(running[1], &ignored, 1) == 1) (void)!::read(release[0], &ignored, 1);
                })
                .Choose(SC_CLOSE);
            const int code = RunHourvex(desk, logName, script);
            ::_exit(code == 0 && !desk.RunFailed() && desk.Boxes().empty() ? 0 : 1);
        }
        ::close(running[1]);
        ::close(release[0]);
        release_ = release[1];
        char ignored;
        // A child that dies early closes the pipe and the read gives 0, so the test fails here
        // instead of hanging.
        EXPECT_EQ(::read(running[0], &ignored, 1), 1) << "the first instance did not get to run";
        ::close(running[0]);
    }
    ~RunningInstance() { End(); }
    // Closes it; true when it ran and logged as it should.
    bool End() {
        // A second call gives false, so the result has to be taken from the first.
        if (child_ <= 0) return false;
        ::close(release_);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
};

struct OtherEnvironmentCase {
    const char* name;
    const char* logName;   // as the second instance names the log
    bool renamedOver;      // an editor has put a new file in the log's place meanwhile
};

class SecondInstanceElsewhere : public testing::TestWithParam<OtherEnvironmentCase> {};

TEST_P(SecondInstanceElsewhere, IsRefusedAndTheSessionIsLoggedOnce) {
    const OtherEnvironmentCase& c = GetParam();
    RuntimeFolder runtime;
    Desk desk;
    desk.WriteFile("WORK.LOG", "earlier\r\n");
    // The link leads back to the folder that holds it, so linked/WORK.LOG and WORK.LOG are one
    // file.
    std::filesystem::create_directory_symlink(desk.Folder(), desk.PathOf("linked"));
    const std::string elsewhere = runtime.Path() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    RunningInstance first(desk, "WORK.LOG",
                          {{"XDG_RUNTIME_DIR", runtime.Path()}, {"TMPDIR", runtime.Path()}, {"HOME", desk.Folder()}});
    ASSERT_EQ(desk.ReadFile("WORK.ILF"), "03/05/26\t02:07PM\t00:10\r\n");
    if (c.renamedOver) {
        desk.WriteFile("WORK.LOG.new", "earlier, edited\r\n");
        // The rename puts a different file under the old name, so recognising the log by the file
        // first opened is not enough.
        std::filesystem::rename(desk.PathOf("WORK.LOG.new"), desk.PathOf("WORK.LOG"));
    }
    {
        // Runtime, temporary and home folders all differ from the first instance's, so the refusal
        // cannot depend on these variables. The block puts them back before the checks.
        Environment second({{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", elsewhere}, {"HOME", elsewhere}});
        desk.QueueAnswer(IDOK);
        EXPECT_EQ(RunHourvex(desk, c.logName, Script()), 0);
    }
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"The log file \"" + std::string(c.logName) +
                                                        "\" is in use by another Hourvex."});
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), "03/05/26\t02:07PM\t00:10\r\n");
    // Must come before the log is read, since the first instance logs its session as it closes.
    // The entry then follows whatever text now stands under the log's name, exactly once.
    EXPECT_TRUE(first.End());
    EXPECT_EQ(desk.ReadFile("WORK.LOG"),
              std::string(c.renamedOver ? "earlier, edited\r\n" : "earlier\r\n") + "03/05/26\t02:07PM\t00:10\t\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SecondInstanceElsewhere,
    testing::Values(OtherEnvironmentCase{"TheSameLog", "WORK.LOG", false},
                    OtherEnvironmentCase{"ThroughASymlinkedFolder", "linked/WORK.LOG", false},
                    OtherEnvironmentCase{"AfterAnEditorRenamedANewLogOverIt", "WORK.LOG", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
