// reserved_test.cpp — reserved files: one per file in a state folder of the user's own, their
// room taken in advance and written over in place.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win.h"
#include "tests/platform/kernel_fixtures.h"

namespace {

using kernel_test::CurrentFolderGuard;
using kernel_test::EnvironmentGuard;
using kernel_test::ModeOf;
using kernel_test::ReadBytes;
using kernel_test::TempFolder;
using kernel_test::WriteBytes;

// Runs the reserved-file calls on real files and judges them by what is then on disk: bytes, mode,
// inode and block count. For each test gtest builds a new fixture, with files_ for the user's
// files and state_ as the place XDG_STATE_HOME points to. NameFor derives the reserved name of a
// file that exists, while the tests of ReserveFile and WriteReservedFile pick a path in files_
// themselves and need no derived name.
class ReservedFileTest : public ::testing::Test {
protected:
    std::string NameFor(const std::string& file) {
        char name[1024];
        const int length = GetReservedFileName(file.c_str(), name, sizeof name);
        // A failed call that gives 0 and an empty name passes this check too, so callers must
        // compare the name itself.
        EXPECT_EQ(length, static_cast<int>(std::string(name).size()));
        return name;
    }

    TempFolder files_;
    TempFolder state_;
    // Must stay below state_, since members are initialized in the order they are declared. The
    // folders "deep/state" do not exist yet; the call under test has to make them.
    EnvironmentGuard stateVariable_{"XDG_STATE_HOME", state_.PathOf("deep/state")};
};

TEST_F(ReservedFileTest, IsOnePerFileUnderEveryNameOfIt) {
    WriteBytes(files_.PathOf("work.log"), "");
    WriteBytes(files_.PathOf("home.log"), "");
    ASSERT_EQ(::symlink(files_.PathOf("work.log").c_str(), files_.PathOf("link.log").c_str()), 0);
    const std::string work = NameFor(files_.PathOf("work.log"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with this prefix.
    EXPECT_EQ(work.rfind(state_.PathOf("deep/state/hourvex/work.log-"), 0), 0u) << work;
    EXPECT_EQ(work.substr(work.size() - 4), ".ILF");
    EXPECT_EQ(NameFor(files_.PathOf("link.log")), work);
    {
        CurrentFolderGuard here(files_.Path());
        EXPECT_EQ(NameFor("work.log"), work);
    }
    EXPECT_NE(NameFor(files_.PathOf("home.log")), work);
    // The folder holds the user's sessions: nobody else may read it.
    EXPECT_EQ(ModeOf(state_.PathOf("deep/state/hourvex")), 0700u);
}

TEST_F(ReservedFileTest, NoNameForAMissingFileOrAFolderOfSomeoneElse) {
    // Filled with "x" first, so the empty string expected below shows that a failed call clears
    // the buffer.
    char name[1024] = "x";
    EXPECT_EQ(GetReservedFileName(files_.PathOf("missing.log").c_str(), name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    WriteBytes(files_.PathOf("work.log"), "");
    ASSERT_EQ(::mkdir(state_.PathOf("deep").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(state_.PathOf("deep/state").c_str(), 0700), 0);
    // The link leads to a real folder of the same user, so a check that followed links would
    // accept it.
    ASSERT_EQ(::symlink(files_.Path().c_str(), state_.PathOf("deep/state/hourvex").c_str()), 0);
    EXPECT_EQ(GetReservedFileName(files_.PathOf("work.log").c_str(), name, sizeof name), 0);
}

TEST_F(ReservedFileTest, TakesItsRoomAndIsWrittenOverInPlace) {
    const std::string file = files_.PathOf("room.ILF");
    ASSERT_EQ(ReserveFile(file.c_str(), 16), 0);
    EXPECT_EQ(ReadBytes(file), std::string(16, '\0'));
    EXPECT_EQ(ModeOf(file), 0600u);
    struct ::stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    ASSERT_EQ(WriteReservedFile(file.c_str(), "entry", 5), 0);
    EXPECT_EQ(ReadBytes(file), "entry" + std::string(11, '\0'));
    struct ::stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The same inode shows the bytes went into the file itself, not into a new one renamed over
    // it; the same block count shows the write needed no more room.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_blocks, before.st_blocks);

    // Beyond the room, nothing is written: that would need blocks the disk may not have.
    EXPECT_EQ(WriteReservedFile(file.c_str(), std::string(17, 'x').c_str(), 17), -1);
    EXPECT_EQ(ReadBytes(file), "entry" + std::string(11, '\0'));
    EXPECT_EQ(WriteReservedFile(files_.PathOf("missing.ILF").c_str(), "entry", 5), -1);
    EXPECT_FALSE(ReadBytes(files_.PathOf("missing.ILF")));

    // Reserved again: the room as it was taken, the entry gone.
    ASSERT_EQ(ReserveFile(file.c_str(), 16), 0);
    EXPECT_EQ(ReadBytes(file), std::string(16, '\0'));
}

TEST_F(ReservedFileTest, NeverWritesThroughALink) {
    // The target has content of its own, so truncating, filling or overwriting it through the link
    // would show in the last check.
    const std::string target = files_.PathOf("target");
    WriteBytes(target, "keep");
    ASSERT_EQ(::symlink(target.c_str(), files_.PathOf("room.ILF").c_str()), 0);
    EXPECT_EQ(ReserveFile(files_.PathOf("room.ILF").c_str(), 16), -1);
    EXPECT_EQ(WriteReservedFile(files_.PathOf("room.ILF").c_str(), "entry", 5), -1);
    EXPECT_EQ(ReadBytes(target), "keep");
}

}  // namespace
