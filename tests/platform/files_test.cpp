// files_test.cpp — the file calls: what the log files rely on, the status query that decides by
// the mode bits, and the fault seam.
#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/kernel_fixtures.h"

namespace {

using kernel_test::ReadBytes;
using kernel_test::TempFolder;
using kernel_test::WriteBytes;

// Exercises the file calls on real files in a temporary folder and compares what is on disk
// afterwards with what was asked for. Each test gets its own folder through the fixture, reads and
// writes it directly to set up and to check, and goes through the platform calls for the step
// under test. Errors that a real disk seldom gives are injected by file name and operation. Those
// faults are state of the platform, not of the fixture, so they are cleared when a test ends.
class FilesTest : public ::testing::Test {
protected:
    // Done in the destructor so that it also happens after a failed ASSERT; a fault left behind
    // could hit the next test, which uses the same file names.
    ~FilesTest() override { platform::ClearFileFaults(); }

    std::string Path(const char* name) const { return folder_.PathOf(name); }

    // Gives the number of bytes written, or -1. The length comes from the string, so embedded
    // zeros would be written too.
    static int Write(HFILE file, const std::string& bytes) {
        return _lwrite(file, bytes.data(), static_cast<UINT>(bytes.size()));
    }

    TempFolder folder_;
};

TEST_F(FilesTest, CreateTruncatesAndWritesAppendAtTheEnd) {
    std::string log = Path("WORK.LOG");
    WriteBytes(log, "old contents that must go");
    // Creating over an existing file empties it: only the 7 new bytes are found below.
    HFILE file = _lcreat(log.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(Write(file, "first\r\n"), 7);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadBytes(log), "first\r\n");

    OFSTRUCT info;
    file = OpenFile(log.c_str(), &info, OF_READWRITE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, 0);
    EXPECT_STREQ(info.szPathName, log.c_str());
    // The seek returns the new position, so moving to the end also tells the length, here 7.
    EXPECT_EQ(_llseek(file, 0, FILE_END), 7);
    EXPECT_EQ(Write(file, "second\r\n"), 8);
    EXPECT_EQ(_lcommit(file), 0);
    EXPECT_EQ(_llseek(file, 2, FILE_BEGIN), 2);
    char buffer[64] = {};
    // 7 and 8 bytes make 15; reading from position 2 leaves 13. The buffer is zeroed, which ends
    // the string for the comparison after it.
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "rst\r\nsecond\r\n");
    // Cuts after "first", dropping the line end and the whole second line.
    EXPECT_EQ(_lchsize(file, 5), 0);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadBytes(log), "first");
}

TEST_F(FilesTest, PositionsAndLengthsGoPastFourGiB) {
    // Five GiB and 7 bytes: a position kept in 32 bits anywhere on the way would come back as a
    // smaller number.
    constexpr LONGLONG BEYOND = (5LL << 30) + 7;
    std::string log = Path("WORK.LOG");
    HFILE file = _lcreat(log.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_EQ(_lchsize(file, BEYOND), 0) << "a sparse file: no disk is used";
    EXPECT_EQ(_llseek(file, 0, FILE_END), BEYOND);
    // Two bytes before the end, so "ab" fills exactly the last two and 'b' is the byte at BEYOND -
    // 1. The length does not change.
    EXPECT_EQ(_llseek(file, -2, FILE_END), BEYOND - 2);
    EXPECT_EQ(Write(file, "ab"), 2);
    EXPECT_EQ(_llseek(file, BEYOND - 1, FILE_BEGIN), BEYOND - 1);
    char last = 0;
    EXPECT_EQ(_lread(file, &last, 1), 1);
    EXPECT_EQ(last, 'b');
    // The hole before the data is skipped (to the data's block, or not at all where the file
    // system keeps no holes); nothing follows the end.
    const LONGLONG data = _llseek(file, 0, FILE_DATA);
    EXPECT_TRUE(data == 0 || (data > BEYOND - 65536 && data <= BEYOND - 2)) << data;
    // With no data left to find, the search answers with the position of the end and not with an
    // error.
    EXPECT_EQ(_llseek(file, BEYOND, FILE_DATA), BEYOND);
    // A position before the start and a negative length are both refused with -1.
    EXPECT_EQ(_llseek(file, -1, FILE_BEGIN), -1);
    EXPECT_EQ(_lchsize(file, -1), -1);
    EXPECT_EQ(_lclose(file), 0);
}

TEST_F(FilesTest, AppendingWritesAtTheEndOnlyAndPassesWhereRewritingIsRefused) {
    std::string log = Path("WORK.LOG");
    WriteBytes(log, "first\r\n");
    // Stands for a file that may be read and added to but not rewritten. The fault stops OF_WRITE,
    // OF_READWRITE and _lcreat, and must let OF_READ and OF_APPEND through.
    platform::InjectFileFault(log, platform::FileOperation::Rewrite, EPERM);
    OFSTRUCT info;
    for (UINT style : {OF_WRITE, OF_READWRITE}) {
        EXPECT_EQ(OpenFile(log.c_str(), &info, style), HFILE_ERROR) << style;
        EXPECT_EQ(info.nErrCode, EPERM);
    }
    EXPECT_EQ(_lcreat(log.c_str(), 0), HFILE_ERROR);
    HFILE reader = OpenFile(log.c_str(), &info, OF_READ);
    EXPECT_NE(reader, HFILE_ERROR);
    _lclose(reader);

    HFILE file = OpenFile(log.c_str(), &info, OF_APPEND);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_llseek(file, 0, FILE_END), 7);
    // The position really moves to 0, yet the write that follows lands behind the first line. In
    // this mode the end is chosen at each write, whatever the position.
    EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), 0);
    EXPECT_EQ(Write(file, "second\r\n"), 8);
    char byte;
    EXPECT_EQ(_lread(file, &byte, 1), -1) << "opened for writing only";
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadBytes(log), "first\r\nsecond\r\n");
}

TEST_F(FilesTest, CreatingANewFileNeverTouchesWhatHasTheName) {
    std::string log = Path("WORK.LOG");
    std::string target = Path("target");
    std::string link = Path("link");
    WriteBytes(log, "a line\r\n");
    WriteBytes(target, "kept");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // A link to nothing is the hard case: a check that follows links would call the name free, and
    // creating through it would make the file "nowhere".
    std::string dangling = Path("dangling");
    ASSERT_EQ(::symlink(Path("nowhere").c_str(), dangling.c_str()), 0);
    for (const std::string& taken : {log, link, dangling}) {
        // Cleared each time, so that EEXIST from the previous name cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(CreateNewFile(taken.c_str(), 0666), HFILE_ERROR) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(ReadBytes(log), "a line\r\n");
    EXPECT_EQ(ReadBytes(target), "kept");
    EXPECT_FALSE(ReadBytes(Path("nowhere")).has_value()) << "a dangling link made no file";
    // Mode 0600 has no group or other bits, the ones a usual umask takes away, so the mode found
    // can be compared exactly.
    HFILE file = CreateNewFile(Path("NEW.LOG").c_str(), 0600);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(kernel_test::ModeOf(Path("NEW.LOG")), 0600u);
}

TEST_F(FilesTest, AtomicReplaceNeverWritesThroughALinkAtTheTemporaryName) {
    std::string name = Path("WORK.ILF");
    std::string temporary = Path("WORK.ILF~");
    std::string target = Path("precious");
    WriteBytes(name, "old\r\n");
    WriteBytes(target, "precious data");
    // The temporary name is already taken by a link to another file. Opening it in the ordinary
    // way would write the new bytes into "precious".
    ASSERT_EQ(::symlink(target.c_str(), temporary.c_str()), 0);
    EXPECT_EQ(ReplaceFileAtomically(name.c_str(), temporary.c_str(), "new\r\n", 5, 0600), 0);
    EXPECT_EQ(ReadBytes(name), "new\r\n");
    EXPECT_EQ(ReadBytes(target), "precious data");
    EXPECT_EQ(kernel_test::ModeOf(name), 0600u);
    // The link is gone as well: the temporary name was used for a fresh file, which then took over
    // the real name.
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"WORK.ILF", "precious"}));

    // A failure on the way leaves the old bytes and no temporary.
    platform::InjectFileFault("WORK.ILF~", platform::FileOperation::Write, ENOSPC);
    errno = 0;
    // The write to the temporary fails, before the rename could touch the real file, so the caller
    // gets -1 with the disk-full error and the old contents stay readable.
    EXPECT_EQ(ReplaceFileAtomically(name.c_str(), temporary.c_str(), "newer\r\n", 7, 0600), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadBytes(name), "new\r\n");
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"WORK.ILF", "precious"}));
}

TEST_F(FilesTest, OpenFailsForAMissingFileWithItsError) {
    OFSTRUCT info;
    std::string missing = Path("missing.log");
    EXPECT_EQ(OpenFile(missing.c_str(), &info, OF_READ), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, ENOENT);
    // The name is filled in even when the open fails, so a message to the user can show it.
    EXPECT_STREQ(info.szPathName, missing.c_str());
    EXPECT_FALSE(ReadBytes(missing));
}

TEST_F(FilesTest, ReadOnlyOpenRefusesWrites) {
    std::string log = Path("WORK.LOG");
    WriteBytes(log, "kept");
    OFSTRUCT info;
    HFILE file = OpenFile(log.c_str(), &info, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // The open itself succeeds; the refusal comes at the write.
    EXPECT_EQ(Write(file, "x"), -1);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadBytes(log), "kept");
}

TEST_F(FilesTest, FilesAreClosedInStartedPrograms) {
    HFILE file = _lcreat(Path("WORK.LOG").c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    // The handle is the system's own descriptor, so fcntl can look at it. With the close-on-exec
    // flag a started program does not inherit the open log.
    EXPECT_TRUE(::fcntl(file, F_GETFD) & FD_CLOEXEC);
    _lclose(file);
}

TEST_F(FilesTest, StatusDecidesWritableByTheModeBits) {
    std::string log = Path("WORK.LOG");
    WriteBytes(log, "12345");
    crt::stat_t info{};
    ASSERT_EQ(crt::stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 5);
    EXPECT_EQ(info.st_mode & crt::S_IWRITE, crt::S_IWRITE);
    EXPECT_TRUE(info.writable);

    // Root may write any file; the program must still see this one as read-only.
    ASSERT_EQ(::chmod(log.c_str(), 0444), 0);
    ASSERT_EQ(crt::stat(log.c_str(), &info), 0);
    // Compared for equality: st_mode holds the permission bits alone, without the file type bits
    // of the system's stat.
    EXPECT_EQ(info.st_mode, 0444u);
    EXPECT_FALSE(info.writable);

    errno = 0;
    EXPECT_EQ(crt::stat(Path("missing.log").c_str(), &info), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FilesTest, RemoveRenameAndFolderSync) {
    std::string from = Path("a.tmp");
    std::string to = Path("WORK.LOG");
    WriteBytes(from, "new");
    WriteBytes(to, "old");
    // Renaming onto an existing file replaces it in one step; "old" does not have to be deleted
    // first.
    EXPECT_EQ(crt::rename(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(ReadBytes(to), "new");
    EXPECT_FALSE(ReadBytes(from));
    // Takes the path of a file and syncs the folder that holds it. That is why the last line
    // fails: the folder of that path does not exist.
    EXPECT_EQ(crt::syncfolder(to.c_str()), 0);
    EXPECT_EQ(crt::remove(to.c_str()), 0);
    EXPECT_FALSE(ReadBytes(to));
    EXPECT_EQ(crt::remove(to.c_str()), -1);
    EXPECT_EQ(crt::syncfolder(Path("no-folder/x").c_str()), -1);
}

TEST_F(FilesTest, InjectedFaultsFailTheirCallWithTheirError) {
    std::string log = Path("WORK.LOG");
    std::string other = Path("OTHER.LOG");
    // One operation to break and a call that uses it. Each call returns -1 on failure, HFILE_ERROR
    // included, so one loop can check them all. The rename row matches by the new name, since the
    // fault is set on the log and the file being moved is the other one.
    struct Row {
        const char* name;
        platform::FileOperation operation;
        int error;
        std::function<int()> call;
    } rows[] = {
        {"open", platform::FileOperation::Open, EACCES,
         [&] { OFSTRUCT info; return OpenFile(log.c_str(), &info, OF_READ); }},
        {"create", platform::FileOperation::Create, EROFS, [&] { return _lcreat(log.c_str(), 0); }},
        {"write", platform::FileOperation::Write, ENOSPC,
         [&] {
             OFSTRUCT info;
             HFILE file = OpenFile(log.c_str(), &info, OF_WRITE);
             // Kept until after the close, so the row reports the write and not the closing.
             int result = Write(file, "more");
             _lclose(file);
             return result;
         }},
        {"flush", platform::FileOperation::Flush, EIO,
         [&] {
             OFSTRUCT info;
             HFILE file = OpenFile(log.c_str(), &info, OF_WRITE);
             int result = _lcommit(file);
             _lclose(file);
             return result;
         }},
        {"truncate", platform::FileOperation::Truncate, EPERM,
         [&] {
             OFSTRUCT info;
             HFILE file = OpenFile(log.c_str(), &info, OF_WRITE);
             int result = _lchsize(file, 0);
             _lclose(file);
             return result;
         }},
        {"rename onto the name", platform::FileOperation::Rename, EXDEV,
         [&] { return crt::rename(other.c_str(), log.c_str()); }},
        {"delete", platform::FileOperation::Delete, EBUSY, [&] { return crt::remove(log.c_str()); }},
    };
    for (const Row& row : rows) {
        // Both files are written anew for each row, because the successful second call of the row
        // before may have emptied, moved or deleted them.
        WriteBytes(log, "kept");
        WriteBytes(other, "other");
        // Matched by the last path component as well as by the whole name.
        platform::InjectFileFault("WORK.LOG", row.operation, row.error);
        errno = 0;
        EXPECT_EQ(row.call(), -1) << row.name;
        EXPECT_EQ(errno, row.error) << row.name;
        // A failed call must also leave the contents alone, which matters most for create and
        // truncate.
        EXPECT_EQ(ReadBytes(log), "kept") << row.name;
        platform::ClearFileFaults();
        // The same call now passes, so the failure above came from the fault and not from the
        // call's own setup.
        EXPECT_NE(row.call(), -1) << row.name << " after ClearFileFaults";
    }
}

TEST_F(FilesTest, FaultFromTheCountedCallOnAndForNoOtherFile) {
    std::string log = Path("WORK.LOG");
    // The last argument is the number of calls let through first: with 2, calls 0 and 1 succeed,
    // and calls 2 and 3 both fail, as the fault stays on once it has started.
    platform::InjectFileFault(log, platform::FileOperation::Create, ENOSPC, 2);
    for (int call = 0; call < 4; ++call) {
        HFILE file = _lcreat(log.c_str(), 0);
        EXPECT_EQ(file == HFILE_ERROR, call >= 2) << "call " << call;
        if (file != HFILE_ERROR) _lclose(file);
    }
    // Made while the fault is still active, to show that it is tied to its file name.
    HFILE other = _lcreat(Path("OTHER.LOG").c_str(), 0);
    EXPECT_NE(other, HFILE_ERROR);
    _lclose(other);
}

}  // namespace
