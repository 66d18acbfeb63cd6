// profile_test.cpp — the profile calls over a real INI file: reading, writing, what survives a
// write, and what a failed write leaves behind.
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/presentation.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/kernel_fixtures.h"

namespace {

using kernel_test::EnvironmentGuard;
using kernel_test::ReadBytes;
using kernel_test::TempFolder;
using kernel_test::WriteBytes;

// The bytes of a literal, NULs included.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    // N counts the literal's closing NUL: for "[\0i\0" it is 5, and 4 bytes are kept. A string
    // built from the pointer alone would stop at the first NUL, after "[".
    return std::string(text, N - 1);
}

// Points HOURVEX_WININI at win.ini in a new temporary folder, so that the profile calls work on a
// real file. Tests set the file's bytes with WriteSettings, make their calls, and then look both
// at what Get reads back and at the raw bytes from Settings. The file does not exist until a test
// writes it.
class ProfileTest : public ::testing::Test {
protected:
    ProfileTest() : path_(folder_.PathOf("win.ini")), guard_("HOURVEX_WININI", path_) {}
    // Injected faults belong to the process, not to this object. Clearing them here keeps them
    // from the next test even when an ASSERT has ended this one early.
    ~ProfileTest() override { platform::ClearFileFaults(); }

    void WriteSettings(const std::string& bytes) { WriteBytes(path_, bytes); }
    std::string Settings() const { return ReadBytes(path_).value_or("<missing>"); }
    // The name a write gives its temporary file, for process 4321 "win.ini.tmp-4321". Fault
    // injection and the planted link depend on this being exact.
    std::string Temporary() const { return "win.ini.tmp-" + std::to_string(::getpid()); }

    static std::string Get(const char* section, const char* key, const char* fallback = "<default>",
                           int size = 256) {
        // Filled with '#' instead of zeros, so that a terminator found in the text can only have
        // come from the call.
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '#');
        int count = GetProfileString(section, key, fallback, buffer.data(), size);
        std::string text = buffer.data();
        EXPECT_EQ(count, static_cast<int>(text.size())) << section << "/" << key;
        return text;
    }

    // The order of these three matters: path_ is made from folder_ and guard_ from path_. They are
    // destroyed in reverse, so guard_ goes while the folder is still there.
    TempFolder folder_;
    std::string path_;
    EnvironmentGuard guard_;
};

TEST_F(ProfileTest, ReadsKeysByTheFileRules) {
    WriteSettings(
        "; settings\n"
        "[intl]\n"
        "sDate = -\n"
        "s1159=\" AM\"\n"
        "s2359=\"\"\n"
        "sTime=\n"
        "iTime\n"
        "Spaced =   two  words \t\n"
        "Half=\"open\n"
        "Long=abcdef\n"
        "Accents=\xC3\xA9\xC3\xA9\xC3\xA9\n"
        "# [Hidden]\n"
        "Ghost=boo\n"
        "[ Hourvex ]\n"
        "DfltFilename=first\n"
        "DFLTFILENAME=second\n"
        "[hourvex]\n"
        "DfltFilename=third\n"
        "Format=hh.hh\n");

    struct Row {
        const char* name;
        const char* section;
        const char* key;
        // The whole buffer, terminator included: size 4 leaves three bytes. Of "abcdef" that is
        // "abc"; of the accented letters, two bytes each, only one fits and the odd byte stays
        // unused.
        int size;
        std::string expected;
    } rows[] = {
        {"blanks around '=' dropped", "intl", "sDate", 256, "-"},
        {"quoted value keeps its blank", "intl", "s1159", 256, " AM"},
        {"empty quotes read as empty", "intl", "s2359", 256, ""},
        {"empty value is not the default", "intl", "sTime", 256, ""},
        {"key without '=' is no key", "intl", "iTime", 256, "<default>"},
        {"blanks at the value's ends dropped", "intl", "Spaced", 256, "two  words"},
        {"an unclosed quote is kept", "intl", "Half", 256, "\"open"},
        {"names in any letter case", "INTL", "sdate", 256, "-"},
        {"absent key", "intl", "sDecimal", 256, "<default>"},
        {"absent section", "colors", "sDate", 256, "<default>"},
        {"a commented-out header starts no section", "Hidden", "Ghost", 256, "<default>"},
        {"so its keys stay in the section before", "intl", "Ghost", 256, "boo"},
        {"cut to size - 1", "intl", "Long", 4, "abc"},
        {"size 1 leaves only the terminator", "intl", "Long", 1, ""},
        {"cut never splits a character", "intl", "Accents", 4, "\xC3\xA9"},
        {"default is cut too", "intl", "Nothing", 4, "<de"},
        {"first of duplicate keys", "Hourvex", "DfltFilename", 256, "first"},
        {"key only in a later duplicate section", "Hourvex", "Format", 256, "hh.hh"},
    };
    // "[ Hourvex ]" and "[hourvex]" are one section in two places. DfltFilename is settled by its
    // first line, while Format is missing from the first part, so the search goes on to the
    // second.
    for (const Row& row : rows) EXPECT_EQ(Get(row.section, row.key, "<default>", row.size), row.expected) << row.name;
}

TEST_F(ProfileTest, DefaultWhenTheFileIsMissingOrTheArgumentsAreNot) {
    // No file has been written in this test, so each answer comes from the arguments alone.
    EXPECT_EQ(Get("intl", "sDate", "/"), "/");
    // A null default reads as an empty one.
    EXPECT_EQ(Get("intl", "sDate", nullptr), "");
    EXPECT_EQ(Get(nullptr, "sDate", "/"), "/");
    EXPECT_EQ(GetProfileInt("intl", "iDate", 7), 7);
    char untouched = '#';
    // With size 0 there is no room even for a terminator, and the buffer must not be touched.
    EXPECT_EQ(GetProfileString("intl", "sDate", "/", &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(ProfileTest, ReadsIntegersAsSignAndLeadingDigits) {
    WriteSettings(
        "[n]\n"
        "plain=42\nnegative=-7\ntrailing=12abc\nquoted=\"3\"\nletters=abc\nminus=-\nempty=\n"
        "huge=99999999999\nhugeNegative=-99999999999\nlimit=-2147483648\n");
    struct Row {
        const char* key;
        int expected;
    } rows[] = {
        {"plain", 42},        {"negative", -7},      {"trailing", 12},           {"quoted", 3},
        {"letters", -1},      {"minus", -1},         {"empty", -1},              {"absent", -1},
        {"huge", INT_MAX},    {"hugeNegative", INT_MIN}, {"limit", INT_MIN},
    };
    // -1 is the default, and no value in the file reads as -1, so it shows plainly where no digits
    // were found. "12abc" gives 12, and quotes are taken off before the digits are read. Numbers
    // beyond int stop at its limits instead of wrapping.
    for (const Row& row : rows) EXPECT_EQ(GetProfileInt("N", row.key, -1), row.expected) << row.key;
}

TEST_F(ProfileTest, FindsTheFileByTheEnvironmentAtEachCall) {
    EnvironmentGuard xdg("XDG_CONFIG_HOME", folder_.PathOf("config"));
    EnvironmentGuard home("HOME", folder_.PathOf("home"));
    // The variable naming the file wins over both folders set above.
    EXPECT_EQ(platform::ProfilePath(), path_);
    {
        // The guards in this block add up: each case keeps the changes before it.
        EnvironmentGuard unset("HOURVEX_WININI", std::nullopt);
        EXPECT_EQ(platform::ProfilePath(), folder_.PathOf("config/hourvex/win.ini"));
        // A relative XDG_CONFIG_HOME is ignored as if unset, and the path falls back to .config
        // under HOME.
        EnvironmentGuard relative("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(platform::ProfilePath(), folder_.PathOf("home/.config/hourvex/win.ini"));
        EnvironmentGuard noXdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(platform::ProfilePath(), folder_.PathOf("home/.config/hourvex/win.ini"));
    }
}

TEST_F(ProfileTest, AFileChosenByTheProgramWinsOverTheEnvironmentUntilLetGo) {
    WriteSettings("[intl]\nsDate=/\n");
    const std::string other = folder_.PathOf("other.ini");
    WriteBytes(other, "[intl]\nsDate=.\n");
    UseProfileFile(other.c_str());
    EXPECT_EQ(platform::ProfilePath(), other);
    EXPECT_EQ(Get("intl", "sDate"), ".");
    UseProfileFile(nullptr);
    // Letting go brings back the environment's file within the same process, and its value is read
    // anew.
    EXPECT_EQ(Get("intl", "sDate"), "/");
    // The choice belongs to the process: a new one starts with the environment's.
    UseProfileFile(other.c_str());
    platform::ResetPlatformState();
    EXPECT_EQ(platform::ProfilePath(), path_);
}

TEST_F(ProfileTest, FirstWriteCreatesTheMissingFoldersAndTheFile) {
    EnvironmentGuard unset("HOURVEX_WININI", std::nullopt);
    EnvironmentGuard xdg("XDG_CONFIG_HOME", folder_.PathOf("deep/config"));
    ASSERT_TRUE(WriteProfileString("Hourvex", "Format", "hh:mm"));
    EXPECT_EQ(ReadBytes(folder_.PathOf("deep/config/hourvex/win.ini")), "[Hourvex]\nFormat=hh:mm\n");
    // Both the innermost and the outermost new folder are checked, since the mode must hold for
    // more than the last one made.
    EXPECT_EQ(kernel_test::ModeOf(folder_.PathOf("deep/config/hourvex")), 0700u);
    EXPECT_EQ(kernel_test::ModeOf(folder_.PathOf("deep")), 0700u);
    EXPECT_EQ(Get("hourvex", "format"), "hh:mm");
}

TEST_F(ProfileTest, WriteChangesOnlyItsOwnLine) {
    WriteSettings(
        "; written by hand\n"
        "[Desktop]\n"
        "Pattern=(None)\n"
        "\n"
        "[HOURVEX]\n"
        "format = hh:mm\n"
        "AutoSave=Never\n"
        "; the editor comes next\n"
        "\n"
        "\n"
        "[intl]\n"
        "sDate=/\n"
        "\n");
    // The key is matched without regard to case, and only the value changes: "format = hh:mm"
    // becomes "format = hh.hh", with its own spelling and blanks.
    ASSERT_TRUE(WriteProfileString("Hourvex", "Format", "hh.hh"));
    // A new key goes right after the last key of its section, here AutoSave, and so before the
    // comment and the blank lines that follow.
    ASSERT_TRUE(WriteProfileString("Hourvex", "Editor", "gedit"));
    // A new section goes to the end of the file. One blank line sets it apart; as the file already
    // ends in one, none is added.
    ASSERT_TRUE(WriteProfileString("Colors", "Background", "0 0 0"));
    EXPECT_EQ(Settings(),
              "; written by hand\n"
              "[Desktop]\n"
              "Pattern=(None)\n"
              "\n"
              "[HOURVEX]\n"
              "format = hh.hh\n"
              "AutoSave=Never\n"
              "Editor=gedit\n"
              "; the editor comes next\n"
              "\n"
              "\n"
              "[intl]\n"
              "sDate=/\n"
              "\n"
              "[Colors]\n"
              "Background=0 0 0\n");
}

TEST_F(ProfileTest, WriteReplacesOnlyTheFirstOfDuplicates) {
    WriteSettings("[a]\nx=1\nx=2\n[A]\nx=3\n");
    // Reading takes the first of duplicates, so that is the line which must change for the new
    // value to be seen.
    ASSERT_TRUE(WriteProfileString("a", "X", "9"));
    EXPECT_EQ(Settings(), "[a]\nx=9\nx=2\n[A]\nx=3\n");
}

TEST_F(ProfileTest, WriteKeepsTheFileLineEndings) {
    struct Row {
        const char* name;
        std::string before;
        std::string after;
    } rows[] = {
        {"CR LF stays CR LF", "[a]\r\nx=1\r\n", "[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\nz=3\r\n"},
        {"no final newline", "[a]\nx=1", "[a]\nx=1\ny=2\n\n[b]\nz=3\n"},
        {"CR LF without a final one", "[a]\r\nx=1", "[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\nz=3\r\n"},
        {"a lone CR ends the last line", "[a]\nx=1\r", "[a]\nx=1\ry=2\n\n[b]\nz=3\n"},
        {"lone CRs stay lone CRs", "[a]\rx=1\r", "[a]\rx=1\ry=2\r\r[b]\rz=3\r"},
        {"lone CRs without a final one", "[a]\rx=1", "[a]\rx=1\ry=2\r\r[b]\rz=3\r"},
        {"section with no keys", "[a]\n; nothing yet\n", "[a]\ny=2\n; nothing yet\n\n[b]\nz=3\n"},
    };
    // The first write adds a key to [a], the second a whole section. Where the last line has no
    // ending it is first given the file's own: "[a]\r\nx=1" gets CR LF after x=1. In "[a]\nx=1\r"
    // the lone CR stays as that line's ending, and the new lines end in LF like the header.
    for (const Row& row : rows) {
        WriteSettings(row.before);
        // One row has no x at all, so its expected reading is the default both before and after
        // the writes.
        const std::string x = row.before.find("x=1") == std::string::npos ? "<default>" : "1";
        EXPECT_EQ(Get("a", "x"), x) << row.name;
        ASSERT_TRUE(WriteProfileString("a", "y", "2")) << row.name;
        ASSERT_TRUE(WriteProfileString("b", "z", "3")) << row.name;
        EXPECT_EQ(Settings(), row.after) << row.name;
        EXPECT_EQ(Get("a", "x"), x) << row.name << ": the key before the new lines reads as before";
    }
}

TEST_F(ProfileTest, WrittenValuesReadBackExactly) {
    const char* values[] = {" AM", "PM ", "\t", "", "\"quoted\"", "\"", "a\"b\"", "C:\\x y\\edit.exe", "=;#[]"};
    // Reading drops blanks at the ends and one pair of surrounding quotes, so a value with either
    // must be written inside quotes of its own. Each value replaces the one before.
    for (const char* value : values) {
        ASSERT_TRUE(WriteProfileString("intl", "s1159", value)) << value;
        EXPECT_EQ(Get("intl", "s1159"), value) << Settings();
    }
    ASSERT_TRUE(WriteProfileString("intl", "s1159", " AM"));
    // After ten writes to the same key there is still a single line, and the quotes that protect
    // the blank are visible in it.
    EXPECT_EQ(Settings(), "[intl]\ns1159=\" AM\"\n");
}

TEST_F(ProfileTest, RefusesTextsThatWouldBreakTheFile) {
    WriteSettings("[a]\nx=1\n");
    struct Row {
        const char* section;
        const char* key;
        const char* value;
    } rows[] = {
        {"a", "x", "one\ntwo"}, {"a", "x", "one\r"},  {"a", "x\ny", "1"},    {"a\r\n[b", "x", "1"},
        {"a", "x=y", "1"},     {"a]", "x", "1"},      {"", "x", "1"},        {"a", "", "1"},
        {"a", "; x", "1"},     {nullptr, "x", "1"},   {"a", nullptr, "1"},   {"a", "x", nullptr},
    };
    // A line break in any of the three texts would start a line of its own, "=" in a key would
    // move the split, "]" would end the section's name early, and "; x" would read back as a
    // comment. A null value is refused too; it does not delete the key.
    for (const Row& row : rows)
        EXPECT_FALSE(WriteProfileString(row.section, row.key, row.value))
            << (row.section ? row.section : "NULL") << "/" << (row.key ? row.key : "NULL");
    EXPECT_EQ(Settings(), "[a]\nx=1\n");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string before = "; keep me\n[Hourvex]\nFormat=hh:mm\n";
    // A fault is tied to a file name. Creating, writing and flushing act on the temporary file,
    // while the rename is matched by the name it leads to, win.ini.
    struct Row {
        const char* name;
        std::string file;
        platform::FileOperation operation;
        int error;
    } rows[] = {
        {"create fails", Temporary(), platform::FileOperation::Create, EACCES},
        {"disk full while writing", Temporary(), platform::FileOperation::Write, ENOSPC},
        {"flush fails", Temporary(), platform::FileOperation::Flush, EIO},
        {"rename fails", "win.ini", platform::FileOperation::Rename, EXDEV},
    };
    for (const Row& row : rows) {
        WriteSettings(before);
        platform::InjectFileFault(row.file, row.operation, row.error);
        // Cleared first, so that the error seen below comes from this call.
        errno = 0;
        EXPECT_FALSE(WriteProfileString("Hourvex", "Format", "hh.hh")) << row.name;
        // The first error has to outlast the removal of the temporary file that follows it.
        EXPECT_EQ(errno, row.error) << row.name;
        EXPECT_EQ(Settings(), before) << row.name;
        // The old file alone is left; the temporary one is gone.
        EXPECT_EQ(folder_.Names(), std::set<std::string>{"win.ini"}) << row.name;
        platform::ClearFileFaults();
        // The same write succeeds once the fault is cleared, so the failed one left nothing behind
        // that hinders it.
        EXPECT_TRUE(WriteProfileString("Hourvex", "Format", "hh.hh")) << row.name;
        EXPECT_EQ(Get("Hourvex", "Format"), "hh.hh") << row.name;
    }
}

TEST_F(ProfileTest, FailedFirstWriteCreatesNoFile) {
    platform::InjectFileFault("win.ini", platform::FileOperation::Rename, ENOSPC);
    EXPECT_FALSE(WriteProfileString("Hourvex", "Format", "hh.hh"));
    // With no earlier file the folder ends up empty: neither win.ini nor the temporary file
    // remains.
    EXPECT_EQ(folder_.Names(), std::set<std::string>{});
}

TEST_F(ProfileTest, WriteKeepsTheFileModeAndALinkToIt) {
    WriteSettings("[a]\nx=1\n");
    ::chmod(path_.c_str(), 0640);
    std::string link = folder_.PathOf("link.ini");
    ASSERT_EQ(::symlink(path_.c_str(), link.c_str()), 0);
    EnvironmentGuard viaLink("HOURVEX_WININI", link);
    // A write replaces the file by a rename. Done on the link's own name, that would put a plain
    // file in the link's place and leave the real one unchanged.
    ASSERT_TRUE(WriteProfileString("a", "x", "2"));
    EXPECT_EQ(Settings(), "[a]\nx=2\n");
    // The replacement takes over the old file's mode instead of the one new files get.
    EXPECT_EQ(kernel_test::ModeOf(path_), 0640u);
    char target[512] = {};
    // readlink succeeds only on a symbolic link, so this shows the link was not replaced.
    EXPECT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
}

TEST_F(ProfileTest, AWriteNeverFollowsALinkPlantedAtItsTemporaryName) {
    WriteSettings("[a]\nx=1\n");
    std::string target = folder_.PathOf("precious");
    WriteBytes(target, "precious data");
    ASSERT_EQ(::symlink(target.c_str(), folder_.PathOf(Temporary()).c_str()), 0);
    // Opening the temporary name through the link would overwrite the file it points to. The write
    // succeeds, that file keeps its bytes, and the link itself is gone from the folder afterwards.
    ASSERT_TRUE(WriteProfileString("a", "x", "2"));
    EXPECT_EQ(Settings(), "[a]\nx=2\n");
    EXPECT_EQ(ReadBytes(target), "precious data");
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"win.ini", "precious"}));
}

TEST_F(ProfileTest, SurvivesJunkFiles) {
    std::string longLine(1 << 20, 'x');
    std::string junk;
    // As 131 is odd, the values 7, 138, 13 and so on run through all 256 bytes before repeating,
    // so the 4096 bytes hold each one 16 times, NUL and both line-end characters among them.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
    // The length 8 is given because the text holds a NUL, at which the string would otherwise end.
    WriteSettings(std::string("\xEF\xBB\xBF[intl]\n") + std::string("nul=a\0b\n", 8) + "no equals here\n" + "=orphan\n" +
                  longLine + "\n" + "[" + longLine + "\n" + junk + "\n[intl]\nsDate=-\r\r\n" + "[x]\ntail=end");
    EXPECT_EQ(Get("intl", "nul"), "a");
    // The value stands in the second [intl] section, behind all the junk, and the extra CR before
    // the line's end is not part of it.
    EXPECT_EQ(Get("intl", "sDate"), "-");
    EXPECT_EQ(Get("x", "tail"), "end");
    // The line of a million letters has no "=", so it is no key and the default comes back.
    EXPECT_EQ(GetProfileInt("intl", longLine.c_str(), 5), 5);
    std::string before = Settings();
    ASSERT_TRUE(WriteProfileString("intl", "sTime", ":"));
    EXPECT_EQ(Get("intl", "sTime"), ":");
    std::string after = Settings();
    EXPECT_EQ(after.substr(0, 3), "\xEF\xBB\xBF");
    // Growth by exactly the eight bytes of the new line shows that no other line was dropped or
    // had its ending changed.
    EXPECT_EQ(after.size(), before.size() + std::string("sTime=:\n").size());
}

TEST_F(ProfileTest, ALoneCarriageReturnEndsALine) {
    WriteSettings("[intl]\rsDate=-\rsTime=.\r\n[Hourvex]\nFormat=hh.hh\r");
    EXPECT_EQ(Get("intl", "sDate"), "-");
    EXPECT_EQ(Get("intl", "sTime"), ".");
    EXPECT_EQ(Get("Hourvex", "Format"), "hh.hh");
    ASSERT_TRUE(WriteProfileString("intl", "sDate", "/"));
    // Only the value differs: the changed line keeps its lone CR, and the file keeps its mixture
    // of three endings.
    EXPECT_EQ(Settings(), "[intl]\rsDate=/\rsTime=.\r\n[Hourvex]\nFormat=hh.hh\r");
}

TEST_F(ProfileTest, AFileOfAnotherEncodingReadsAsNoKeysUntilAWriteReplacesIt) {
    struct Row {
        const char* name;
        std::string bytes;
        bool readable;
    } rows[] = {
        {"UTF-16 little-endian with its mark", Bytes("\xFF\xFE[\0i\0n\0t\0l\0]\0\r\0\n\0s\0D\0=\0-\0\r\0\n\0"), false},
        {"UTF-16 big-endian with its mark", Bytes("\xFE\xFF\0[\0i\0n\0t\0l\0]\0\n\0s\0D\0=\0-\0\n"), false},
        {"UTF-16 without a mark", Bytes("[\0i\0n\0t\0l\0]\0\r\0\n\0s\0D\0=\0-\0\r\0\n\0"), false},
        {"a NUL before the first section", Bytes("; \0\n[intl]\nsD=-\n"), false},
        {"NULs and no section", Bytes("sD=-\0\0"), false},
        {"a NUL after the first section", Bytes("[intl]\nsD=-\nx=\0\n"), true},
        {"a NUL in the first section's name", Bytes("[in\0tl]\nsD=-\n"), true},
        {"a UTF-8 mark", "\xEF\xBB\xBF[intl]\nsD=-\n", true},
        {"no section at all", "sD=-\n", true},
    };
    // The rows draw the line for NULs: one before the first section, or in a file without
    // sections, makes the file unreadable; one after that section's header or inside its name does
    // not. A file with no section and no NUL is still readable.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSettings(row.bytes);
        EXPECT_EQ(ProfileFileReadable(), row.readable ? TRUE : FALSE);
        if (row.readable) continue;
        EXPECT_EQ(Get("intl", "sD"), "<default>");
        EXPECT_EQ(Settings(), row.bytes) << "reading changes nothing";
        ASSERT_TRUE(WriteProfileString("Hourvex", "Format", "hh.hh"));
        // Nothing of the old bytes is kept: the write starts from an empty file.
        EXPECT_EQ(Settings(), "[Hourvex]\nFormat=hh.hh\n");
        EXPECT_EQ(ProfileFileReadable(), TRUE);
    }
    ::unlink(path_.c_str());
    EXPECT_EQ(ProfileFileReadable(), TRUE) << "no file at all";
}

TEST_F(ProfileTest, UnreadableSettingsAreNotOverwritten) {
    // A folder in the file's place makes reading fail for a reason other than absence. Reads then
    // give the default, but a write must refuse, as it cannot know which settings it would
    // replace.
    ASSERT_EQ(::mkdir(path_.c_str(), 0700), 0);
    EXPECT_EQ(Get("intl", "sDate", "/"), "/");
    EXPECT_FALSE(WriteProfileString("intl", "sDate", "-"));
}

}  // namespace
