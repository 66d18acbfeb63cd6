// logfile_test.cpp — the log file and the incremental log file: the suffix rule, the
// incremental name, and what each file holds byte for byte.
#include "logfiles/logfiles.h"
#include "platform/testing.h"
#include "suffix/suffix.h"
#include "tests/program/fixture.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// OLD_ENTRY has the three fields of an incremental log line, while OLD_LOG adds a comment as a
// fourth. The tests put them on disk first and compare byte for byte afterwards, so both must keep
// their TABs and CR LF.
const std::string OLD_ENTRY = "01/01/91\t09:00AM\t00:30\r\n";
const std::string OLD_LOG = "01/01/91\t09:00AM\t00:30\tearlier\r\n";

// Sets the log name and at once derives the incremental name from it, so the two in Names cannot
// disagree. The copy has no length check: the name and its terminator must fit Names.logName.
void SetLogName(const char* name) {
    std::strcpy(Names.logName, name);
    MakeIncrementalName();
}

std::string IncrementalNameOf(const char* logName) {
    SetLogName(logName);
    return Names.incrementalName;
}

// A session that started on 5 March 1991 at 14:07 and has run 1 hour 15 minutes, shown with
// the default international settings.
void UseSession() {
    // Cleared as a whole first, so that nothing an earlier test left in the shared Clock reaches
    // this one. Choices is cleared below for the same reason.
    Clock = {};
    // Years count from 1900 and months from 0, so 91 and 2 are written as 03 and 91 in "03/05/91".
    Clock.startStamp.tm_year = 91;
    Clock.startStamp.tm_mon = 2;
    Clock.startStamp.tm_mday = 5;
    Clock.startStamp.tm_hour = 14;
    Clock.startStamp.tm_min = 7;
    // 4500 s are 75 minutes, which the hh:mm format chosen below shows as "01:15".
    Clock.elapsed = 4500;
    Choices = {};
    Choices.formatChoice = IDC_HHMM;
    UseDefaultIntl();
}


class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names are cleared before SetLogName fills them. The other way round, the log name
        // and the derived "WORK.ILF" would be lost again.
        Names = {};
        UseSession();
        SetLogName("WORK.LOG");
    }
};

// Runs AppendLogLine inside the desk's folder, since the log name is relative, and hands back its
// result: 1 for a saved line, 0 for one that could not be saved. A -1 means that the call never
// ran.
int Append(scripted::Desk& desk, const char* date, const char* time, const char* elapsed, const char* comment) {
    int saved = -1;
    InFolder(desk, [&] { saved = AppendLogLine(nullptr, date, time, elapsed, comment); });
    return saved;
}

// A '.' among the last five characters starts the suffix, and ".ILF" replaces everything from
// there; otherwise ".ILF" is appended. Folders get no special treatment: in "C:\DIR.X\LG" the '.'
// is fifth from the end, so the folder's own suffix is cut. In the last row the '.' is third from
// the end in characters but seventh in bytes.
TEST(IncrementalName, SuffixReplacedOrAdded) {
    struct Row {
        const char *log, *incremental;
    } rows[] = {
        {"WORK.LOG", "WORK.ILF"},
        {"WORK", "WORK.ILF"},
        {"WORK.", "WORK.ILF"},
        {"A.B.C", "A.B.ILF"},
        {"C:\\DIR.X\\LG", "C:\\DIR.ILF"},
        {"ab.cdef", "ab.ILF"},          // the '.' fifth from the end still starts the suffix
        {"ab.cdefg", "ab.cdefg.ILF"},   // sixth from the end: too far back
        {".LOG", ".ILF"},
        {"", ".ILF"},
        {"notes.\xE6\x97\xA5\xE6\x9C\xAC", "notes.ILF"},   // characters counted, not bytes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.log);
        EXPECT_EQ(IncrementalNameOf(row.log), row.incremental);
    }
}

// With no '.' to replace, the name grows by four characters. The incremental name therefore needs
// room for LOG_NAME_SIZE - 1 + 4 characters and a terminator, more than the log name itself.
TEST(IncrementalName, LongestLogNameStillFits) {
    std::string longest(LOG_NAME_SIZE - 1, 'n');
    EXPECT_EQ(IncrementalNameOf(longest.c_str()), longest + ".ILF");
}

// A name is refused when its last four characters are ".ILF" in any mix of cases. Such a log would
// be its own incremental log, as "TIME.ILF" has "TIME.ILF" for its incremental name. "ILF" passes
// because it lacks the '.', and "TIME.ILFX" because the suffix is longer.
TEST(LogNameAcceptable, RefusesTheIncrementalSuffixInAnyCase) {
    struct Row {
        const char* name;
        int acceptable;
    } rows[] = {
        {"TIME.ILF", 0}, {"time.ilf", 0}, {"x.iLf", 0}, {"A.B.ILF", 0},
        {"TIME.IL", 1},  {"TIME.ILFX", 1}, {"ILF", 1},  {"", 1}, {"TIME.LOG", 1},
        {"ILF.X", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LogNameAcceptable(row.name), row.acceptable);
    }
}

TEST_F(LogFileTest, IncrementalLogHoldsTheSessionLineAndReadsBack) {
    scripted::Desk desk;
    // Longer than the 24 bytes of the new line, so a write over the old content without truncation
    // would leave a tail and fail the comparison.
    desk.WriteFile("WORK.ILF", "a much longer line that must go entirely\r\n");
    // Both results start with values the test does not expect, so a body that never ran cannot
    // pass.
    int result = -1;
    IncrementalEntry entry{};
    IncrementalRead read = IncrementalRead::Absent;
    InFolder(desk, [&] {
        result = WriteIncrementalLog();
        read = ReadIncrementalLog(&entry);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), "03/05/91\t02:07PM\t01:15\r\n");
    // The line is written under the name with '~' and then renamed. After a successful write the
    // temporary name must be gone.
    EXPECT_FALSE(desk.FileExists("WORK.ILF~"));
    EXPECT_EQ(read, IncrementalRead::Found);
    EXPECT_STREQ(entry.date, "03/05/91");
    EXPECT_STREQ(entry.time, "02:07PM");
    EXPECT_STREQ(entry.elapsed, "01:15");
}

// A leftover temporary must neither make the write fail nor leave its own bytes behind the shorter
// new line.
TEST_F(LogFileTest, StaleTemporaryIsReplacedByTheNextWrite) {
    scripted::Desk desk;
    desk.WriteFile("WORK.ILF~", "left by a crash, longer than the new line\r\n");
    int result = -1;
    InFolder(desk, [&] { result = WriteIncrementalLog(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), "03/05/91\t02:07PM\t01:15\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF~"));
}

// Breaks each step of the write in turn: creating, writing and flushing the temporary, then
// renaming it. As the old file is replaced by the rename alone, a failure anywhere before that
// leaves it whole, and the temporary is cleaned up. The rename fault is registered under the
// target name, not the temporary one.
TEST_F(LogFileTest, FailedIncrementalWriteKeepsTheOldFileAndNoTemporary) {
    struct Row {
        const char* name;
        platform::FileOperation operation;
        const char* faultyFile;
    } rows[] = {
        {"create", platform::FileOperation::Create, "WORK.ILF~"},
        {"write", platform::FileOperation::Write, "WORK.ILF~"},
        {"flush", platform::FileOperation::Flush, "WORK.ILF~"},
        {"rename", platform::FileOperation::Rename, "WORK.ILF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scripted::Desk rowDesk;
        rowDesk.WriteFile("WORK.ILF", OLD_ENTRY);
        // Starts at 0, the value for success, so the -1 checked below has to come from the call.
        int result = 0;
        rowDesk.Run(
            [&] {
                platform::InjectFileFault(row.faultyFile, row.operation, ENOSPC);
                result = WriteIncrementalLog();
                return 0;
            },
            scripted::Script{});
        EXPECT_EQ(result, -1);
        EXPECT_EQ(rowDesk.ReadFile("WORK.ILF"), OLD_ENTRY);
        EXPECT_FALSE(rowDesk.FileExists("WORK.ILF~"));
    }
}

// The rows fix how a line is split. With TABs around three filled fields, blanks inside a field
// stay and trailing ones go ("01 25  " gives "01 25"). Otherwise runs of blanks, TABs and line
// ends separate the texts, and anything after the third is ignored. At most 80 characters are
// read: "a b " takes 4, which leaves "1" and 75 of the 95 'c'. In the row with 78 'a', "b" is the
// 80th character and "c" is not reached.
TEST_F(LogFileTest, IncrementalReadBack) {
    std::string longToken(70, 't');
    struct Row {
        const char* name;
        std::optional<std::string> content;   // none: no file
        IncrementalRead result;
        std::string date, time, elapsed;
    } rows[] = {
        {"three fields", "01/02/91\t09:30AM\t01:15\r\n", IncrementalRead::Found, "01/02/91", "09:30AM", "01:15"},
        {"absent", std::nullopt, IncrementalRead::Absent, "", "", ""},
        {"two tokens", "01/02/91\t09:30AM\r\n", IncrementalRead::Corrupted, "", "", ""},
        {"empty", "", IncrementalRead::Corrupted, "", "", ""},
        {"only blanks", " \t\r\n ", IncrementalRead::Corrupted, "", "", ""},
        {"blanks inside TAB-separated fields", "01/02/91\t09:30 AM\t01 25  \r\n", IncrementalRead::Found, "01/02/91",
         "09:30 AM", "01 25"},
        {"one TAB: written by hand", "01/02/91 09:30AM\t01:15\r\n", IncrementalRead::Found, "01/02/91", "09:30AM", "01:15"},
        {"runs of delimiters", "\r\n  a \t\t b\n\n1 d e", IncrementalRead::Found, "a", "b", "1"},
        {"hand-edited long token", longToken + " b 1\r\n", IncrementalRead::Found, longToken, "b", "1"},
        {"cut after 80 bytes", "a b 1" + std::string(95, 'c'), IncrementalRead::Found, "a", "b",
         "1" + std::string(75, 'c')},
        {"cut after 80 characters", "a b 1" + std::string(74, 'c') + "\xC3\xA9\xC3\xA9 d", IncrementalRead::Found, "a",
         "b", "1" + std::string(74, 'c') + "\xC3\xA9"},
        {"eighty Cyrillic characters", Cyrillic(75) + "\tb\t1", IncrementalRead::Found, Cyrillic(75), "b", "1"},
        {"third token beyond 80 bytes", std::string(78, 'a') + " b c", IncrementalRead::Corrupted, "", "", ""},
        {"a NUL after the line", std::string("01/02/91\t09:30AM\t01:15\r\n\0junk", 29), IncrementalRead::Found,
         "01/02/91", "09:30AM", "01:15"},
        {"a control character after the third text", "a\tb\t1\r\n\x01\x02", IncrementalRead::Found, "a", "b", "1"},
        {"another script, a sign, a decimal comma", "2030\xE5\xB9\xB4\t\xE5\x8D\x88\xE5\x89\x8D 9\t-01,25\r\n",
         IncrementalRead::Found, "2030\xE5\xB9\xB4", "\xE5\x8D\x88\xE5\x89\x8D 9", "-01,25"},
    };
    // Bytes no session writes under any settings: corrupted, never an entry to merge.
    const std::string notText[] = {
        "01/02/91\x01\t09:30AM\t01:15\r\n",                 // a control character
        "01/02/91\t09:30AM\x1B[2J\t01:15\r\n",              // an escape sequence
        "01/02/91\t09:30AM\t01:15\x7F\r\n",                 // DEL
        "01/02/91\t09\xC2\x85" "30AM\t01:15\r\n",             // a C1 control character
        "01/02/91\t09:30AM\t01\x0b" "15\r\n",                  // a vertical tab
        std::string("01/02/91\t09:30AM\t01:\0" "15\r\n", 24),   // a NUL within the third text
        std::string("01/0\0" "2/91\t09:30AM\t01:15\r\n", 24),   // a NUL within the first
        "\xFF\xFE\t09:30AM\t01:15\r\n",                    // no UTF-8
        "01/02/91\t\xC0\xAF\t01:15\r\n",                   // an overlong form
        "01/02/91\t\xED\xA0\x80\t01:15\r\n",              // a surrogate
        "01/02/91\t\xE5\x8D\t01:15\r\n",                   // a character cut short
        "01/02/91\t\x80\t01:15\r\n",                        // a lone continuation byte
        "01/02/91\t09:30AM\tabc\r\n",                        // no digit in the elapsed text
        "a b c",                                                 // written by hand, no digit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scripted::Desk rowDesk;
        // A row without content creates no file and expects Absent. The row with an empty string
        // creates an empty file, which counts as Corrupted.
        if (row.content) rowDesk.WriteFile("WORK.ILF", *row.content);
        IncrementalEntry entry{};
        IncrementalRead result = IncrementalRead::Absent;
        rowDesk.Run(
            [&] {
                result = ReadIncrementalLog(&entry);
                return 0;
            },
            scripted::Script{});
        EXPECT_EQ(result, row.result);
        // The fields are compared for Found alone; the other rows leave theirs empty and make no
        // demand on the entry.
        if (row.result != IncrementalRead::Found) continue;
        EXPECT_EQ(entry.date, row.date);
        EXPECT_EQ(entry.time, row.time);
        EXPECT_EQ(entry.elapsed, row.elapsed);
    }
    // Some literals in this list are split in two because an escape takes in the digits that
    // follow it: "\x85" joined to "30AM" would be read as one longer hex number, and "\0" joined
    // to "15" as the octal code of CR. Those with a NUL inside also pass a length, as the string
    // would otherwise end at the NUL.
    for (const std::string& content : notText) {
        SCOPED_TRACE(testing::PrintToString(content));
        scripted::Desk rowDesk;
        rowDesk.WriteFile("WORK.ILF", content);
        IncrementalEntry entry{};
        // Starts at Found, the result that would let such bytes be merged, so Corrupted has to
        // come from the reader.
        IncrementalRead result = IncrementalRead::Found;
        InFolder(rowDesk, [&] { result = ReadIncrementalLog(&entry); });
        EXPECT_EQ(result, IncrementalRead::Corrupted);
    }
}

// Both the incremental log and its temporary go, while the log beside them with the same stem
// stays as it was.
TEST_F(LogFileTest, DeleteRemovesTheFileAndAStaleTemporary) {
    scripted::Desk desk;
    desk.WriteFile("WORK.ILF", OLD_ENTRY);
    desk.WriteFile("WORK.ILF~", "stale");
    desk.WriteFile("WORK.LOG", OLD_LOG);
    InFolder(desk, [] { DeleteIncrementalLog(); });
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
    EXPECT_FALSE(desk.FileExists("WORK.ILF~"));
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), OLD_LOG);
}

// An empty comment still gets its TAB, so each line has four fields for a reader that splits on
// TABs. The second call shows that a further append goes after the first line.
TEST_F(LogFileTest, LineIsAppendedWithItsFourFields) {
    scripted::Desk desk;
    desk.WriteFile("WORK.LOG", OLD_LOG);
    EXPECT_EQ(Append(desk, "03/05/91", "02:07PM", "01:15", "met with Bob"), 1);
    EXPECT_EQ(Append(desk, "03/06/91", "09:00AM", "00:45", ""), 1);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"),
              OLD_LOG + "03/05/91\t02:07PM\t01:15\tmet with Bob\r\n" + "03/06/91\t09:00AM\t00:45\t\r\n");
    EXPECT_TRUE(desk.Boxes().empty());
}

// A line end is added when the last byte is not LF. "unix line\n" thus counts as ended and is not
// converted to CR LF, and an empty log has no last line to end, so no blank line appears at its
// top.
TEST_F(LogFileTest, ALastLineWithoutItsLineEndGetsOneBeforeTheNewLine) {
    const std::string line = "03/05/91\t02:07PM\t01:15\t\r\n";
    struct Row {
        const char* name;
        std::string before;
        std::string after;
    } rows[] = {
        {"edited by hand", "typed by hand", "typed by hand\r\n" + line},
        {"ending in LF only", "unix line\n", "unix line\n" + line},
        {"empty", "", line},
    };
    for (const Row& row : rows) {
        scripted::Desk desk;
        desk.WriteFile("WORK.LOG", row.before);
        EXPECT_EQ(Append(desk, "03/05/91", "02:07PM", "01:15", ""), 1) << row.name;
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), row.after) << row.name;
    }
}

TEST_F(LogFileTest, TheIncrementalWriteNeverFollowsALinkAtItsTemporaryName) {
    scripted::Desk desk;
    desk.WriteFile("precious", "someone's file");
    // If the temporary were opened through this link, the session line would land in "precious".
    // The link itself has to be replaced by a new file.
    ASSERT_EQ(::symlink(desk.PathOf("precious").c_str(), desk.PathOf("WORK.ILF~").c_str()), 0);
    int result = -1;
    InFolder(desk, [&] { result = WriteIncrementalLog(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(desk.ReadFile("precious"), "someone's file");
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), "03/05/91\t02:07PM\t01:15\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF~"));
    // The word struct is needed here because the function stat has the same name and would hide
    // the type.
    struct stat status {};
    ASSERT_EQ(::stat(desk.PathOf("WORK.ILF").c_str(), &status), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits, including
    // set-user-ID and the like.
    EXPECT_EQ(status.st_mode & 07777, 0600u) << "only its user reads the running session";
}

// TAB and line ends structure the log, so inside a field each one turns into a blank. The
// replacement is one for one: CR LF gives two blanks, and the CR at the end of the comment gives
// one before the real line end.
TEST_F(LogFileTest, TabsAndLineBreaksInFieldsBecomeBlanks) {
    scripted::Desk desk;
    desk.WriteFile("WORK.LOG", "");
    EXPECT_EQ(Append(desk, "03/05/91", "02:07PM", "01:15", "pasted\tcomment\r\nsecond\nline\r"), 1);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "03/05/91\t02:07PM\t01:15\tpasted comment  second line \r\n");
}

// Three fields of 80 bytes, a comment of 79, three TABs and CR LF make 324 bytes, which must
// arrive as one uncut line.
TEST_F(LogFileTest, LongestFieldsMakeAWholeLine) {
    scripted::Desk desk;
    desk.WriteFile("WORK.LOG", "");
    std::string date(80, 'd'), time(80, 't'), elapsed(80, 'e'), comment(79, 'c');
    EXPECT_EQ(Append(desk, date.c_str(), time.c_str(), elapsed.c_str(), comment.c_str()), 1);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), date + "\t" + time + "\t" + elapsed + "\t" + comment + "\r\n");
}

// The limit counts characters: 79 Cyrillic letters take 158 bytes. A cut at 79 bytes would keep
// far fewer letters and split one in the middle.
TEST_F(LogFileTest, OverlongCommentIsCutTo79Characters) {
    scripted::Desk desk;
    desk.WriteFile("WORK.LOG", "");
    EXPECT_EQ(Append(desk, "d", "t", "e", Cyrillic(80).c_str()), 1);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "d\tt\te\t" + Cyrillic(79) + "\r\n");
}

// The append-only attribute of a file (chattr +a), set for the life of the guard: the file can
// then be opened for appending only, by root too.
class AppendOnly {
public:
    // An empty why_ means that the attribute is set; otherwise it holds the reason why not.
    explicit AppendOnly(const std::string& path) : path_(path) { why_ = Set(true); }
    // The attribute is taken off again only if it was set here. While it is on, the file cannot be
    // deleted, so the guard must end before the desk that owns the file.
    ~AppendOnly() {
        if (why_.empty()) Set(false);
    }
    const std::string& Unavailable() const { return why_; }

private:
    std::string Set(bool on) {
        // Opened for reading, because an append-only file refuses a plain open for writing and the
        // attribute could then not be cleared again.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::strerror(errno);
        int flags = 0;
        std::string why;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            why = std::string("no file attributes here: ") + std::strerror(errno);
        } else {
            // The flags are read first and changed by one bit, so the file's other attributes
            // survive. Setting this one needs a privilege, and without it the second ioctl fails
            // and gives the reason.
            flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) why = std::string("no append-only files here: ") + std::strerror(errno);
        }
        ::close(fd);
        return why;
    }
    std::string path_;
    std::string why_;
};

TEST(AppendOnlyLog, TakesTheMergedEntryAndTheSession) {
    // The simulated pass comes first: GTEST_SKIP leaves the whole test, so on a system without the
    // attribute just the real pass is lost.
    for (const bool real : {false, true}) {
        SCOPED_TRACE(real ? "chattr +a" : "opens that could rewrite refused");
        scripted::Desk desk;
        desk.WriteFile("WORK.LOG", "typed by hand");
        desk.WriteFile("WORK.ILF", "03/04/26\t09:00AM\t00:30\r\n");
        // Declared after the desk and so destroyed before it, which clears the attribute while the
        // file still exists.
        std::optional<AppendOnly> attribute;
        if (real) {
            attribute.emplace(desk.PathOf("WORK.LOG"));
            if (!attribute->Unavailable().empty()) GTEST_SKIP() << attribute->Unavailable();
        } else {
            platform::InjectFileFault("WORK.LOG", platform::FileOperation::Rewrite, EPERM);
        }
        // Answers the question whether to merge the entry left in WORK.ILF. The merged line then
        // comes before the session's own, each with an empty comment.
        desk.QueueAnswer(IDYES);
        scripted::Script script;
        script.Advance(120).Choose(SC_CLOSE);
        EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
        EXPECT_EQ(desk.BoxTexts().size(), 1u) << "the merge question alone";
        EXPECT_EQ(desk.ReadFile("WORK.LOG"),
                  "typed by hand\r\n03/04/26\t09:00AM\t00:30\t\r\n03/05/26\t02:07PM\t00:02\t\r\n");
        EXPECT_FALSE(desk.FileExists("WORK.ILF"));
    }
}

TEST(BigLog, PastTwoGiBItsLastLineIsReadAndTheSessionAppended) {
    // 3 GiB is beyond 2147483647, the largest signed 32-bit offset. The LL keeps the shift itself
    // from overflowing an int.
    constexpr std::int64_t HOLE = 3LL << 30;
    // Its first three fields equal the entry in WORK.ILF. The comment "earlier" has no counterpart
    // there and does not stop the match.
    const std::string last = "03/04/26\t09:00AM\t00:30\tearlier\r\n";
    scripted::Desk desk;
    WriteSparseLog(desk, "WORK.LOG", HOLE, "\r\n" + last);
    // The entry the log ends with already: deleted without a question.
    desk.WriteFile("WORK.ILF", "03/04/26\t09:00AM\t00:30\r\n");
    scripted::Script script;
    script.Advance(120).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    // The text after << is evaluated on failure alone, when there is at least one box to quote.
    EXPECT_TRUE(desk.Boxes().empty()) << desk.BoxTexts()[0];
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
    const std::string session = "03/05/26\t02:07PM\t00:02\t\r\n";
    // The last line has 32 bytes and the session 25, so the 100 bytes read are 41 NULs from the
    // hole, CR LF and the two lines.
    EXPECT_EQ(TailOf(desk.PathOf("WORK.LOG"), 100), std::string(98 - last.size() - session.size(), '\0') + "\r\n" + last + session);
    EXPECT_EQ(std::filesystem::file_size(desk.PathOf("WORK.LOG")), HOLE + 2 + last.size() + session.size());
}

// A failed append reports 0, shows one box and takes back whatever it had written. A missing log
// is not created by the attempt.
TEST_F(LogFileTest, UnsavedLineIsToldAndLeavesTheLogAsItWas) {
    struct Row {
        const char* name;
        std::optional<platform::FileOperation> fault;   // none: the log does not exist
    } rows[] = {
        {"missing log", std::nullopt},
        {"open refused", platform::FileOperation::Open},
        {"write fails", platform::FileOperation::Write},
        {"flush fails", platform::FileOperation::Flush},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scripted::Desk rowDesk;
        if (row.fault) rowDesk.WriteFile("WORK.LOG", OLD_LOG);
        // Queued before the run, so that the message box gets its answer and the call can return.
        rowDesk.QueueAnswer(IDOK);
        int saved = -1;
        rowDesk.Run(
            [&] {
                if (row.fault) platform::InjectFileFault("WORK.LOG", *row.fault, EIO);
                saved = AppendLogLine(nullptr, "03/05/91", "02:07PM", "01:15", "lost");
                return 0;
            },
            scripted::Script{});
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(rowDesk.ReadFile("WORK.LOG"), row.fault ? OLD_LOG : "");
        EXPECT_EQ(rowDesk.FileExists("WORK.LOG"), row.fault.has_value());
        // ASSERT rather than EXPECT, as the next lines index the first box.
        ASSERT_EQ(rowDesk.Boxes().size(), 1u);
        EXPECT_EQ(rowDesk.Boxes()[0].text, "Can't open log file \"WORK.LOG\" to save date and interval!");
        EXPECT_EQ(rowDesk.Boxes()[0].style, MB_ICONEXCLAMATION);
    }
}

}  // namespace

namespace {

// A log read elsewhere as the README tells: Python's csv reader, TAB as the only separator and
// no quote character, gives back every line's four fields and each comment as it was typed,
// quotes and commas included, a leading quote too (with the reader's default quoting it would
// swallow the lines after it).
TEST(LogReadElsewhere, PythonsCsvReaderWithoutQuotingGivesEachCommentAsTyped) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    const std::vector<std::string> comments = {"\"Quarterly report\", first draft", "call \"Acme\", then, mail", "",
                                               "\"unclosed, to the end"};
    scripted::Desk desk;
    desk.WriteFile("WORK.LOG", "");
    scripted::Script script;
    // Every session lasts 600 s, "00:10". All but the last end with a restart, which logs the line
    // and starts the next session; the last closes the program.
    for (std::size_t i = 0; i < comments.size(); ++i)
        script.Advance(600).Choose(i + 1 < comments.size() ? IDM_LOGRESTART : IDM_LOGCLOSE).Type(IDC_COMMENT, comments[i]).Enter();
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    // Unpacking into four names raises an error for a line with more or fewer fields, and the exit
    // status then gives it away. The empty newline argument leaves CR LF to the csv reader.
    desk.WriteFile("read.py",
                   "import csv, sys\n"
                   "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as log:\n"
                   "    for date, started, elapsed, comment in csv.reader(log, delimiter=\"\\t\", quoting=csv.QUOTE_NONE):\n"
                   "        print(elapsed + \"|\" + comment)\n");
    const std::string command = "/usr/bin/python3 '" + desk.PathOf("read.py") + "' '" + desk.PathOf("WORK.LOG") + "'";
    FILE* reader = ::popen(command.c_str(), "r");
    ASSERT_NE(reader, nullptr);
    std::string read;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, reader)) read.append(buffer, n);
    // The pipe has been read to its end by now, so the child is not stuck on a full pipe. A status
    // of 0 means that python3 ran through without an error.
    EXPECT_EQ(::pclose(reader), 0) << read;
    std::string expected;
    for (const std::string& comment : comments) expected += "00:10|" + comment + "\n";
    EXPECT_EQ(read, expected);
}

}  // namespace
