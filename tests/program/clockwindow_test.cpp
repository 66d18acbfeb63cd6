// clockwindow_test.cpp — whole runs of Hourvex under the scripted presentation: start-up, the
// log set-up and crash recovery, the clock and log commands, closing and the end of the desktop
// session.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

#include "dialogs/dialogs.h"
#include "logfiles/logfiles.h"
#include "platform/presentation.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "tests/program/fixture.h"
#include "timing/timing.h"

namespace {

using scripted::Desk;
using scripted::Script;

// The desk's clock starts at 2026-03-05 14:07:00, so a session started then reads:
constexpr const char* START = "03/05/26\t02:07PM\t";

// The menu is read anew on each call and returned by value, so a test that holds the vector holds
// a snapshot: a later command that moves a check mark or greys an item does not show in it. Call
// it again after such a step.
std::vector<platform::MenuItemInfo> ClockMenu() {
    return platform::GetMenuItems(platform::SystemMenuOf(ClockWindow()));
}

// The result points into the vector passed in and lives no longer than that vector. Writing
// FindItem(ClockMenu(), id)->checked is sound because the temporary menu lasts to the end of the
// full expression; keeping the pointer beyond it would leave it dangling. An id that is not in the
// menu gives nullptr, so tests that doubt its presence assert on the pointer first.
const platform::MenuItemInfo* FindItem(const std::vector<platform::MenuItemInfo>& items, UINT id) {
    for (const auto& item : items)
        if (!item.separator && item.id == id) return &item;
    return nullptr;
}

// Reads the dialog that is open at the moment of the call, so it belongs in a Then step between
// the command that opens the dialog and the key that ends it. An absent control gives "<no
// control>" and not an empty string, because an empty comment field is itself an expected value
// and the two must not compare equal.
std::string ControlText(int id) {
    for (const auto& control : platform::GetDialogControls(platform::ActiveDialog()))
        if (control.id == id) return control.text;
    return "<no control>";
}

std::string WindowText(HWND window) { return platform::GetWindowInfo(window).text; }

// A marker may hold a blank, so the dialog's three values must not be told apart by blanks.
TEST(WholeSession, TheCommentDialogShowsAMarkerWithABlankWhole) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteSettings("[intl]\ns2359=\" PM\"\n");
    Script script;
    // 4500 s are 75 minutes, hence the interval 01:15 in the dialog and in the log. With the
    // marker " PM" the time text is "02:07 PM", so the blank sits inside one value and only the
    // tabs part the fields.
    script.Advance(4500)
        .Choose(IDM_LOGCLOSE)
        .Then([] {
            EXPECT_EQ(ControlText(IDC_DATE), "03/05/26");
            EXPECT_EQ(ControlText(IDC_TIME), "02:07 PM");
            EXPECT_EQ(ControlText(IDC_INTERVAL), "01:15");
        })
        .Enter();
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "03/05/26\t02:07 PM\t01:15\t\r\n");
}

// The expected text is written out with its tabs and its CR LF, so a changed separator or line end
// fails here. The log starts with a line of its own to show that the new one is appended and the
// old one left alone.
TEST(WholeSession, LogCommentAndCloseAppendsTheLineByteForByte) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "earlier line\r\n");
    Script script;
    // 3600 + 150 s are 1:02:30. The log expects "01:02", so the interval is cut down to whole
    // minutes and not rounded.
    script.Advance(3600 + 150)
        .Then([] { EXPECT_EQ(WindowText(ClockWindow()), "Hourvex -- WORK.LOG"); })
        .Choose(IDM_LOGCLOSE)
        .Then([] {
            EXPECT_EQ(ControlText(IDC_DATE), "03/05/26");
            EXPECT_EQ(ControlText(IDC_TIME), "02:07PM");
            EXPECT_EQ(ControlText(IDC_INTERVAL), "01:02");
            EXPECT_EQ(ControlText(IDC_COMMENT), "");
        })
        .Type(IDC_COMMENT, "Quarterly report")
        .Enter();
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string("earlier line\r\n") + START + "01:02\tQuarterly report\r\n");
    // No incremental log may be left after a normal close, since the next start would take it for
    // a session that ended abruptly.
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
    EXPECT_TRUE(desk.Boxes().empty());
}

// Escape drops only the comment: the line is still expected, with its fourth field empty. The
// first session runs 600 s from 14:07, so the second begins at 14:17 and its elapsed time counts
// from zero, reading 120 after the next two minutes.
TEST(WholeSession, CancelledCommentStillLogsTheLineAndRestartBeginsANewSession) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(600).Choose(IDM_LOGRESTART).Type(IDC_COMMENT, "dropped").Escape()
        .Advance(120)
        .Then([] { EXPECT_EQ(Clock.elapsed, 120); })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:10\t\r\n" + "03/05/26\t02:17PM\t00:02\t\r\n");
}

TEST(WholeSession, RestartBeginsTheNewSessionWhenTheCommandWasChosenAndShowsRedMeanwhile) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    // Fetches the framebuffer on each call, so the colour is that of the face at that step. The
    // steps below capture this lambda by reference, which holds because the script is run before
    // the test body ends.
    auto colon = [] { return platform::GetFramebuffer(ClockWindow())->At(16, 13); };
    Script script;
    // The new session starts at 14:17, when the command is chosen. The 90 s spent in the dialog
    // and the 60 s after it make 150 s, logged as 00:02. Were the session started only at Enter,
    // the line would read 02:18PM and 00:01.
    script.Advance(600)
        .Choose(IDM_LOGRESTART)
        .Then([&] { EXPECT_EQ(colon(), 0xFF0000u) << "stopped while the comment is asked"; })
        .Advance(90)   // the dialog's time belongs to the new session
        .Enter()
        .Then([&] { EXPECT_EQ(colon(), 0x00FF00u); })
        .Advance(60)
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:10\t\r\n" + "03/05/26\t02:17PM\t00:02\t\r\n");
}

TEST(WholeSession, CommentInAnyScriptKeeps79Characters) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    // Eighty letters are typed and 79 are expected, both in the control and in the log. Cyrillic
    // letters take more than one byte each in UTF-8, so a limit counted in bytes would stop at
    // another place than one counted in characters.
    script.Advance(60)
        .Choose(IDM_LOGCLOSE)
        .Type(IDC_COMMENT, Cyrillic(80))
        .Then([] { EXPECT_EQ(ControlText(IDC_COMMENT), Cyrillic(79)) << "what is seen is what is logged"; })
        .Enter();
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:01\t" + Cyrillic(79) + "\r\n");
}

// A name longer than a file name can be is never cut into the name of another file.
TEST(StartUp, ADefaultLogFileBeyond143BytesIsToldAndTheSessionRunsWithoutALog) {
    Desk desk;
    // The configured name is this one plus an "x", one byte longer, so cutting it to the length
    // used here would yield exactly this name. That file exists on the desk, so a cut name would
    // open it without a question and the closing line would land in it.
    const std::string name = std::string(LOG_NAME_SIZE - 1, 'n');
    desk.WriteSettings("[Hourvex]\nDfltFilename=" + name + "x\n");
    desk.WriteFile(name, "");   // the file its cut would name
    Script script;
    script.Answer(IDOK)
        .Then([] {
            EXPECT_EQ(WindowText(ClockWindow()), "Hourvex");
            EXPECT_TRUE(FindItem(ClockMenu(), IDM_LOGCLOSE)->grayed);
        })
        .Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "", script), 0);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text, "The log file name is too long.");
    EXPECT_EQ(desk.Boxes()[0].style, MB_ICONEXCLAMATION);
    // Still empty: the closing line of the session did not go to the file with the shorter name.
    EXPECT_EQ(desk.ReadFile(name), "");
}

TEST(StartUp, WithoutALogAsksNothingAndGreysTheLogCommands) {
    Desk desk;
    Script script;
    // A failed ASSERT inside a step leaves only that lambda; the rest of the script still runs, so
    // the program is closed and the test ends in the usual way. The null check must come before
    // the item is used in the next line.
    script.Then([] {
        EXPECT_EQ(WindowText(ClockWindow()), "Hourvex");
        const auto items = ClockMenu();
        for (UINT id : {IDM_EDITLOG, IDM_LOGCLOSE, IDM_LOGRESTART}) {
            ASSERT_NE(FindItem(items, id), nullptr) << id;
            EXPECT_TRUE(FindItem(items, id)->grayed) << id;
        }
        EXPECT_TRUE(FindItem(items, IDM_START)->checked);
        EXPECT_FALSE(FindItem(items, IDM_STOP)->checked);
        EXPECT_FALSE(FindItem(items, IDM_OPTIONS)->grayed);
        // A greyed command has to be refused when it is chosen as well as look grey, so the false
        // result is part of what is tested. If it went through, a comment dialog would open that
        // this script does not answer.
        EXPECT_FALSE(platform::ChooseMenuCommand(ClockWindow(), IDM_LOGCLOSE));
    }).Choose(IDM_RESTART).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "", script), 0);
    EXPECT_TRUE(desk.Boxes().empty());
}

TEST(StartUp, TheCommandMenuHasNoDoubledSeparators) {
    Desk desk;
    Script script;
    script.Then([] {
        const auto items = ClockMenu();
        // An empty menu would let the loop below pass without comparing anything, and items.back()
        // further down needs at least one item.
        ASSERT_FALSE(items.empty());
        // Starts at 1 because each item is compared with the one before it; at 0 the index i - 1
        // would wrap round.
        for (std::size_t i = 1; i < items.size(); ++i)
            EXPECT_FALSE(items[i].separator && items[i - 1].separator) << "at position " << i;
        for (UINT gone : {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE, SC_SIZE})
            EXPECT_EQ(FindItem(items, static_cast<UINT>(gone)), nullptr);
        ASSERT_NE(FindItem(items, static_cast<UINT>(SC_CLOSE)), nullptr);
        EXPECT_EQ(FindItem(items, static_cast<UINT>(SC_CLOSE))->text, "&Close without logging comment\tAlt+F4");
        EXPECT_EQ(items.back().text, "&Help");
    }).Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(StartUp, InitialStateOffShowsStoppedAndTheFaceRed) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nInitialState=off\n");
    Script script;
    // Ten minutes pass and the elapsed time stays 0, which tells a clock that was never started
    // from one that was started and then painted red.
    script.Advance(600).Then([] {
        EXPECT_TRUE(FindItem(ClockMenu(), IDM_STOP)->checked);
        EXPECT_EQ(Clock.elapsed, 0);
        const platform::Framebuffer* face = platform::GetFramebuffer(ClockWindow());
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->width, 32);
        // The corner lies outside the digits, so red there means that the ground of the face is
        // red and not only its figures.
        EXPECT_EQ(face->At(0, 0), 0xFF0000u);
    }).Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

// A tick repaints only the boxes of the digits that moved, and each repaint of the face tells
// the presentation which pixels changed, so that only those go to the screen.
struct RepaintCase {
    // Becomes part of the test's name through the generator at the end of the suite below, so it
    // has to be unique there and made of letters and digits without blanks.
    const char* name;
    // Adds the steps that lead up to the paint under test. The last of them must be the one that
    // causes it, because the checks read only the last paint.
    std::function<void(Script&)> before;
    RECT painted;   // the 32 x 32 face has one-pixel cells
    // Encloses the pixels whose colour differs after the paint, so it may be smaller than the
    // painted box. All zeros stand for no difference at all. Right and bottom lie just outside the
    // area, as usual for a RECT: the whole face is 0, 0, 32, 32.
    RECT changed;
};

// The tests compare rectangles as text, which needs no equality operator for RECT and makes a
// failed check print all four edges.
std::string Describe(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RepaintCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RepaintCase& c, std::ostream* os) { *os << c.name; }

class Repaint : public testing::TestWithParam<RepaintCase> {};

TEST_P(Repaint, PaintsAndTellsOnlyWhatChanged) {
    Desk desk;
    // The boxes in the table below hold for this format only; another one would place the digits
    // elsewhere on the face.
    desk.WriteSettings("[Hourvex]\nFormat=hh:mm\n");
    Script script;
    GetParam().before(script);
    // Added after the case's own steps, so it sees the state they left. The rectangles of the last
    // paint are read first, before the face is painted once more at the end of the step.
    script.Then([&desk] {
        EXPECT_EQ(Describe(desk.LastPaintFilled(ClockWindow())), Describe(GetParam().painted));
        EXPECT_EQ(Describe(desk.LastPaintChanged(ClockWindow())), Describe(GetParam().changed));
        // What a paint of the whole face shows.
        const platform::Framebuffer after = *platform::GetFramebuffer(ClockWindow());
        // The second picture is painted from nothing at the same size and compared with the copy
        // taken above. A box chosen too small in a partial repaint would leave old pixels behind,
        // and the two pictures would differ.
        platform::Framebuffer whole;
        ASSERT_TRUE(platform::PaintAtSize(ClockWindow(), after.width, after.height, &whole));
        // Compared inside EXPECT_TRUE, so a failure does not print two whole pixel arrays.
        EXPECT_TRUE(whole.pixels == after.pixels);
    }).Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

constexpr RECT WHOLE_FACE{0, 0, 32, 32};

// The first case gives the box of the units digit: columns 24 to 28 and rows 11 to 20. At the
// first hour 0:59 turns into 1:00, three digits move, and the painted box reaches from column 10
// to column 28. The changed area ends one column sooner, since the last column of the units digit
// looks alike in 9 and 0. Splitting that time into 3540 and 60 s puts the tick under test in a
// step of its own.
INSTANTIATE_TEST_SUITE_P(
    Faces, Repaint,
    testing::Values(
        RepaintCase{"TheFirstMinuteChangesTheUnitsDigit", [](Script& s) { s.Advance(60); }, {24, 11, 29, 21},
                    {24, 11, 29, 21}},
        // 0:09 to 0:10: the tens digit gains its stem, the units digit loses its middle bar.
        RepaintCase{"TheTenthMinuteChangesBothMinuteDigits", [](Script& s) { s.Advance(600); }, {18, 11, 29, 21},
                    {18, 11, 28, 21}},
        RepaintCase{"TheFirstHourChangesThreeDigits", [](Script& s) { s.Advance(3540).Advance(60); },
                    {10, 11, 29, 21}, {10, 11, 28, 21}},
        // 9:59 to 10:00: the tens digit, a one, is only its stem.
        RepaintCase{"TheTenthHourBringsTheTensDigitAndRepaintsTheWholeFace",
                    [](Script& s) { s.Advance(35940).Advance(60); }, WHOLE_FACE, {7, 11, 28, 21}},
        RepaintCase{"StopTurnsTheWholeFaceRed", [](Script& s) { s.Advance(60).Choose(IDM_STOP); }, WHOLE_FACE,
                    WHOLE_FACE},
        RepaintCase{"AnUncoveredFaceRepaintsNothingNew",
                    [](Script& s) {
                        // The presentation asks for the face again although the clock has not
                        // moved. The whole face is filled, yet the pixels come out the same, so
                        // the changed area is expected to be empty.
                        s.Advance(60).Then([] { platform::InvalidateFromPresentation(ClockWindow()); });
                    },
                    WHOLE_FACE, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<RepaintCase>& info) { return std::string(info.param.name); });

// A tray icon's face lays out its columns for the hours' tens as it paints; a size given to it,
// as a paint aside at another size gives one and takes it back, lays them out anew. The tick
// after that still shows what a paint of the whole face shows.
TEST(RepaintAfterAPaintAside, ATickShowsWhatAWholePaintShows) {
    Desk desk;
    // The size is set before the run so that the clock window starts with it; the check on the
    // width of 22 further down makes sure that it took effect.
    desk.SetIconSize(22);
    desk.WriteSettings("[Hourvex]\nFormat=hh:mm\n");
    Script script;
    // Ten hours are needed because only then does the hours' tens digit appear, and with it the
    // column layout at issue. The paint aside at 16 x 16 comes between this and the tick to 10:01,
    // which is then compared with a whole paint.
    script.Advance(10 * 3600)
        .Then([] {
            platform::Framebuffer aside;
            ASSERT_TRUE(platform::PaintAtSize(ClockWindow(), 16, 16, &aside));
        })
        .Advance(60)
        .Then([] {
            const platform::Framebuffer after = *platform::GetFramebuffer(ClockWindow());
            ASSERT_EQ(after.width, 22);
            platform::Framebuffer whole;
            ASSERT_TRUE(platform::PaintAtSize(ClockWindow(), after.width, after.height, &whole));
            EXPECT_TRUE(whole.pixels == after.pixels);
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

struct MissingLogCase {
    const char* name;
    int answer;
    // Whether the file is there after the run.
    bool created;
    // Whether the program goes on to show the clock after the answer. If not, it ends from the
    // question itself and the script stays empty.
    bool runs;
};

class MissingLog : public testing::TestWithParam<MissingLogCase> {};

TEST_P(MissingLog, IsCreatedOrLeftOutOrEndsTheProgram) {
    const MissingLogCase& c = GetParam();
    Desk desk;
    // The question comes up during start-up, before the script's first step, so its answer is
    // queued ahead of the run.
    desk.QueueAnswer(c.answer);
    // Set by a step of the script, so it tells a run that reached the clock from one that ended at
    // the question. The exit code cannot tell them apart, being 0 in both.
    bool ran = false;
    Script script;
    if (c.runs) script.Then([&] { ran = true; }).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "NEW.LOG", script), 0);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text, "Log file \"NEW.LOG\" is missing. Create it ?");
    EXPECT_EQ(desk.Boxes()[0].caption, "Error");
    EXPECT_EQ(desk.Boxes()[0].style, MB_ICONEXCLAMATION | MB_YESNOCANCEL);
    EXPECT_EQ(desk.FileExists("NEW.LOG"), c.created);
    EXPECT_EQ(ran, c.runs);
    if (c.created) {
        // The session is closed in the second it began, which still gives a line, with the
        // interval 00:00.
        EXPECT_EQ(desk.ReadFile("NEW.LOG"), std::string(START) + "00:00\t\r\n");
    }
}

// A plain TEST that only shares the name of the parameterised suite. GoogleTest registers that one
// with its prefix, as Answers/MissingLog, so the two do not clash.
TEST(MissingLog, ALogMadeWhileTheQuestionIsOpenKeepsItsLines) {
    Desk desk;
    Script script;
    // This step runs while the question is on the screen: the file was missing when the program
    // looked and exists when Yes is answered. Creating it must therefore not empty a file that has
    // appeared meanwhile, and the new session's line has to follow the one already there.
    script.Then([&] { desk.WriteFile("WORK.LOG", "another Hourvex's line\r\n"); })
        .Answer(IDYES)
        .Advance(120)
        .Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string("another Hourvex's line\r\n") + START + "00:02\t\r\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, MissingLog,
                         testing::Values(MissingLogCase{"Yes", IDYES, true, true},
                                         MissingLogCase{"No", IDNO, false, true},
                                         MissingLogCase{"Cancel", IDCANCEL, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, ReadOnlyLogIsRefused) {
    Desk desk;
    desk.WriteFile("RO.LOG", "kept\r\n");
    // Mode 0444 takes write permission from the owner too, so the log can be read but not opened
    // for appending.
    ASSERT_EQ(chmod(desk.PathOf("RO.LOG").c_str(), 0444), 0);
    desk.QueueAnswer(IDOK);
    // An empty script is enough, because the program is expected to end after the box without
    // reaching the clock.
    EXPECT_EQ(RunHourvex(desk, "RO.LOG", Script()), 0);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"Log file \"RO.LOG\" is not writeable!"});
    EXPECT_EQ(desk.ReadFile("RO.LOG"), "kept\r\n");
}

TEST(StartUp, LogNameWithTheIncrementalSuffixIsRefused) {
    Desk desk;
    desk.QueueAnswer(IDOK);
    // The suffix is in lower case here, while the incremental log of WORK.LOG is WORK.ILF, so the
    // comparison must not depend on case. Only one box is expected: the name is refused before the
    // program asks whether to create the missing file.
    EXPECT_EQ(RunHourvex(desk, "JOB.ilf", Script()), 0);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{
                                   "The log file name \"JOB.ilf\" has the same suffix as Hourvex's "
                                   "Incremental Log Files. Please choose another name."});
    EXPECT_FALSE(desk.FileExists("JOB.ilf"));
}

TEST(StartUp, CommandLineNameBecomesTheDefaultForTheOptionsDialog) {
    Desk desk;
    desk.WriteFile("JOB.LOG", "");
    Script script;
    script.Then([] {
        // Configured is state of the running program, so it is read from within a step and not
        // after the run.
        EXPECT_STREQ(Configured.defaultLogName, "JOB.LOG");
        EXPECT_EQ(WindowText(ClockWindow()), "Hourvex -- JOB.LOG");
    }).Choose(SC_CLOSE);
    RunHourvex(desk, "JOB.LOG", script);
}

TEST(StartUp, DefaultLogNameIsUsedWithoutACommandLine) {
    Desk desk;
    // The folder and the file name both hold a blank, so the setting has to be taken whole up to
    // the line end. The title shows only the last part of the path.
    ASSERT_EQ(mkdir(desk.PathOf("sub dir").c_str(), 0755), 0);
    desk.WriteFile("sub dir/My Work.log", "");
    desk.WriteSettings("[Hourvex]\nDfltFilename=" + desk.PathOf("sub dir/My Work.log") + "\n");
    Script script;
    script.Then([] { EXPECT_EQ(WindowText(ClockWindow()), "Hourvex -- My Work.log"); }).Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
    EXPECT_EQ(desk.ReadFile("sub dir/My Work.log"), std::string(START) + "00:00\t\r\n");
}

// ---- recovery of a session that ended abruptly ----------------------------------------------

constexpr const char* LEFTOVER = "01/02/91\t09:30AM\t01:15\r\n";
// Date, time and interval in this text are the three fields of LEFTOVER; the two constants have to
// be changed together.
constexpr const char* MERGE_QUESTION =
    "An incremental log entry from a session starting on 01/02/91 at 09:30AM was found. The session "
    "apparently ended abruptly before the log entry could be saved. It shows 01:15 hours. Merge with "
    "current log file ?";

TEST(Recovery, YesMergesTheLeftoverEntry) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", LEFTOVER);
    desk.QueueAnswer(IDYES);
    Script script;
    // The first step already finds the entry gone, so merging and deleting are over before the
    // clock takes commands.
    script.Then([&] { EXPECT_FALSE(desk.FileExists("WORK.ILF")); }).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text, MERGE_QUESTION);
    EXPECT_EQ(desk.Boxes()[0].caption, "Notice");
    EXPECT_EQ(desk.Boxes()[0].style, MB_ICONEXCLAMATION | MB_YESNOCANCEL);
    // The entry holds three fields and a log line four, so the merged line gains a tab before its
    // line end for the empty comment. It stands before the line of the session that merged it,
    // which keeps the log in order of time.
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string("01/02/91\t09:30AM\t01:15\t\r\n") + START + "00:00\t\r\n");
}

TEST(Recovery, YesWithThePromptOnAsksForAComment) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nLogComment=Yes\n");
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", LEFTOVER);
    desk.QueueAnswer(IDYES);
    Script script;
    // The dialog open at the first step belongs to the recovered entry and not to the new session,
    // as its interval of 01:15 shows.
    script.Then([] { EXPECT_EQ(ControlText(IDC_INTERVAL), "01:15"); })
        .Type(IDC_COMMENT, "the crash")
        .Enter()
        .Choose(IDM_RESTART)
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    const std::string log = desk.ReadFile("WORK.LOG");
    // Takes the first line with its CR LF and leaves out the lines of the sessions that follow.
    // Were there no line end, npos + 2 would wrap to 1 and the one character left would fail the
    // comparison.
    EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), "01/02/91\t09:30AM\t01:15\tthe crash\r\n");
}

TEST(Recovery, NoDropsTheEntry) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", LEFTOVER);
    desk.QueueAnswer(IDNO);
    Script script;
    script.Then([&] { EXPECT_FALSE(desk.FileExists("WORK.ILF")); }).Choose(IDM_RESTART).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG").find("01/02/91"), std::string::npos);
}

// Cancel has to leave both files as they were: the entry so that the next start can ask again, and
// the log without even a 00:00 line for the run that was called off.
TEST(Recovery, CancelEndsTheProgramAndKeepsTheEntryForTheNextStart) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", LEFTOVER);
    desk.QueueAnswer(IDCANCEL);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", Script()), 0);
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), LEFTOVER);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "");
}

// The entry counts as logged only if date, start time and interval all equal the first three
// fields of the log's last line; the comment is not compared. The row with 01:150 shows that a
// field must match up to its end, since 01:15 is the beginning of it. A match on an earlier line
// does not count.
TEST(Recovery, AnEntryThatIsTheLogsLastLineIsDeletedWithoutAQuestion) {
    struct Row {
        const char* name;
        std::string log;
        bool asked;
    } rows[] = {
        {"the last line, as a kill after the append leaves it", "older\r\n01/02/91\t09:30AM\t01:15\tnotes\r\n", false},
        {"the last line without its line end", "01/02/91\t09:30AM\t01:15\t", false},
        {"the same start, more time", "01/02/91\t09:30AM\t01:16\t\r\n", true},
        {"an earlier line only", "01/02/91\t09:30AM\t01:15\t\r\nlater\r\n", true},
        {"a field that only begins alike", "01/02/91\t09:30AM\t01:150\t\r\n", true},
        {"an empty log", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a desk of its own, so files, boxes and answers of one row cannot reach the
        // next.
        Desk desk;
        desk.WriteFile("WORK.LOG", row.log);
        desk.WriteFile("WORK.ILF", LEFTOVER);
        // Queued only where a question is expected, so that no answer is left over in the other
        // rows.
        if (row.asked) desk.QueueAnswer(IDNO);
        Script script;
        script.Then([&] { EXPECT_FALSE(desk.FileExists("WORK.ILF")); }).Choose(IDM_RESTART).Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        EXPECT_EQ(desk.Boxes().size(), row.asked ? 1u : 0u);
        // Compares only as many characters as the log had at first: these must be unchanged,
        // whatever the later sessions append after them.
        EXPECT_EQ(desk.ReadFile("WORK.LOG").substr(0, row.log.size()), row.log);
    }
}

TEST(Recovery, AMergedEntryThatCannotBeDeletedIsTold) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", LEFTOVER);
    // The fault hits the deletion alone, so the merge itself succeeds and only the tidying up
    // fails. Two boxes follow, the question and then the warning, and the answers are queued in
    // that order.
    platform::InjectFileFault("WORK.ILF", platform::FileOperation::Delete, EROFS);
    desk.QueueAnswer(IDYES);
    desk.QueueAnswer(IDOK);
    Script script;
    // Lifted once start-up is over, so that the closing of this session meets no fault when it
    // deals with the same file.
    script.Then([] { platform::ClearFileFaults(); }).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    ASSERT_EQ(desk.BoxTexts().size(), 2u);
    EXPECT_EQ(desk.BoxTexts()[1],
              "The session is logged, but Intermediate Lock File \"WORK.ILF\" can't be deleted. Don't merge it at "
              "the next start.");
}

// A crash between the closing line and the deletion of the incremental log file (stood in
// for by a deletion that fails) leaves an entry that the next start knows is logged.
TEST(Recovery, AnEntryLeftByACloseIsNeverOfferedAgain) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile("WORK.LOG", "");
    Script first;
    // With a tick each minute and a save every three, the last autosave falls at 240 s and holds
    // 00:04. The file is expected to read 00:05 after the close at 330 s, so closing brings the
    // entry up to the text of the closing line. That equality is what lets the next start
    // recognise it.
    first.Advance(330)
        .Then([] { platform::InjectFileFault("WORK.ILF", platform::FileOperation::Delete, EROFS); })
        .Choose(SC_CLOSE)
        .Answer(IDOK);
    RunHourvex(desk, "WORK.LOG", first);
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:05\r\n") << "the line's own texts";
    platform::ClearFileFaults();
    // The desk keeps its boxes from one run to the next, so the second run is judged by whether
    // this count has grown.
    const std::size_t boxes = desk.Boxes().size();
    Script second;
    second.Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", second), 0);
    EXPECT_EQ(desk.Boxes().size(), boxes) << "no merge question";
    // The desk's clock goes on between the runs: 330 s after 14:07:00 it is 14:12:30, so the
    // second session begins at 02:12PM.
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:05\t\r\n" + "03/05/26\t02:12PM\t00:00\t\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
}

TEST(Recovery, CorruptedEntryIsReportedAndDeleted) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    // The date is followed by a blank and not a tab, so the three fields of an entry cannot be
    // found. There is nothing to merge, so the box only informs and the file is deleted after it.
    desk.WriteFile("WORK.ILF", "01/02/91 only-two\r\n");
    Script script;
    script.Answer(IDOK).Then([&] { EXPECT_FALSE(desk.FileExists("WORK.ILF")); }).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text,
              "A corrupted incremental log entry from a previous session was found. The session apparently "
              "ended abruptly before the log entry could be saved. You may wish to edit your log file to "
              "reflect the missing time.");
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:00\t\r\n");
}

// ---- autosave and Stop -----------------------------------------------------------------------

TEST(Autosave, FirstTickSavesAtOnceThenEveryInterval) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile("WORK.LOG", "");
    Script script;
    // The first tick comes at 60 s and saves 00:01. The next save is due 180 s later: at 239 s the
    // file is unchanged, and at 240 s it reads 00:04.
    script.Advance(59)
        .Then([&] { EXPECT_FALSE(desk.FileExists("WORK.ILF")); })
        .Advance(1)
        .Then([&] { EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:01\r\n"); })
        .Advance(179)
        .Then([&] { EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:01\r\n"); })
        .Advance(1)
        .Then([&] { EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:04\r\n"); })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
    // An entry is first created under the name with the tilde, so neither that name nor the final
    // one may be left after a close.
    EXPECT_FALSE(desk.FileExists("WORK.ILF~"));
}

TEST(Autosave, NeverSavesOnlyOnStop) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    // The settings name no autosave, so ten ticks pass without a file. Stop then writes one, whose
    // text drops the odd 30 s to 00:10, while the clock keeps them: 630 s.
    script.Advance(600)
        .Then([&] { EXPECT_FALSE(desk.FileExists("WORK.ILF")); })
        .Advance(30)
        .Choose(IDM_STOP)
        .Then([&] {
            EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:10\r\n");
            EXPECT_EQ(Clock.elapsed, 630);
            EXPECT_TRUE(FindItem(ClockMenu(), IDM_STOP)->checked);
        })
        .Advance(3600)
        .Choose(IDM_START)
        .Advance(60)
        .Choose(SC_CLOSE);
    // The running parts are 630 s and 60 s, together 690 s or 11:30, logged as 00:11. Counting the
    // stopped hour would give 01:11.
    RunHourvex(desk, "WORK.LOG", script);
    // The stopped hour is not counted.
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:11\t\r\n");
}

TEST(Autosave, AnUnwritableIncrementalLogIsToldOnceAndTheClosingLineIsStillWritten) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile("WORK.LOG", "");
    // Set before the run and not cleared, so each attempt to save an entry fails, on ticks as well
    // as on Stop.
    platform::InjectFileFault("WORK.ILF~", platform::FileOperation::Create, ENOSPC);
    Script script;
    // The box is answered once, after the first tick; the 1200 s, the Stop and the last minute
    // must bring no other. The running time is 60 + 1200 + 60 = 1320 s, hence 00:22 in the log.
    script.Advance(60).Answer(IDOK).Advance(1200).Choose(IDM_STOP).Choose(IDM_START).Advance(60).Choose(IDM_LOGCLOSE).Enter();
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"Can't create Intermediate Lock File \"WORK.ILF\""});
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:22\t\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF~"));
}

// ---- roll-over and refused timers -----------------------------------------------------------

TEST(Rollover, AtOneHundredHoursLogsTheSessionAndStartsANewOne) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    // 359999 s are one second short of 100 hours, and nothing is logged yet. The next second
    // brings 360000 s, so this pins the boundary from both sides.
    script.Advance(359999)
        .Then([&] { EXPECT_EQ(desk.ReadFile("WORK.LOG"), ""); })
        .Advance(1)
        .Then([] {
            EXPECT_EQ(Clock.elapsed, 0);
            EXPECT_TRUE(Clock.running);
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    // The interval grows to three digits of hours here. One hundred hours are four days and four
    // hours, so the new session starts on 03/09/26 at 18:07.
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "100:00\t\r\n" + "03/09/26\t06:07PM\t00:00\t\r\n");
}

TEST(Timers, RefusedAtStartUpEndsTheProgramWithTheWarning) {
    Desk desk;
    // Refused before the run, so the clock cannot get its timer at start-up. The program warns and
    // ends without a step of the script, still with exit code 0.
    platform::RefuseTimers(true);
    desk.QueueAnswer(IDOK);
    EXPECT_EQ(RunHourvex(desk, "", Script()), 0);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text, "Too many windows timers are active!");
    EXPECT_EQ(desk.Boxes()[0].caption, "Hourvex");
    EXPECT_EQ(desk.Boxes()[0].style, MB_ICONEXCLAMATION);
}

TEST(Timers, RefusedOnStartLeavesTheClockStoppedUnderAStartedMark) {
    Desk desk;
    // With the clock off at first, start-up gets by without the timer, and the refusal is met only
    // when Start is chosen.
    desk.WriteSettings("[Hourvex]\nInitialState=off\n");
    Script script;
    script.Then([] { platform::RefuseTimers(true); })
        .Choose(IDM_START)
        .Answer(IDOK)
        .Advance(120)
        .Then([] {
            EXPECT_FALSE(Clock.running);
            EXPECT_EQ(Clock.elapsed, 0);
            // The mark follows the command that was chosen, while Clock.running tells whether time
            // is counted. After a refusal the two differ, so one cannot be read in place of the
            // other.
            EXPECT_TRUE(FindItem(ClockMenu(), IDM_START)->checked);
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"Too many windows timers are active!"});
}

// ---- the end of the desktop session ---------------------------------------------------------

// A stop and start 30 s into the session puts the minute ticks at :30, so the last tick
// before the close has counted 59:30 while the session has run 60:15: only a closing entry
// that counts the seconds since that tick reads "01:00".
Script& ShiftTheTicksOffTheMinute(Script& script) {
    // 59 * 60 + 45 = 3585 s after the second start hold 59 whole ticks and 45 s more. Returns the
    // same script, so the caller adds its own closing step to the chain.
    return script.Advance(30).Choose(IDM_STOP).Choose(IDM_START).Advance(59 * 60 + 45);
}

TEST(EndOfSession, CountsTheSecondsSinceTheLastTick) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    // The end of the desktop session closes the program from outside: the line has to be written
    // without a comment dialog or a box, for which this script has no step.
    ShiftTheTicksOffTheMinute(script).EndSession();
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "01:00\t\r\n");
}

TEST(Closing, EveryClosingCommandCountsTheSecondsSinceTheLastTick) {
    struct Row {
        const char* name;
        UINT command;
        // True for the commands that open the comment dialog; the row then needs an Enter, which
        // leaves the comment empty.
        bool asksComment;
    };
    for (const Row& row : {Row{"Close", SC_CLOSE, false}, Row{"Log and close", IDM_LOGCLOSE, true},
                           Row{"Restart", IDM_RESTART, false}, Row{"Log and restart", IDM_LOGRESTART, true}}) {
        SCOPED_TRACE(row.name);
        Desk desk;
        desk.WriteFile("WORK.LOG", "");
        Script script;
        ShiftTheTicksOffTheMinute(script).Choose(row.command);
        if (row.asksComment) script.Enter();
        // The two restart commands leave the program running in a new session, so the script needs
        // a close of its own. That adds a second line, which is why only the first is compared.
        if (row.command == IDM_RESTART || row.command == IDM_LOGRESTART) script.Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        const std::string log = desk.ReadFile("WORK.LOG");
        EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), std::string(START) + "01:00\t\r\n");
    }
}

TEST(Closing, AltF4LogsWithoutACommentAndEnds) {
    Desk desk;
    // The prompt is switched on, yet the script has no step for a dialog: closing from the frame
    // has to pass it by and write an empty comment.
    desk.WriteSettings("[Hourvex]\nLogComment=Yes\n");
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(120).CloseFromFrame(scripted::MainWindow());
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:02\t\r\n");
}

// ---- a log that cannot be written loses nothing ---------------------------------------------

TEST(UnwritableLog, AtCloseTheSessionWaitsInTheIncrementalLogForTheNextStart) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "old\r\n");
    // The fault is in writing, so the log can still be opened. The old line must remain as it was,
    // with no piece of the new one behind it.
    platform::InjectFileFault("WORK.LOG", platform::FileOperation::Write, ENOSPC);
    Script first;
    first.Advance(300).Choose(SC_CLOSE).Answer(IDOK);
    RunHourvex(desk, "WORK.LOG", first);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{
                                   "Can't open log file \"WORK.LOG\" to save date and interval!"});
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "old\r\n");
    // No autosave is set, so this entry comes from the failed close. It is the only record of the
    // session until the next start offers it.
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:05\r\n");

    platform::ClearFileFaults();
    desk.QueueAnswer(IDYES);
    Script second;
    second.Choose(IDM_RESTART).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", second);
    const std::string log = desk.ReadFile("WORK.LOG");
    // "old\r\n" is five characters long, so the search from 5 finds the end of the second line.
    // The comparison covers the old and the merged line and leaves out the sessions of the second
    // run.
    EXPECT_EQ(log.substr(0, log.find("\r\n", 5) + 2), std::string("old\r\n") + START + "00:05\t\r\n");
}

// A restart that cannot log must not begin a new session, or the ten minutes would be lost. The
// old one goes on with its start time, and 600 + 300 s end up in a single line of 00:15.
TEST(UnwritableLog, AtRestartTheSessionGoesOnAndIsLoggedWhole) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(600)
        .Then([] { platform::InjectFileFault("WORK.LOG", platform::FileOperation::Open, EACCES); })
        .Choose(IDM_RESTART)
        .Answer(IDOK)
        .Then([&] {
            // The time up to the failed restart is put in the incremental log, so it would outlast
            // a crash before the next attempt. The close that succeeds removes it again.
            EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:10\r\n");
            EXPECT_TRUE(Clock.running);
            platform::ClearFileFaults();
        })
        .Advance(300)
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:15\t\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
}

TEST(UnwritableLog, AMergeThatCannotBeSavedKeepsTheEntryAndEnds) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", LEFTOVER);
    // Flushing comes after writing, so the failure strikes when the line has already been handed
    // over. The log is still expected to be empty and the entry kept; otherwise the next start
    // could merge the same session twice.
    platform::InjectFileFault("WORK.LOG", platform::FileOperation::Flush, EIO);
    desk.QueueAnswer(IDYES);
    desk.QueueAnswer(IDOK);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", Script()), 0);
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), LEFTOVER);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "");
}

// ---- settings changes and the icon ----------------------------------------------------------

TEST(ClockWindow, SettingsChangeRereadsTheSeparatorsForLaterTexts) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(4500)
        .Then([&] { desk.WriteSettings("[intl]\nsTime=.\niTime=1\n"); })
        .SettingsChanged()
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "03/05/26\t14.07\t01.15\t\r\n");
}

TEST(ClockWindow, RefusesToOpenAndGivesItsIconForDragging) {
    Desk desk;
    Script script;
    script.DoubleClick().Then([] {
        EXPECT_TRUE(platform::GetWindowInfo(ClockWindow()).minimized);
        // Zero in answer to WM_QUERYOPEN tells the system not to open the minimized window, so the
        // double click before it leaves the clock an icon.
        EXPECT_EQ(SendMessage(ClockWindow(), WM_QUERYOPEN, 0, 0), 0);
        EXPECT_NE(SendMessage(ClockWindow(), WM_QUERYDRAGICON, 0, 0), 0);
    }).Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(EditLog, StartsTheEditorWithTheLogNameAsOneArgument) {
    Desk desk;
    // Blanks, a semicolon and $( ) would all mean something to a shell. The name must reach the
    // editor as one untouched argument, so the launch cannot go through a command line that a
    // shell reads.
    desk.WriteFile("my log; $(x).txt", "");
    desk.WriteFile("editor.sh", "#!/bin/sh\nexit 0\n");
    // A script needs its execute bit before it can be started as a program.
    ASSERT_EQ(chmod(desk.PathOf("editor.sh").c_str(), 0755), 0);
    // The quotes hold the program's path together, and what follows them is split off as an
    // argument of its own. The log name comes last, after the options from the setting.
    desk.WriteSettings("[Hourvex]\nEditor=\"" + desk.PathOf("editor.sh") + "\" --new-window\n");
    Script script;
    script.Choose(IDM_EDITLOG).Choose(SC_CLOSE);
    RunHourvex(desk, "my log; $(x).txt", script);
    ASSERT_EQ(desk.Launches().size(), 1u);
    EXPECT_EQ(desk.Launches()[0].argv,
              (std::vector<std::string>{desk.PathOf("editor.sh"), "--new-window", "my log; $(x).txt"}));
    EXPECT_TRUE(desk.Boxes().empty());
}

TEST(EditLog, AnEditorThatCannotStartIsToldByName) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    // The first word is the program and the rest are options, so the message names only the first.
    desk.WriteSettings("[Hourvex]\nEditor=no-such-editor-anywhere --new\n");
    Script script;
    script.Choose(IDM_EDITLOG).Answer(IDOK).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"Exec of editor failed. Check editor program name and PATH.\n"
                                                        "Tried: no-such-editor-anywhere (not found)."});
}

// On a machine with neither notepad nor the desktop's opener, the default editor is a text
// editor found on PATH, and the settings file keeps the choice the person made: none.
TEST(EditLog, TheDefaultEditorIsATextEditorOnPathWhereTheOpenerIsMissing) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("kate", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod(desk.PathOf("kate").c_str(), 0755), 0);
    desk.WriteSettings("[Hourvex]\nLogComment=No\n");
    // Only the desk's folder is on PATH, and the person has named no editor of their own.
    struct Environment {
        Environment(const std::string& path) {
            // The values are copied into strings before the variables are changed below, because a
            // pointer from getenv may become invalid with the next setenv or unsetenv.
            for (const char* name : {"PATH", "VISUAL", "EDITOR"})
                if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
            setenv("PATH", path.c_str(), 1);
            unsetenv("VISUAL");
            unsetenv("EDITOR");
        }
        // Runs at the end of the test, also when a failed ASSERT returns early, so the tests after
        // it in the same process see the values that were kept. It was built after the desk and so
        // is undone before the desk goes.
        ~Environment() {
            for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<std::pair<std::string, std::string>> kept;
    } environment(desk.PathOf(""));
    Script script;
    script.Choose(IDM_EDITLOG).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    ASSERT_EQ(desk.Launches().size(), 1u);
    EXPECT_EQ(desk.Launches()[0].argv, (std::vector<std::string>{"kate", "WORK.LOG"}));
    EXPECT_TRUE(desk.Boxes().empty());
    // The editor found is used for this launch only. Writing it to the settings would turn a
    // default into a choice and fix it even if another editor were installed later.
    EXPECT_EQ(desk.ReadSettings(), "[Hourvex]\nLogComment=No\n");
}

}  // namespace

// Pointing at the clock tells how long the session has run, whether the clock runs and today's
// total, after each repaint of the face; the window text stays the program's and the log's name.
// The line under the fallback window's face leads with the same answer, kept whole, and ends
// with the log's name, which a narrow window cuts.
TEST(IconTip, TellsTheElapsedTimeWhetherTheClockRunsAndTheLog) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    auto tip = [] { return platform::GetWindowInfo(ClockWindow()).iconTip; };
    // Joins the two parts of the line with a bar, so a check sees what is kept whole and what may
    // be cut. Without a log the text ends with the bar, which shows that the second part is empty.
    auto line = [] {
        platform::WindowInfo info = platform::GetWindowInfo(ClockWindow());
        return info.lineWhole + "|" + info.lineTail;
    };
    Script script;
    // One second is less than a minute, so both times still read 00:00. The 75 minutes that follow
    // bring the clock to 4501 s, shown as 01:15.
    script.Advance(1)
        .Then([&] {
            EXPECT_EQ(tip(), "Hourvex -- 00:00 running -- today 00:00 -- WORK.LOG");
            EXPECT_EQ(line(), "00:00 running -- today 00:00|WORK.LOG");
        })
        .Advance(75 * 60)
        .Then([&] {
            EXPECT_EQ(tip(), "Hourvex -- 01:15 running -- today 01:15 -- WORK.LOG");
            EXPECT_EQ(line(), "01:15 running -- today 01:15|WORK.LOG");
            EXPECT_EQ(platform::GetWindowInfo(ClockWindow()).text, "Hourvex -- WORK.LOG");
        })
        .Choose(IDM_STOP)
        .Advance(1)
        .Then([&] {
            EXPECT_EQ(tip(), "Hourvex -- 01:15 stopped -- today 01:15 -- WORK.LOG");
            EXPECT_EQ(line(), "01:15 stopped -- today 01:15|WORK.LOG");
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);

    // A second desk starts without files or earlier sessions, so today's total is 00:00 again. The
    // lambdas above serve this run too, since they ask for the clock window on each call.
    Desk withoutLog;
    Script alone;
    alone.Advance(1)
        .Then([&] {
            EXPECT_EQ(tip(), "Hourvex -- 00:00 running -- today 00:00");
            EXPECT_EQ(line(), "00:00 running -- today 00:00|");
        })
        .Choose(SC_CLOSE);
    RunHourvex(withoutLog, "", alone);
}
