// instances_test.cpp — two Hourvex on one log: the second is told and leaves the first one's
// files alone; a lock that nobody holds any more, or none that can be made, changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "logfiles/logfiles.h"
#include "resources/ids.h"
#include "tests/program/fixture.h"

namespace {

using scripted::Desk;
using scripted::Script;

// A runtime folder of the test's own, so its locks never meet those of a desktop session.
class RuntimeFolder {
public:
    RuntimeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hourvex-runtime-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a runtime folder";
        path_ = pattern;
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (old_) ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::optional<std::string> old_;
};

// Another process that holds the lock of a file, as a running Hourvex holds that of its
// incremental log file, until it ends.
class OtherInstance {
public:
    explicit OtherInstance(const std::string& name, BOOL asTheFile = FALSE) {
        int answer[2], release[2];
        if (::pipe(answer) != 0 || ::pipe(release) != 0) ADD_FAILURE() << "no pipes";
        child_ = ::fork();
        if (child_ == 0) {
            ::close(answer[0]);
            ::close(release[1]);
            const char taken = static_cast<char>(LockFileForSession(name.c_str(), asTheFile));
            char ignored;
            if (::write(answer[1], &taken, 1) == 1) (void)!::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(answer[1]);
        ::close(release[0]);
        release_ = release[1];
        char taken = -2;
        if (::read(answer[0], &taken, 1) != 1) taken = -2;
        ::close(answer[0]);
        EXPECT_EQ(taken, 1) << "the other instance could not take the lock of " << name;
    }
    ~OtherInstance() { End(); }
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
    OtherInstance first(desk.PathOf("WORK.ILF"));
    const std::string logName = c.absolute ? desk.PathOf(c.logName) : c.logName;
    desk.QueueAnswer(IDOK);
    EXPECT_EQ(RunHourvex(desk, logName, Script()), 0);
    ASSERT_EQ(desk.Boxes().size(), 1u);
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
    crashed.End();
    desk.QueueAnswer(IDYES);
    Script script;
    script.Choose(IDM_RESTART).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].caption, "Notice");
    const std::string log = desk.ReadFile("WORK.LOG");
    EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), "03/05/26\t01:00PM\t00:42\t\r\n");
}

TEST(SessionLock, WhereNoLockCanBeMadeTheStartSaysSoOnceAndTheProgramRuns) {
    RuntimeFolder runtime;
    // A file where each lock folder would go: no lock can be made anywhere.
    std::ofstream(runtime.Path() + "/hourvex") << "not a folder";
    const std::string temporary = runtime.Path() + "/tmp";
    std::filesystem::create_directory(temporary);
    std::ofstream(temporary + "/hourvex-" + std::to_string(::getuid())) << "not a folder";
    const char* oldTemporary = std::getenv("TMPDIR");
    const std::optional<std::string> kept = oldTemporary ? std::optional<std::string>(oldTemporary) : std::nullopt;
    ::setenv("TMPDIR", temporary.c_str(), 1);
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", FIRSTS_ENTRY);
    desk.QueueAnswer(IDOK);
    desk.QueueAnswer(IDNO);
    Script script;
    script.Then([] { EXPECT_EQ(LockFileForSession("WORK.ILF"), -1); }).Advance(120).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    if (kept) ::setenv("TMPDIR", kept->c_str(), 1);
    else ::unsetenv("TMPDIR");
    ASSERT_EQ(desk.Boxes().size(), 2u) << "the warning, then the merge question";
    EXPECT_EQ(desk.Boxes()[0].text, "Hourvex can't make sure that no other Hourvex uses this log file.");
    EXPECT_EQ(desk.Boxes()[1].caption, "Notice");
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "03/05/26\t02:07PM\t00:02\t\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
}

TEST(SessionLock, TheSameLogThroughALinkIsInUseAndTheLockFilesGoAtTheEnd) {
    RuntimeFolder runtime;
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    std::filesystem::create_directory(desk.PathOf("elsewhere"));
    std::filesystem::create_symlink(desk.PathOf("WORK.LOG"), desk.PathOf("elsewhere/OTHER.TXT"));
    OtherInstance first(desk.PathOf("WORK.LOG"), TRUE);
    desk.QueueAnswer(IDOK);
    EXPECT_EQ(RunHourvex(desk, "elsewhere/OTHER.TXT", Script()), 0);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"The log file \"elsewhere/OTHER.TXT\" is in use by another Hourvex."});
    first.End();

    Script script;
    script.Then([&] { EXPECT_FALSE(std::filesystem::is_empty(runtime.Path() + "/hourvex")); }).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_TRUE(std::filesystem::is_empty(runtime.Path() + "/hourvex")) << "no lock file outlives the run";
}

}  // namespace
