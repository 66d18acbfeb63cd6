// sessionlock_test.cpp — the session lock: one holder per file however the file is named,
// another process told apart from a free lock, and a runtime folder that cannot be trusted
// never used.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/kernel_fixtures.h"

namespace {

using kernel_test::EnvironmentGuard;
using kernel_test::ModeOf;
using kernel_test::TempFolder;
using kernel_test::WriteBytes;

// Asks LockFileForSession for locks in real folders, with forked children as the other processes.
// RuntimeRoots points the platform at run and tmp folders made for the test, SessionLockTest adds
// a "logs" folder for the files to lock, and AnswerOfAnotherProcess puts the same question from a
// child. The answers are 1 for a lock taken, 0 for one already held and -1 where no lock file
// could be had. Locks belong to the process, so a test that wants to take the same one again calls
// platform::EndProcess first.
const std::string UID = std::to_string(::getuid());

// The machine's places for runtime folders (/run/user and /tmp), made for one test: a user
// runtime folder of the user's under "run", and "tmp".
class RuntimeRoots {
public:
    // Parents are made before children, and the roots are handed over last, when the folders
    // exist. The results of mkdir go unchecked, and its modes are still subject to the umask.
    RuntimeRoots() {
        ::mkdir(root_.PathOf("run").c_str(), 0755);
        ::mkdir(root_.PathOf("tmp").c_str(), 01777);
        ::mkdir(UserRuntime().c_str(), 0700);
        platform::UseRuntimeFolderRoots(root_.PathOf("run"), root_.PathOf("tmp"));
    }
    // Runs before root_ is destroyed. It sets empty roots, not the earlier ones, so once an inner
    // RuntimeRoots has ended, the roots of the fixture's roots_ are no longer in force.
    ~RuntimeRoots() { platform::UseRuntimeFolderRoots("", ""); }
    std::string UserRuntime() const { return root_.PathOf("run/" + UID); }
    // Only names the path. The tests either leave the folder for the platform to make or put
    // something unsuitable there first.
    std::string LockFolder() const { return UserRuntime() + "/hourvex"; }
    // The user's number is part of the name because a temporary folder is shared by all users,
    // unlike the one under "run".
    std::string TemporaryLockFolder() const { return root_.PathOf("tmp/hourvex-" + UID); }

private:
    TempFolder root_;
};

class SessionLockTest : public ::testing::Test {
protected:
    SessionLockTest() { ::mkdir(files_.PathOf("logs").c_str(), 0755); }
    // The body runs before the members are destroyed, so the locks are let go while the folders
    // that hold them still exist; then roots_ goes, and files_ last.
    ~SessionLockTest() override { platform::EndProcess(); }

    std::string Log(const std::string& name) const { return files_.PathOf("logs/" + name); }

    TempFolder files_;
    RuntimeRoots roots_;
};

// What LockFileForSession answers in a child process, while this one holds what it holds; the
// child first runs `before` (to change its environment).
int AnswerOfAnotherProcess(const std::string& name, BOOL asTheFile = FALSE,
                           const std::function<void()>& before = nullptr) {
    // The child starts as a copy of this process, so the roots set by RuntimeRoots hold in it as
    // well, while changes it makes to its environment stay its own.
    pid_t child = ::fork();
    // Leaving by _exit keeps the child from returning into the test and from running the cleanup
    // that belongs to the parent.
    if (child == 0) {
        if (before) before();
        ::_exit(LockFileForSession(name.c_str(), asTheFile) + 1);
    }
    // An exit status carries only values from 0 to 255, so the child adds 1 and the parent takes
    // it off again: -1, 0 and 1 travel as 0, 1 and 2. A child that did not exit normally gives -2,
    // which is none of the real answers.
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) - 1 : -2;
}

TEST_F(SessionLockTest, OneHolderPerFileWhateverItsName) {
    // WORK.ILF is never created here: this kind of lock is on a folder and a name, not on an
    // existing file.
    ASSERT_EQ(LockFileForSession(Log("WORK.ILF").c_str()), 1);
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.ILF")), 0);
    EXPECT_EQ(LockFileForSession(Log("WORK.ILF").c_str()), 0) << "a second holder in this process";
    EXPECT_EQ(LockFileForSession((files_.Path() + "/logs/../logs/./WORK.ILF").c_str()), 0);
    {
        kernel_test::CurrentFolderGuard inLogs(files_.PathOf("logs"));
        EXPECT_EQ(LockFileForSession("WORK.ILF"), 0) << "a relative name";
    }
    // The link stands in the folder part of the path, so the answer 0 needs the folder to be
    // recognized by what it is, not by its spelling.
    ASSERT_EQ(::symlink(files_.PathOf("logs").c_str(), files_.PathOf("linked").c_str()), 0);
    EXPECT_EQ(LockFileForSession(files_.PathOf("linked/WORK.ILF").c_str()), 0) << "through a link";

    EXPECT_EQ(AnswerOfAnotherProcess(Log("OTHER.ILF")), 1);
    EXPECT_EQ(LockFileForSession(Log("work.ILF").c_str()), 1) << "names differ in letter case";
}

TEST_F(SessionLockTest, TheEndOfTheProcessLetsGoAndLeavesNothing) {
    WriteBytes(Log("WORK.LOG"), "");
    ASSERT_EQ(LockFileForSession(Log("WORK.ILF").c_str()), 1);
    // With TRUE the file itself counts too, so WORK.LOG has to exist; both kinds of lock are then
    // held at once.
    ASSERT_EQ(LockFileForSession(Log("WORK.LOG").c_str(), TRUE), 1);
    EXPECT_EQ(ModeOf(roots_.LockFolder()), 0700u);
    platform::EndProcess();
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.ILF")), 1);
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.LOG"), TRUE), 1);
    // Each child took its lock and ended without EndProcess. Taking both again here shows they are
    // free, and lets the EndProcess below clear away the lock files.
    EXPECT_EQ(LockFileForSession(Log("WORK.ILF").c_str()), 1);
    EXPECT_EQ(LockFileForSession(Log("WORK.LOG").c_str(), TRUE), 1);
    platform::EndProcess();
    // An empty folder means the lock files were removed, not merely unlocked.
    EXPECT_TRUE(std::filesystem::is_empty(roots_.LockFolder()));
}

TEST_F(SessionLockTest, ALockOfAProcessThatEndedIsFree) {
    // The answer 1 shows the child really held the lock. It never called EndProcess, so its end
    // alone must have freed it for the next line.
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.ILF")), 1);
    EXPECT_EQ(LockFileForSession(Log("WORK.ILF").c_str()), 1);
}

TEST_F(SessionLockTest, TheEnvironmentChoosesNoFolder) {
    TempFolder runtime, temporary, otherTemporary, home;
    // Both variables name real, usable folders, so their staying empty shows they were ignored and
    // not just found unsuitable.
    EnvironmentGuard runtimeVariable("XDG_RUNTIME_DIR", runtime.Path());
    EnvironmentGuard tmpdir("TMPDIR", temporary.Path());
    ASSERT_EQ(LockFileForSession(Log("WORK.ILF").c_str()), 1);
    EXPECT_FALSE(std::filesystem::is_empty(roots_.LockFolder()));
    EXPECT_TRUE(runtime.Names().empty());
    EXPECT_TRUE(temporary.Names().empty());
    // The child changes its variables before it asks. If they chose the folder, it would look
    // elsewhere and answer 1; 0 shows that it met the parent's lock.
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.ILF"), FALSE,
                                     [&] {
                                         ::unsetenv("XDG_RUNTIME_DIR");
                                         ::setenv("TMPDIR", otherTemporary.Path().c_str(), 1);
                                         ::setenv("HOME", home.Path().c_str(), 1);
                                     }),
              0);
}

TEST_F(SessionLockTest, WithoutAUserRuntimeFolderOfTheUsersTheTemporaryFolderHoldsTheUsersOwn) {
    struct Row {
        const char* name;
        std::function<void(const std::string& userRuntime)> prepare;
    };
    const Row rows[] = {
        {"none", [](const std::string& f) { std::filesystem::remove(f); }},
        {"another user's",
         [](const std::string& f) {
             // Giving a folder away needs privileges on Linux. GTEST_FAIL returns from this lambda
             // only, so the failure is recorded and the row goes on.
             if (::chown(f.c_str(), 65534, 65534) != 0) GTEST_FAIL() << "cannot give the folder away";
         }},
        {"a link to a folder",
         [](const std::string& f) {
             // The path still leads to the user's own folder, but now through a link, and that
             // alone must rule it out.
             std::filesystem::rename(f, f + "-elsewhere");
             std::filesystem::create_directory_symlink(f + "-elsewhere", f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row spoils its own set of folders, and these roots replace the fixture's for as
        // long as the row lasts.
        RuntimeRoots roots;
        row.prepare(roots.UserRuntime());
        ASSERT_EQ(LockFileForSession(Log("WORK.ILF").c_str()), 1);
        EXPECT_EQ(ModeOf(roots.TemporaryLockFolder()), 0700u);
        EXPECT_FALSE(std::filesystem::is_empty(roots.TemporaryLockFolder()));
        EXPECT_FALSE(std::filesystem::exists(roots.UserRuntime() + "/hourvex"));
        // Lets go before this row's folders are removed; the next row locks the same name and
        // expects 1 again.
        platform::EndProcess();
    }
}

TEST_F(SessionLockTest, AnUnsafeRuntimeFolderSendsTheLockToTheUsersOwnTemporaryOne) {
    ::mkdir(roots_.LockFolder().c_str(), 0700);
    ::chmod(roots_.LockFolder().c_str(), 0755);
    // The folder was given its mode by chmod because the umask can take bits away from the mode
    // passed to mkdir; the 0755 must be exact to open the folder to others.
    ASSERT_EQ(LockFileForSession(Log("WORK.ILF").c_str()), 1);
    EXPECT_EQ(ModeOf(roots_.TemporaryLockFolder()), 0700u);
    EXPECT_FALSE(std::filesystem::is_empty(roots_.TemporaryLockFolder()));
    EXPECT_TRUE(std::filesystem::is_empty(roots_.LockFolder())) << "the unsafe folder is not used";
    // The child finds the same folder unsuitable and moves on to the same second place, so the two
    // still meet.
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.ILF")), 0);
}

TEST_F(SessionLockTest, ANameStaysLockedWhenANewFileIsRenamedOverIt) {
    WriteBytes(Log("WORK.LOG"), "a line\r\n");
    ASSERT_EQ(LockFileForSession(Log("WORK.LOG").c_str(), TRUE), 1);
    WriteBytes(Log("WORK.LOG.new"), "a line, edited\r\n");
    // After the rename the name leads to a different inode. A lock on the old file alone would not
    // be noticed by someone who opens the new one, so the name has to be held as well.
    ASSERT_EQ(::rename(Log("WORK.LOG.new").c_str(), Log("WORK.LOG").c_str()), 0);
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.LOG"), TRUE), 0);
}

TEST_F(SessionLockTest, TheFileItselfIsLockedWhereNoLockFolderCanBeMade) {
    WriteBytes(Log("WORK.LOG"), "");
    // A plain file stands where each of the two lock folders would be made, so neither can be.
    WriteBytes(roots_.LockFolder(), "not a folder");
    WriteBytes(roots_.TemporaryLockFolder(), "not a folder");
    // Here -1 does not mean that nothing is held: the next two answers are 0 because the log file
    // itself is locked.
    ASSERT_EQ(LockFileForSession(Log("WORK.LOG").c_str(), TRUE), -1);
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.LOG"), TRUE), 0);
    EXPECT_EQ(LockFileForSession(Log("WORK.LOG").c_str(), TRUE), 0) << "another holder in this process";
    platform::EndProcess();
    // With the holder gone the child is back to -1 and not 1, since there is still no folder for a
    // lock file.
    EXPECT_EQ(AnswerOfAnotherProcess(Log("WORK.LOG"), TRUE), -1) << "let go at the end";
}

TEST_F(SessionLockTest, AnExistingFileIsOneUnderEveryNameThatReachesIt) {
    WriteBytes(Log("WORK.LOG"), "");
    ::mkdir(files_.PathOf("elsewhere").c_str(), 0755);
    ASSERT_EQ(::symlink(Log("WORK.LOG").c_str(), files_.PathOf("elsewhere/OTHER.TXT").c_str()), 0);
    // A hard link has no path leading back to WORK.LOG; only the shared inode shows that the two
    // are one file.
    ASSERT_EQ(::link(Log("WORK.LOG").c_str(), files_.PathOf("elsewhere/HARD.LOG").c_str()), 0);
    ASSERT_EQ(LockFileForSession(Log("WORK.LOG").c_str(), TRUE), 1);
    EXPECT_EQ(AnswerOfAnotherProcess(files_.PathOf("elsewhere/OTHER.TXT"), TRUE), 0) << "a symbolic link";
    EXPECT_EQ(AnswerOfAnotherProcess(files_.PathOf("elsewhere/HARD.LOG"), TRUE), 0) << "a hard link";
    // Without TRUE only the folder and the name count, and "elsewhere" with HARD.LOG is a pair
    // nobody holds.
    EXPECT_EQ(AnswerOfAnotherProcess(files_.PathOf("elsewhere/HARD.LOG")), 1) << "by its name only";
    EXPECT_EQ(AnswerOfAnotherProcess(Log("OTHER.LOG"), TRUE), 1);
}

TEST_F(SessionLockTest, NoLockWhereNoneCanBeMadeSafely) {
    // The lock file's name begins with the folder's device and inode: device 5 and inode 12 would
    // give "5-12-WORK.ILF". The test needs the exact name to put a link there beforehand.
    struct ::stat logs {};
    ASSERT_EQ(::stat(files_.PathOf("logs").c_str(), &logs), 0);
    // The lock's own file, as the runtime folder holds it.
    const std::string lockFile = std::to_string(logs.st_dev) + "-" + std::to_string(logs.st_ino) + "-WORK.ILF";
    struct Row {
        const char* name;
        std::function<void(const std::string& folder)> prepare;   // the runtime folder's "hourvex"
        const char* file;
    };
    const Row rows[] = {
        {"a file in the folder's place", [](const std::string& f) { WriteBytes(f, ""); }, "WORK.ILF"},
        {"a link in the folder's place",
         [](const std::string& f) {
             ::mkdir((f + "-elsewhere").c_str(), 0700);
             ::symlink((f + "-elsewhere").c_str(), f.c_str());
         },
         "WORK.ILF"},
        {"a folder others may write in",
         [](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0777);
         },
         "WORK.ILF"},
        {"a folder others may look into",
         [](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0750);
         },
         "WORK.ILF"},
        {"a folder of another user",
         [](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             // Where the folder cannot be given away, taking all its permissions leaves the row
             // with a folder its owner cannot use.
             if (::chown(f.c_str(), 65534, 65534) != 0) ::chmod(f.c_str(), 0);
         },
         "WORK.ILF"},
        {"a link in the lock file's place",
         [&](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             ::symlink("/dev/null", (f + "/" + lockFile).c_str());
         },
         "WORK.ILF"},
        {"no user runtime folder to make it in",
         [](const std::string& f) { std::filesystem::remove(std::filesystem::path(f).parent_path()); },
         "WORK.ILF"},
        {"a file in no folder", nullptr, "missing/WORK.ILF"},
        {"no name at all", nullptr, ""},
    };
    for (const Row& row : rows) {
        // The temporary folder, the next place, holds no usable lock folder either.
        RuntimeRoots roots;
        // A plain file blocks the second place; without it most rows would fall back there and
        // answer 1.
        WriteBytes(roots.TemporaryLockFolder(), "");
        const std::string folder = roots.LockFolder();
        if (row.prepare) row.prepare(folder);
        // The empty name is passed as it is, since Log("") would name the logs folder instead.
        const std::string name = row.file[0] ? Log(row.file) : "";
        EXPECT_EQ(LockFileForSession(name.c_str()), -1) << row.name;
        // Ends the row in the same state whatever it answered. The chmod after it gives access
        // back to a folder a row had closed, so that it can be removed.
        platform::EndProcess();
        ::chmod(folder.c_str(), 0700);
    }
    EXPECT_EQ(LockFileForSession(nullptr), -1);
}

}  // namespace
