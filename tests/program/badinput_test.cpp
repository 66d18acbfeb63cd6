// badinput_test.cpp — bad input tried on purpose, in whole runs: settings files, incremental
// log files, log names, command lines and editor settings that nobody would type but a disk, a
// crash, another program or a script can leave. Every run ends with a clear message or the
// usual fallback, never a crash or a hang, and writes nothing but the files it names. Each case
// prints what it tried.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "logfiles/logfiles.h"
#include "resources/ids.h"
#include "tests/program/fixture.h"
#include "timing/timing.h"

namespace {

using scripted::Desk;
using scripted::Script;

// The desk's clock starts at 2026-03-05 14:07:00.
constexpr const char* START = "03/05/26\t02:07PM\t";

// RecordProperty keeps one value for a key, so a test that calls this in a loop leaves only its
// last case in the report, while standard output shows each of them. std::endl flushes at once,
// which puts the line on the screen even when the run that follows crashes or hangs.
void Tried(const std::string& what) {
    testing::Test::RecordProperty("tried", what);
    std::cout << "[ tried    ] " << what << std::endl;
}

// Every file and folder under the desk's folder, by its path from there.
std::set<std::string> Listing(const Desk& desk) {
    // The set makes comparisons independent of the order in which the folder is read. With an
    // error_code the iterator reports trouble by ending instead of throwing, so a missing folder
    // gives an empty set, and an error on the way gives the names found up to then.
    std::set<std::string> names;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(desk.Folder(), ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        names.insert(std::filesystem::relative(it->path(), desk.Folder()).string());
    return names;
}

// Bytes that look like nothing: every value but NUL, in an order no file format has.
std::string Junk(std::size_t length, std::uint32_t seed) {
    // A small generator with a fixed seed, so a failing case can be run again with the same bytes.
    // Unsigned arithmetic wraps by definition. The remainder is 0 to 254 and the added 1 moves it
    // to 1 to 255, which is what keeps NUL out: seed 1 becomes 1103527590, shifted 16838,
    // remainder 8, first byte 9. Newlines can occur, so junk may be several lines.
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(1 + (seed >> 16) % 255);
    }
    return bytes;
}

std::string Repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// The bytes of a literal, NULs included.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    // N counts the terminator that the compiler adds, hence N - 1. The length has to be passed,
    // because a string built from the bare pointer would end at the first NUL and the case would
    // lose the very bytes it is about.
    return std::string(text, N - 1);
}

// Splits at '\n' alone, so a '\r' and any NUL stay in their line. Empty lines in the middle count,
// but a final newline opens no further line: "a\n\nb\n" gives "a", "" and "b". Empty input gives
// no lines.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// ---- settings files --------------------------------------------------------------------------

struct SettingsCase {
    // The name becomes part of the test's name, and bytes is the whole settings file. The
    // remaining fields are what Choices and Configured.editorName must hold once the program has
    // read it.
    const char* name;
    std::string bytes;
    std::int16_t format;
    std::int16_t autosave;
    std::int16_t initial;
    std::int16_t prompt;
    std::string editor;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type. Without it a failure would print the raw bytes of the struct instead of the case's name.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

// The tables below build their strings from this one while the program starts. Objects of one
// source file are initialized in the order they are written, so it has to stay above them.
const std::string MEGABYTE(1 << 20, 'x');

// Plain defaults are IDC_HHMM, IDC_NEVER, IDC_ON, IDC_NO and "notepad.exe". A key that is present
// with an unknown word can give something else: InitialState=On followed by a megabyte of x gives
// IDC_OFF, and LogComment with one stray byte gives IDC_YES. Of repeated keys the first one wins,
// even across two sections of the same name: hh.h beats hh.hh and hh:mm, while AutoSave is still
// found in the second section. An editor value is cut to 143 bytes.
const SettingsCase SettingsCases[] = {
    {"NulBytesEndAValue", Bytes("[Hourvex]\nFormat=hh.hh\0hh.h\nAutoSave=3min\n"),
     IDC_HHHH, IDC_3MIN, IDC_ON, IDC_NO, "notepad.exe"},
    {"NulBytesInNamesMatchNothing", Bytes("[Hour\0vex]\nFormat=hh.hh\n[Hourvex]\nAuto\0Save=3min\n"),
     IDC_HHMM, IDC_NEVER, IDC_ON, IDC_NO, "notepad.exe"},
    {"AByteOrderMark", "\xEF\xBB\xBF[Hourvex]\r\nFormat=hh.h\r\nLogComment=Yes\r\n",
     IDC_HHH, IDC_NEVER, IDC_ON, IDC_YES, "notepad.exe"},
    {"AMegabyteLine", "[Hourvex]\nEditor=" + MEGABYTE + "\nFormat=hh.hh\n; " + MEGABYTE + "\nAutoSave=6min\n",
     IDC_HHHH, IDC_6MIN, IDC_ON, IDC_NO, std::string(143, 'x')},
    {"AMegabyteWordIsNoWord", "[Hourvex]\nAutoSave=3min" + MEGABYTE + "\nInitialState=On" + MEGABYTE + "\n",
     IDC_HHMM, IDC_NEVER, IDC_OFF, IDC_NO, "notepad.exe"},
    {"NoFinalNewline", "[Hourvex]\nEditor=vi\nFormat=hh.hh", IDC_HHHH, IDC_NEVER, IDC_ON, IDC_NO, "vi"},
    {"DuplicateSectionsAndKeys",
     "[Hourvex]\nFormat=hh.h\nFormat=hh.hh\n[intl]\nsTime=:\n[Hourvex]\nAutoSave=12min\nFormat=hh:mm\n",
     IDC_HHH, IDC_12MIN, IDC_ON, IDC_NO, "notepad.exe"},
    {"KeysWithoutEquals", "[Hourvex]\nFormat hh.hh\nInitialState\nEditor\nAutoSave=30min\n",
     IDC_HHMM, IDC_30MIN, IDC_ON, IDC_NO, "notepad.exe"},
    {"BinaryJunkAround", Junk(4096, 1) + "\n[Hourvex]\nFormat=hh.h\n" + Junk(4096, 2),
     IDC_HHH, IDC_NEVER, IDC_ON, IDC_NO, "notepad.exe"},
    {"OnlyBinaryJunk", Junk(65536, 3), IDC_HHMM, IDC_NEVER, IDC_ON, IDC_NO, "notepad.exe"},
    {"JunkInTheInternationalSettings",
     "[intl]\niDate=99999999999\niTime=-7\nsDate=" + MEGABYTE + "\nsTime=\xE2\x80\xA2\ns1159=\t\r\n"
     "s2359=\x01\x02\x03\x04\x05\x06\nsDecimal=\xFF\n[Hourvex]\nLogComment=\xC3\n",
     IDC_HHMM, IDC_NEVER, IDC_ON, IDC_YES, "notepad.exe"},
};

// Each case goes through both tests below, one that only reads the file and one that saves over
// it.
class BadSettings : public testing::TestWithParam<SettingsCase> {};

// The file is read as it is and left as it is: each key has its value, its fallback or its
// default, the session is logged, and nothing but the log is written.
TEST_P(BadSettings, AreReadWithTheirFallbacksAndLeftAsTheyAre) {
    const SettingsCase& c = GetParam();
    Tried(std::string("settings file: ") + c.name + " (" + std::to_string(c.bytes.size()) + " bytes)");
    Desk desk;
    desk.WriteSettings(c.bytes);
    // The log exists beforehand, because a missing one would bring up the question whether to
    // create it, and this test expects no message box.
    desk.WriteFile("WORK.LOG", "");
    Script script;
    // The checks run as a step of the script, while the program is up and its globals hold what it
    // read from this file. The hour that follows gives the session something to log.
    script.Then([&] {
        EXPECT_EQ(Choices.formatChoice, c.format);
        EXPECT_EQ(Choices.autosaveChoice, c.autosave);
        EXPECT_EQ(Choices.initialChoice, c.initial);
        EXPECT_EQ(Choices.promptChoice, c.prompt);
        EXPECT_EQ(Configured.editorName, c.editor);
    }).Advance(3600).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_TRUE(desk.Boxes().empty());
    // Compared byte for byte, so even a repaired line end or a dropped byte order mark would fail.
    EXPECT_EQ(desk.ReadSettings(), c.bytes);
    const std::string log = desk.ReadFile("WORK.LOG");
    // One newline means one session line. The date and time in it are not compared, since a case
    // with junk in [intl] may change how they look; only the empty comment field and the line end
    // are fixed. The failure text is cut to 200 bytes because a separator in these files can be a
    // megabyte long.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log.substr(0, 200);
    EXPECT_EQ(log.substr(log.size() - 3), "\t\r\n");
    EXPECT_EQ(Listing(desk), (std::set<std::string>{"win.ini", "WORK.LOG"}));
}

// A Save writes its keys into the file and keeps every other line of it, junk included, and
// the next start reads back what was saved.
TEST_P(BadSettings, SaveKeepsEveryOtherLineAndReadsBack) {
    const SettingsCase& c = GetParam();
    Tried(std::string("Options Save over the settings file: ") + c.name);
    Desk desk;
    desk.WriteSettings(c.bytes);
    Script save;
    // Each choice differs from its default, and no case in the table holds IDC_1HR or "vi -R". The
    // second run can therefore not pass by falling back to defaults or by reading values that were
    // there before the Save.
    save.Choose(IDM_OPTIONS).Click(IDC_HHH).Click(IDC_OFF).Click(IDC_1HR).Click(IDC_YES)
        .Type(IDC_EDITOR, "vi -R").Enter().Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "", save), 0);
    const std::string after = desk.ReadSettings();
    const std::vector<std::string> written = LinesOf(after);
    // A multiset keeps the count of equal lines, so losing one of two identical lines is noticed.
    // The order of the lines is not checked.
    const std::multiset<std::string> lines(written.begin(), written.end());
    const std::vector<std::string> before = LinesOf(c.bytes);
    for (const std::string& line : before) {
        // Only the text before a NUL decides whether a line belongs to a saved key, but the whole
        // line is what must survive. "Auto\0Save=3min" is cut to "Auto", matches no key and has to
        // be kept with its NUL, while "Format=hh.hh\0hh.h" starts with a key and may be rewritten.
        std::string text = line.substr(0, line.find('\0'));
        bool replaced = false;
        for (const char* key : {"Format", "AutoSave", "InitialState", "LogComment", "Editor", "DfltFilename"})
            replaced = replaced || text.rfind(key, 0) == 0;
        // The match is by the start of the line alone, in whatever section it stands. Repeated
        // keys and lines such as "Format hh.hh" without an equals sign are thus excused too.
        if (replaced) continue;
        // At least as often, not exactly as often, because the Save may add a line that equals one
        // already there.
        EXPECT_GE(lines.count(line), static_cast<std::size_t>(std::count(before.begin(), before.end(), line)))
            << "lost: " << line.substr(0, 80);
    }
    EXPECT_EQ(Listing(desk), (std::set<std::string>{"win.ini"}));

    // The second run uses the same desk, so it starts from the file that the first run wrote.
    Script check;
    check.Then([] {
        EXPECT_EQ(Choices.formatChoice, IDC_HHH);
        EXPECT_EQ(Choices.autosaveChoice, IDC_1HR);
        EXPECT_EQ(Choices.initialChoice, IDC_OFF);
        EXPECT_EQ(Choices.promptChoice, IDC_YES);
        EXPECT_STREQ(Configured.editorName, "vi -R");
    }).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "", check), 0);
    EXPECT_TRUE(desk.Boxes().empty());
}

// The last argument turns the case's name into the test's name. GoogleTest accepts only letters,
// digits and underscores there and wants each name once, so a new row needs a name of that kind
// that no other row has.
INSTANTIATE_TEST_SUITE_P(Files, BadSettings, testing::ValuesIn(SettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- incremental log files -------------------------------------------------------------------

enum class Leftover { Merged, Corrupted };

// The bytes are the whole leftover file. mergedLine is read only for Leftover::Merged; corrupted
// rows leave it empty because nothing of theirs may reach the log.
struct IncrementalCase {
    const char* name;
    std::string bytes;
    Leftover outcome;
    std::string mergedLine;   // the line a Yes appends
};

void PrintTo(const IncrementalCase& c, std::ostream* out) { *out << c.name; }

// Sized against a limit of 80: A76 with "\tb\t1" is 76 + 4 = 80 and just fits, while A78 with
// "\tb" has used up the 80 before the third token begins.
const std::string A76(76, 'a');
const std::string A78(78, 'a');

// Three tokens must be found within the first 80 characters, and what follows them is dropped from
// the merged line. The limit counts characters, not bytes: in ACharacterCutByTheEightiethCharacter
// 74 + 4 = 78 are followed by three characters of three bytes each, and two of them are kept, 84
// bytes in all. A NUL before the line end spoils the entry, one after it does not. Control
// characters, invalid UTF-8 or a third token without a digit make it corrupted as well.
const IncrementalCase IncrementalCases[] = {
    {"ExactlyEightyBytesWithItsLineEnd", A76.substr(0, 74) + "\tb\t1\r\n", Leftover::Merged,
     A76.substr(0, 74) + "\tb\t1\t\r\n"},
    {"EightyBytesWithoutALineEnd", A76 + "\tb\t1", Leftover::Merged, A76 + "\tb\t1\t\r\n"},
    {"TheLongestTokenThatLeavesRoomForTwoMore", A76 + "\tb\t1" + "\tignored\r\n", Leftover::Merged,
     A76 + "\tb\t1\t\r\n"},
    {"ATokenOf78BytesLeavesNoRoomForTheThird", A78 + "\tb\t1\r\n", Leftover::Corrupted, ""},
    {"ATokenOf79Bytes", std::string(79, 'a') + "\tb\t1\r\n", Leftover::Corrupted, ""},
    {"ATokenOf80Bytes", std::string(80, 'a') + "\tb\t1\r\n", Leftover::Corrupted, ""},
    {"ALongLineWithTheEntryFirst", "01/02/91\t09:30AM\t01:15" + std::string(4000, ' ') + "more\r\n",
     Leftover::Merged, "01/02/91\t09:30AM\t01:15\t\r\n"},
    {"OnlyBlanks", " \t \r\n\r\n \t", Leftover::Corrupted, ""},
    {"Empty", "", Leftover::Corrupted, ""},
    {"ANulByteInTheFirstToken", Bytes("01/02/91\0\t09:30AM\t01:15\r\n"), Leftover::Corrupted, ""},
    {"ANulByteWithinTheThirdField", Bytes("01/02/91\t09:30AM\t01:15\0junk\r\n"), Leftover::Corrupted, ""},
    {"ANulByteAfterTheLineEnd", Bytes("01/02/91\t09:30AM\t01:15\r\n\0junk"), Leftover::Merged,
     "01/02/91\t09:30AM\t01:15\t\r\n"},
    {"NoLineEnd", "01/02/91\t09:30AM\t01:15", Leftover::Merged, "01/02/91\t09:30AM\t01:15\t\r\n"},
    {"ControlAndInvalidBytesInTheTokens", "\x01\xFF\xFE\t\x80\x80\t\x1B[2J\r\n", Leftover::Corrupted, ""},
    {"AControlCharacterInTheFirstToken", "01/02/91\x01\t09:30AM\t01:15\r\n", Leftover::Corrupted, ""},
    {"InvalidUtf8InTheSecondToken", "01/02/91\t09:30\xFF\t01:15\r\n", Leftover::Corrupted, ""},
    {"NoDigitInTheThirdToken", "01/02/91\t09:30AM\tnone\r\n", Leftover::Corrupted, ""},
    {"ACharacterCutByTheEightiethCharacter", A76.substr(0, 74) + "\tb\t1\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\r\n",
     Leftover::Merged, A76.substr(0, 74) + "\tb\t1\xE2\x82\xAC\xE2\x82\xAC\t\r\n"},
    {"BinaryJunkWithoutBlanks", "\x01\x02\x7F\x80\x81\xC0\xFF\x1B\x7F\x05\x06\xAA\xBB", Leftover::Corrupted, ""},
};

class BadIncrementalLog : public testing::TestWithParam<IncrementalCase> {};

// A leftover is offered with its texts exactly as read (a Yes merges them), or told as
// corrupted; either way it is gone afterwards and the new session is logged after it.
TEST_P(BadIncrementalLog, IsOfferedOrToldAsCorruptedAndThenGone) {
    const IncrementalCase& c = GetParam();
    Tried(std::string("incremental log file: ") + c.name + " (" + std::to_string(c.bytes.size()) + " bytes)");
    Desk desk;
    desk.WriteSettings("[Hourvex]\nLogComment=Yes\n");
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", c.bytes);
    Script script;
    if (c.outcome == Leftover::Merged) script.Answer(IDYES).Enter();   // the comment dialog, left empty
    else script.Answer(IDOK);
    // The check stands before the clock moves, so it shows that the answer alone removed the
    // leftover. The 120 seconds then become the 00:02 of the new session's line.
    script.Then([&] { EXPECT_FALSE(desk.FileExists("WORK.ILF")); }).Advance(120).CloseFromFrame(scripted::MainWindow());
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    // ASSERT rather than EXPECT, as the lines below index the first box and would read past the
    // end if none had come up.
    ASSERT_EQ(desk.Boxes().size(), 1u);
    if (c.outcome == Leftover::Merged) {
        EXPECT_EQ(desk.Boxes()[0].caption, "Notice");
        // The order matters here: the merged entry comes first and the session of this run after
        // it, as in the order of the work.
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), c.mergedLine + START + "00:02\t\r\n");
    } else {
        // Only the first 44 bytes of the message are compared, so its later wording can change
        // without touching this test.
        EXPECT_EQ(desk.Boxes()[0].text.substr(0, 44), "A corrupted incremental log entry from a pre");
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:02\t\r\n");
    }
    EXPECT_EQ(Listing(desk), (std::set<std::string>{"win.ini", "WORK.LOG"}));
}

INSTANTIATE_TEST_SUITE_P(Files, BadIncrementalLog, testing::ValuesIn(IncrementalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Not a file at all: what a stray mkfifo or mkdir leaves under the incremental log file's name.
TEST(BadIncrementalLog, AFifoInItsPlaceIsToldAsCorruptedRatherThanWaitedOn) {
    // Tests written with TEST run under the plain suite name, apart from the table's cases, which
    // run as Files/BadIncrementalLog. They set up their own desks and take no parameter.
    Tried("incremental log file: a FIFO with no writer");
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    // Opening a FIFO to read normally blocks until some process opens it to write, and none does
    // here. A program that simply opened the name would hang, and so would this test.
    ASSERT_EQ(mkfifo(desk.PathOf("WORK.ILF").c_str(), 0600), 0);
    Script script;
    script.Answer(IDOK).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text.substr(0, 44), "A corrupted incremental log entry from a pre");
    // No time passes between start and close, hence 00:00. The session still gets its line.
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:00\t\r\n");
    EXPECT_EQ(Listing(desk), (std::set<std::string>{"WORK.LOG"}));
}

TEST(BadIncrementalLog, AFolderInItsPlaceIsToldAndTheSessionIsStillLogged) {
    Tried("incremental log file: a folder");
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    ASSERT_EQ(mkdir(desk.PathOf("WORK.ILF").c_str(), 0700), 0);
    Script script;
    // Each answer belongs to the box that the step before it brings up: the start tells of the
    // corrupted leftover, the stop after one minute fails to create the file, and the close fails
    // to delete it. The three boxes are checked below in that order.
    script.Answer(IDOK).Advance(60).Choose(IDM_STOP).Answer(IDOK).Choose(SC_CLOSE).Answer(IDOK);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    ASSERT_EQ(desk.Boxes().size(), 3u);
    EXPECT_EQ(desk.Boxes()[0].text.substr(0, 44), "A corrupted incremental log entry from a pre");
    EXPECT_EQ(desk.Boxes()[1].text, "Can't create Intermediate Lock File \"WORK.ILF\"");
    EXPECT_EQ(desk.Boxes()[2].text, "The session is logged, but Intermediate Lock File \"WORK.ILF\" can't be "
                                    "deleted. Don't merge it at the next start.");
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:01\t\r\n");
    // The folder is still there, which is what the last message tells the user, and the log holds
    // the session's line once.
    EXPECT_EQ(Listing(desk), (std::set<std::string>{"WORK.LOG", "WORK.ILF"}));
}

// ---- log names -------------------------------------------------------------------------------

struct NameCase {
    // One name as the user gives it, and the three forms in which the program must show it, derive
    // from it and pass it on.
    const char* name;
    std::string logName;
    std::string caption;       // the clock window's text
    std::string incremental;   // the incremental log file's name
    std::string editorArgument;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

// The incremental name swaps the suffix for .ILF, so " work.log " gives " work.ILF" and loses the
// blank at the end, while "-" has no suffix and gives "-.ILF". A leading dash gets "./" for the
// editor, which could otherwise take the name for an option. The longest names are 143 bytes: 139
// + 4, and 70 * 2 + 3. The literals are split before "bersicht" because b and e are hex digits and
// would be read into the escape.
const NameCase NameCases[] = {
    {"Blanks", "my work log.txt", "Hourvex -- my work log.txt", "my work log.ILF", "my work log.txt"},
    {"BlanksAtTheEnds", " work.log ", "Hourvex --  work.log ", " work.ILF", " work.log "},
    {"DoubleQuotes", "say \"hi\".log", "Hourvex -- say \"hi\".log", "say \"hi\".ILF", "say \"hi\".log"},
    {"SingleQuotesAndShellCharacters", "it's $(x) `y` ;|&.log", "Hourvex -- it's $(x) `y` ;|&.log",
     "it's $(x) `y` ;|&.ILF", "it's $(x) `y` ;|&.log"},
    {"Utf8", "Stunden-\xC3\x9C" "bersicht \xE6\x99\x82\xE9\x96\x93.\xC3\xA9t\xC3\xA9",
     "Hourvex -- Stunden-\xC3\x9C" "bersicht \xE6\x99\x82\xE9\x96\x93.\xC3\xA9t\xC3\xA9",
     "Stunden-\xC3\x9C" "bersicht \xE6\x99\x82\xE9\x96\x93.ILF",
     "Stunden-\xC3\x9C" "bersicht \xE6\x99\x82\xE9\x96\x93.\xC3\xA9t\xC3\xA9"},
    {"ControlCharacters", "a\tb\nc\x1B.log", "Hourvex -- a\tb\nc\x1B.log", "a\tb\nc\x1B.ILF", "a\tb\nc\x1B.log"},
    {"InvalidUtf8", "\xFF\xFE\xC3.l\x80g", "Hourvex -- \xFF\xFE\xC3.l\x80g", "\xFF\xFE\xC3.ILF", "\xFF\xFE\xC3.l\x80g"},
    {"ALeadingDash", "-n.log", "Hourvex -- -n.log", "-n.ILF", "./-n.log"},
    {"ADashAlone", "-", "Hourvex -- -", "-.ILF", "./-"},
    {"TheLongestName", std::string(139, 'n') + ".log", "Hourvex -- " + std::string(139, 'n') + ".log",
     std::string(139, 'n') + ".ILF", std::string(139, 'n') + ".log"},
    {"TheLongestNameInTwoByteCharacters", Repeated("\xC3\xA9", 70) + "a.b", "Hourvex -- " + Repeated("\xC3\xA9", 70) + "a.b",
     Repeated("\xC3\xA9", 70) + "a.ILF", Repeated("\xC3\xA9", 70) + "a.b"},
};

class OddLogName : public testing::TestWithParam<NameCase> {};

// The name is one file's name, whatever it holds: the log is created under it, its incremental
// log file is beside it, the editor gets it as one argument, and no other file appears.
TEST_P(OddLogName, IsOneFileFromStartToEnd) {
    const NameCase& c = GetParam();
    Tried("log name: " + c.logName + " (" + c.name + ")");
    Desk desk;
    // The program named true does nothing and ends at once, so only its recorded launch matters.
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\nEditor=true\n");
    desk.QueueAnswer(IDYES);   // create the missing log
    Script script;
    // The first tick after a start makes an autosave due, so one minute is enough for the
    // incremental file to exist although the interval is three. The second minute makes the
    // session's total 00:02 and brings no further autosave.
    script.Advance(60)
        .Then([&] {
            EXPECT_EQ(platform::GetWindowInfo(ClockWindow()).text, c.caption);
            EXPECT_EQ(desk.ReadFile(c.incremental), std::string(START) + "00:01\r\n");
        })
        .Choose(IDM_EDITLOG)
        .Advance(60)
        .Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, c.logName, script), 0);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text, "Log file \"" + c.logName + "\" is missing. Create it ?");
    EXPECT_EQ(desk.ReadFile(c.logName), std::string(START) + "00:02\t\r\n");
    ASSERT_EQ(desk.Launches().size(), 1u);
    // The whole argument list is compared, so a name with blanks, quotes or $(x) that had been
    // split or expanded would show as extra or changed words.
    EXPECT_EQ(desk.Launches()[0].argv, (std::vector<std::string>{"true", c.editorArgument}));
    // The incremental file seen during the run must be gone again after the close.
    EXPECT_EQ(Listing(desk), (std::set<std::string>{"win.ini", c.logName}));
}

INSTANTIATE_TEST_SUITE_P(Names, OddLogName, testing::ValuesIn(NameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The incremental log file's temporary is its name and '~': a log of that name would be
// overwritten by the first autosave and deleted at the close.
TEST(OddLogName, TheNameOfTheIncrementalLogFilesTemporaryIsRefused) {
    // Both spellings are tried because the suffix has to be recognized whatever its letter case.
    for (const char* name : {"WORK.ILF~", "work.ilf~"}) {
        Tried(std::string("log name: ") + name);
        Desk desk;
        desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
        desk.WriteFile(name, "hours of work\r\n");
        desk.QueueAnswer(IDOK);
        // The script has no steps: the run must end by itself once the box is answered.
        Script script;
        EXPECT_EQ(RunHourvex(desk, name, script), 0);
        EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"The log file name \"" + std::string(name) +
                                                            "\" has the same suffix as Hourvex's Incremental "
                                                            "Log Files. Please choose another name."});
        // The old contents are the point of the test, since a refusal that came after the file was
        // opened for writing could already have emptied it.
        EXPECT_EQ(desk.ReadFile(name), "hours of work\r\n");
        EXPECT_EQ(Listing(desk), (std::set<std::string>{"win.ini", name}));
    }
}

TEST(OddLogName, AFolderIsNoLogAndIsToldAtTheStart) {
    Tried("log name: a folder");
    Desk desk;
    ASSERT_EQ(mkdir(desk.PathOf("logs").c_str(), 0700), 0);
    desk.QueueAnswer(IDOK);
    // The slash at the end is how a shell completes a folder's name, and the message repeats it as
    // given.
    EXPECT_EQ(RunHourvex(desk, "logs/", Script()), 0);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"Log file \"logs/\" is not writeable!"});
    EXPECT_EQ(Listing(desk), (std::set<std::string>{"logs"}));
}

// ---- command lines ---------------------------------------------------------------------------

struct CommandLineCase {
    const char* name;
    std::string commandLine;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

// The first two rows are 144 bytes, one more than the longest name accepted above: 140 + 4, and 70
// * 2 + 4. The second has only 74 characters, so it shows that the limit counts bytes. ManyWords
// is 40 * 5 = 200 bytes, long only when its words are taken together as one name.
const CommandLineCase TooLongCases[] = {
    {"OneByteTooMany", std::string(140, 'n') + ".log"},
    {"TwoByteCharactersOverTheBytes", Repeated("\xC3\xA9", 70) + ".log"},
    {"ManyWords", Repeated("word ", 40)},
    {"AMegabyte", MEGABYTE},
};

class TooLongCommandLine : public testing::TestWithParam<CommandLineCase> {};

// Refused whole, rather than cut into the name of some other file.
TEST_P(TooLongCommandLine, IsRefusedAndTouchesNothing) {
    const CommandLineCase& c = GetParam();
    Tried("command line: " + std::string(c.name) + " (" + std::to_string(c.commandLine.size()) + " bytes)");
    Desk desk;
    desk.QueueAnswer(IDOK);
    // This refusal returns 1, unlike the refused names above, where the run returns 0.
    EXPECT_EQ(RunHourvex(desk, c.commandLine, Script()), 1);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"The log file name is too long."});
    EXPECT_EQ(desk.Boxes()[0].style, MB_ICONEXCLAMATION);
    // Not even a settings file may appear, as the desk was empty before the run.
    EXPECT_TRUE(Listing(desk).empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, TooLongCommandLine, testing::ValuesIn(TooLongCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- editor settings -------------------------------------------------------------------------

struct EditorCase {
    const char* name;
    std::string words;                       // after the recording program's path
    std::vector<std::string> arguments;      // what the program must receive, the log name last
};

void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.name; }

// Blanks separate words and double quotes hold a word together, with an unclosed one reaching to
// the end of the setting. Single quotes, backslashes, $, * and the rest are ordinary characters,
// so 'two words' arrives as two arguments with a quote on each. The setting is cut at 143 bytes,
// and the longest row takes 59 of them, which leaves 84 for the path of the recording program.
const EditorCase EditorCases[] = {
    {"ASemicolonAndRm", " pwned; rm -rf victim", {"pwned;", "rm", "-rf", "victim", "WORK.LOG"}},
    {"SubstitutionsPipesAndRedirections", " $(touch made) `touch made` && touch made | tee made > made",
     {"$(touch", "made)", "`touch", "made`", "&&", "touch", "made", "|", "tee", "made", ">", "made", "WORK.LOG"}},
    {"GlobsVariablesAndQuotes", " * ~ $HOME 'two words' \"one word\" a\\ b",
     {"*", "~", "$HOME", "'two", "words'", "one word", "a\\", "b", "WORK.LOG"}},
    {"AnUnclosedQuote", " \"never closed; rm -rf victim", {"never closed; rm -rf victim", "WORK.LOG"}},
};

class ShellLikeEditor : public testing::TestWithParam<EditorCase> {};

// The editor setting is words for one program, never a command for a shell: the program gets
// each word as it stands, and nothing else runs.
TEST_P(ShellLikeEditor, StartsOnlyTheNamedProgramWithTheWordsAsTheyStand) {
    const EditorCase& c = GetParam();
    Desk desk;
    // The named program writes down what it got, then renames its notes into place, so a
    // whole record means it has finished.
    desk.WriteFile("record", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                             "mv \"$0.tmp\" \"$0.args\"\n");
    ASSERT_EQ(chmod(desk.PathOf("record").c_str(), 0755), 0);
    // Bait for the rows that name rm -rf victim: if a shell in this folder ever got the setting,
    // the folder and the file in it would be gone.
    ASSERT_EQ(mkdir(desk.PathOf("victim").c_str(), 0755), 0);
    desk.WriteFile("victim/precious", "keep");
    desk.WriteFile("WORK.LOG", "");
    const std::string editor = desk.PathOf("record") + c.words;
    Tried("editor setting: " + editor);
    desk.WriteSettings("[Hourvex]\nEditor=" + editor + "\n");
    Script script;
    script.Choose(IDM_EDITLOG).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_TRUE(desk.Boxes().empty());

    // The program runs on its own; its record tells when it is done.
    for (int i = 0; i < 1000 && !desk.FileExists("record.args"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // By now the record is in place or 1000 waits of 10 milliseconds, about ten seconds, have
    // passed. In the second case the comparison below fails, so an editor that did not start
    // cannot hang the test.
    std::string expected;
    for (const std::string& argument : c.arguments) expected += argument + "\n";
    EXPECT_EQ(desk.ReadFile("record.args"), expected);
    EXPECT_EQ(desk.ReadFile("victim/precious"), "keep");
    // A file named made would mean that one of the touch or tee words had been run, and a leftover
    // record.tmp that the record was not finished.
    EXPECT_EQ(Listing(desk), (std::set<std::string>{"win.ini", "WORK.LOG", "record", "record.args", "victim",
                                                     "victim/precious"}));
}

INSTANTIATE_TEST_SUITE_P(Settings, ShellLikeEditor, testing::ValuesIn(EditorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
