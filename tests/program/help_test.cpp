// help_test.cpp — the help window in whole runs: where it opens, what each row shows, scrolling
// from the keys and the scroll bar with its clamping at both ends, windows less than a line
// high or taller than the document, two windows sharing one scroll state, and the keys that
// close it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "help/help.h"
#include "platform/presentation.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/program/fixture.h"
#include "timing/timing.h"

namespace {

using scripted::Desk;
using scripted::Script;

// The desk's font is 16 pixels high and 8 wide; a client area 160 high has 10 whole rows,
// so the largest scroll position is 147 - 10.
constexpr int LINE = 16;
constexpr int WIDTH = 480;
constexpr int TEN_ROWS = 10 * LINE;
// A scroll position is the document line shown in the window's first row, so the largest one
// leaves the last ten lines in view.
constexpr int MAX_AT_TEN_ROWS = HELP_DOCUMENT_LINES - 10;

const char* const TITLE = "              HOURVEX";

// Gives a finder, not a window: no help window exists while a script is being built, so the search
// waits until a step needs it. Help()() searches at once and belongs inside a step. Index 1 is the
// second window opened.
scripted::WindowFinder Help(int index = 0) { return scripted::WindowOfClass(HELP_CLASS, index); }

// The text on each row of the window's visible client area, by row.
std::map<int, std::string> Rows(const Desk& desk, HWND window, int height) {
    std::map<int, std::string> rows;
    for (const scripted::TextRun& run : desk.TextRunsOf(window)) {
        // Runs that start outside the asked height are left out. A row without text gets no entry,
        // so an empty row is tested with count; at would throw.
        if (run.y < 0 || run.y >= height) continue;
        EXPECT_EQ(run.y % LINE, 0) << run.text;
        EXPECT_EQ(run.x, 8) << run.text;
        rows[run.y / LINE] += run.text;
    }
    return rows;
}

// Reads the window's own bar, apart from HelpView.topLine, so a test can tell when the two
// disagree.
int Position(HWND window) { return platform::GetScrollBar(window, SB_VERT).position; }

// Opens a help window with ten whole rows; the script goes on from there.
Script OpenWithTenRows() {
    Script script;
    script.Choose(IDM_HELP).Resize(WIDTH, TEN_ROWS, Help());
    return script;
}

TEST(HelpWindow, OpensOnTheScreenAsTheTextSaysWithTheTitleOnTheSecondRow) {
    Desk desk;
    Script script = OpenWithTenRows();
    // The steps run inside RunHourvex at the end of the test, so whatever they capture by
    // reference has to outlive that call.
    script.Then([&] {
              HWND help = Help()();
              // A failed ASSERT leaves this step's lambda, not the test; it keeps a null handle
              // from the queries below.
              ASSERT_NE(help, nullptr);
              const platform::WindowInfo info = platform::GetWindowInfo(help);
              EXPECT_EQ(info.text, "Hourvex -- Help");
              // WS_VISIBLE is masked out because visibility has its own check; the remaining bits
              // must match exactly.
              EXPECT_EQ(info.style & ~WS_VISIBLE, 0x80E80000u);
              EXPECT_TRUE(info.visible);
              EXPECT_EQ(info.owner, nullptr);
              // On the desk's 640 x 480 screen.
              EXPECT_EQ(info.outer.left, 80);
              // The window is centred: (640 - 480) / 2 is 80 and (480 - 240) / 2 is 120.
              EXPECT_EQ(info.outer.top, 120);
              EXPECT_EQ(info.outer.right - info.outer.left, 480);
              EXPECT_EQ(info.outer.bottom - info.outer.top, 240);

              const auto rows = Rows(desk, help, TEN_ROWS);
              EXPECT_EQ(rows.count(0), 0u);
              EXPECT_EQ(rows.at(1), TITLE);
              EXPECT_EQ(rows.count(2), 0u);   // 101 has no text
              EXPECT_EQ(rows.at(3), "INTRODUCTION");
              const platform::ScrollBarInfo bar = platform::GetScrollBar(help, SB_VERT);
              EXPECT_EQ(bar.minimum, 0);
              EXPECT_EQ(bar.maximum, MAX_AT_TEN_ROWS);
              EXPECT_EQ(bar.position, 0);
              EXPECT_TRUE(bar.visible);
          })
        .Key(VK_DOWN, Help())
        .Then([&] {
            const auto rows = Rows(desk, Help()(), TEN_ROWS);
            EXPECT_EQ(rows.at(0), TITLE);
            EXPECT_EQ(rows.at(2), "INTRODUCTION");
            EXPECT_EQ(Position(Help()()), 1);
        })
        .Then([&] {
            // The rows that come into view are painted within the scroll, not later.
            HWND help = Help()();
            // SendMessage returns when the window procedure has handled the key, so the runs read
            // next cannot come from a later paint message, as they might after a Key step.
            SendMessage(help, WM_KEYDOWN, VK_NEXT, 0);
            const auto rows = Rows(desk, help, TEN_ROWS);
            EXPECT_EQ(HelpView.topLine, 11);
            EXPECT_EQ(rows.at(0), "USING HOURVEX");
            EXPECT_EQ(rows.count(6), 0u);   // 116 has no text
            EXPECT_EQ(rows.at(7), "USING HOURVEX WITH A LOG FILE");
        })
        .Key(VK_ESCAPE, Help())
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(HelpWindow, RowsAreTheFontsHeightWithItsExternalLeadingAndTheMarginItsAverageWidth) {
    Desk desk;
    // A row is 12 + 3 = 15 pixels, so the title on row 1 stands at y 15 and the heading on row 3
    // at y 45. The average and maximum widths differ, so a margin taken from the wrong one fails.
    TEXTMETRIC font{};
    font.tmHeight = 12;
    font.tmAscent = 10;
    font.tmDescent = 2;
    font.tmExternalLeading = 3;
    font.tmAveCharWidth = 7;
    font.tmMaxCharWidth = 12;
    desk.SetFont(font);
    Script script;
    script.Choose(IDM_HELP)
        .Resize(WIDTH, 15 * 10, Help())
        .Then([&] {
            // Keyed by pixel and not by row, since Rows assumes the 16-pixel font and a margin of
            // 8. A missing entry reads as empty text and fails the comparison.
            std::map<int, std::string> at;
            for (const scripted::TextRun& run : desk.TextRunsOf(Help()())) {
                EXPECT_EQ(run.x, 7) << run.text;
                at[run.y] = run.text;
            }
            EXPECT_EQ(at[15], TITLE);
            EXPECT_EQ(at[45], "INTRODUCTION");
            EXPECT_EQ(HelpView.maxTopLine, HELP_DOCUMENT_LINES - 10);
        })
        .Key(VK_ESCAPE, Help())
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(HelpWindow, AtTheEndTheLastLineStandsAboveOneEmptyRow) {
    Desk desk;
    Script script = OpenWithTenRows();
    script.Key(VK_END, Help())
        .Then([&] {
            EXPECT_EQ(HelpView.topLine, MAX_AT_TEN_ROWS);
            const auto rows = Rows(desk, Help()(), TEN_ROWS);
            EXPECT_EQ(rows.at(8), COPYRIGHT_LINE);
            // The document's last line is blank, like its first, and HELP_DOCUMENT_LINES counts
            // both.
            EXPECT_EQ(rows.count(9), 0u);
            EXPECT_EQ(rows.count(7), 0u);   // 251 has no text
        })
        .Key(VK_HOME, Help())
        .Then([&] {
            EXPECT_EQ(HelpView.topLine, 0);
            EXPECT_EQ(Rows(desk, Help()(), TEN_ROWS).at(1), TITLE);
        })
        .Key(VK_RETURN, Help())
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

struct ScrollRow {
    // Becomes part of the GoogleTest test name, so it must be unique in its table and hold letters
    // and digits only.
    const char* name;
    std::function<void(Script&)> before;   // brings the window to its starting position
    std::function<void(Script&)> act;
    int topLine;                           // expected afterwards
};

// A page is the ten whole rows, so paging repeats no line: 0 goes to 10, and the end goes back by
// 10. A thumb position is taken as it is, 50 giving 50, unless it lies beyond the end, as 500
// does.
const ScrollRow ScrollRows[] = {
    {"PageDownMovesByTheWholeRows", [](Script&) {}, [](Script& s) { s.Key(VK_NEXT, Help()); }, 10},
    {"PageUpFromTheEndMovesBack", [](Script& s) { s.Key(VK_END, Help()); },
     [](Script& s) { s.Key(VK_PRIOR, Help()); }, MAX_AT_TEN_ROWS - 10},
    {"PageDownRepeatedStopsAtTheEnd", [](Script&) {},
     [](Script& s) {
         for (int i = 0; i < 16; ++i) s.Key(VK_NEXT, Help());
     },
     MAX_AT_TEN_ROWS},
    {"ThumbReleasedMovesThere", [](Script&) {},
     [](Script& s) { s.Scroll(SB_THUMBPOSITION, 50, Help()); }, 50},
    {"ThumbReleasedBeyondTheEndStopsThere", [](Script&) {},
     [](Script& s) { s.Scroll(SB_THUMBPOSITION, 500, Help()); }, MAX_AT_TEN_ROWS},
    {"LineUpFromTheBar", [](Script& s) { s.Key(VK_NEXT, Help()); },
     [](Script& s) { s.Scroll(SB_LINEUP, 0, Help()); }, 9},
    {"PageDownFromTheBar", [](Script&) {}, [](Script& s) { s.Scroll(SB_PAGEDOWN, 0, Help()); }, 10},
};

// GoogleTest finds this through the type's namespace and prints the name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const ScrollRow& row, std::ostream* out) { *out << row.name; }

class HelpScroll : public ::testing::TestWithParam<ScrollRow> {};

TEST_P(HelpScroll, MovesTheTextAndTheThumbTogether) {
    const ScrollRow& row = GetParam();
    Desk desk;
    Script script = OpenWithTenRows();
    // Both calls merely append steps, so their order here is the order in which the window meets
    // them.
    row.before(script);
    row.act(script);
    script.Then([&] {
              HWND help = Help()();
              EXPECT_EQ(HelpView.topLine, row.topLine);
              EXPECT_EQ(Position(help), row.topLine);
              // Whatever moved and whatever was painted, each row holds its own line.
              char line[HELP_LINE_SIZE];
              const auto rows = Rows(desk, help, TEN_ROWS);
              for (int r = 0; r < 10; ++r) {
                  const int n = r + row.topLine - 1;
                  const int length = n >= 0 && n < HELP_TEXT_LINES
                                         ? LoadString(Instance.handle, HELP_FIRST_STRING + n, line, sizeof line)
                                         : 0;
                  if (length == 0) {
                      EXPECT_EQ(rows.count(r), 0u) << "row " << r;
                  } else {
                      // The count check keeps at from throwing, so a missing row is reported as a
                      // mismatch with its number.
                      EXPECT_EQ(rows.count(r) ? rows.at(r) : "<nothing>", line) << "row " << r;
                  }
              }
          })
        .Key(VK_ESCAPE, Help())
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

INSTANTIATE_TEST_SUITE_P(Rows, HelpScroll, ::testing::ValuesIn(ScrollRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A step that clamps to nothing, or one that is no step at all, neither scrolls nor paints
// nor touches the scroll bar.
struct StillRow {
    const char* name;
    std::function<void(Script&)> before;
    std::function<void(Script&)> act;
};

// Some cases start at an end and try to go past it; one releases the thumb at 10 after a page down
// to 10. The others are messages the window ignores: tracking, the end of a scroll and unlisted
// keys.
const StillRow StillRows[] = {
    {"LineUpAtTheTop", [](Script&) {}, [](Script& s) { s.Key(VK_UP, Help()); }},
    {"PageUpAtTheTop", [](Script&) {}, [](Script& s) { s.Key(VK_PRIOR, Help()); }},
    {"HomeAtTheTop", [](Script&) {}, [](Script& s) { s.Key(VK_HOME, Help()); }},
    {"LineDownAtTheBottom", [](Script& s) { s.Key(VK_END, Help()); }, [](Script& s) { s.Key(VK_DOWN, Help()); }},
    {"EndAtTheBottom", [](Script& s) { s.Key(VK_END, Help()); }, [](Script& s) { s.Key(VK_END, Help()); }},
    {"ThumbTracking", [](Script&) {}, [](Script& s) { s.Scroll(SB_THUMBTRACK, 40, Help()); }},
    {"ThumbReleasedWhereItWas", [](Script& s) { s.Key(VK_NEXT, Help()); },
     [](Script& s) { s.Scroll(SB_THUMBPOSITION, 10, Help()); }},
    {"EndOfScroll", [](Script&) {}, [](Script& s) { s.Scroll(SB_ENDSCROLL, 0, Help()); }},
    {"KeysOutsideTheTable",
     [](Script&) {},
     [](Script& s) {
         for (WPARAM key : {VK_LEFT, VK_RIGHT, VK_TAB, static_cast<WPARAM>('A'), static_cast<WPARAM>(' ')})
             s.Key(key, Help());
     }},
};

void PrintTo(const StillRow& row, std::ostream* out) { *out << row.name; }

class HelpStill : public ::testing::TestWithParam<StillRow> {};

TEST_P(HelpStill, DoesNothingAtAll) {
    const StillRow& row = GetParam();
    Desk desk;
    Script script = OpenWithTenRows();
    row.before(script);
    // The state before the act. It is filled by a step, because nothing has been painted yet while
    // the script is being built.
    int topLine = -1, paints = -1, barUpdates = -1;
    std::vector<std::uint32_t> pixels;
    script.Then([&] {
        HWND help = Help()();
        topLine = HelpView.topLine;
        paints = desk.PaintCount(help);
        barUpdates = desk.ScrollBarUpdates(help);
        // Assigning the vector copies the pixels, so later painting cannot alter the picture kept
        // for comparison.
        pixels = platform::GetFramebuffer(help)->pixels;
    });
    row.act(script);
    script.Then([&] {
              HWND help = Help()();
              ASSERT_NE(help, nullptr);
              EXPECT_EQ(HelpView.topLine, topLine);
              EXPECT_EQ(desk.PaintCount(help), paints);
              EXPECT_EQ(desk.ScrollBarUpdates(help), barUpdates);
              // Compared inside EXPECT_TRUE so that a failure does not print two whole
              // framebuffers.
              EXPECT_TRUE(platform::GetFramebuffer(help)->pixels == pixels);
          })
        .Key(VK_ESCAPE, Help())
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

INSTANTIATE_TEST_SUITE_P(Rows, HelpStill, ::testing::ValuesIn(StillRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten pixels hold no whole 16-pixel row, so the largest position is the full line count. A page
// must still move by at least one line, or Page Down and Page Up would do nothing here.
TEST(HelpWindow, LessThanALineHighPagesByOneLine) {
    Desk desk;
    Script script;
    script.Choose(IDM_HELP)
        .Resize(WIDTH, LINE - 6, Help())
        .Then([] { EXPECT_EQ(HelpView.maxTopLine, HELP_DOCUMENT_LINES); })
        .Key(VK_NEXT, Help())
        .Key(VK_NEXT, Help())
        .Then([] { EXPECT_EQ(HelpView.topLine, 2); })
        .Key(VK_PRIOR, Help())
        .Then([] { EXPECT_EQ(HelpView.topLine, 1); })
        .Key(VK_ESCAPE, Help())
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(HelpWindow, RoomForTheWholeDocumentHidesTheBarAndNothingScrolls) {
    Desk desk;
    Script script;
    int paints = -1;
    script.Choose(IDM_HELP)
        .Resize(WIDTH, HELP_DOCUMENT_LINES * LINE + 5, Help())
        .Then([&] {
            EXPECT_EQ(HelpView.maxTopLine, 0);
            const platform::ScrollBarInfo bar = platform::GetScrollBar(Help()(), SB_VERT);
            EXPECT_EQ(bar.maximum, 0);
            EXPECT_FALSE(bar.visible);
            paints = desk.PaintCount(Help()());
        })
        .Key(VK_END, Help())
        .Key(VK_NEXT, Help())
        .Key(VK_DOWN, Help())
        .Then([&] {
            EXPECT_EQ(HelpView.topLine, 0);
            EXPECT_EQ(desk.PaintCount(Help()()), paints);
        })
        .Key(VK_ESCAPE, Help())
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(HelpWindow, ATallerWindowBringsTheScrollPositionBackWithinTheNewRange) {
    Desk desk;
    Script script = OpenWithTenRows();
    // End puts the top at HELP_DOCUMENT_LINES - 10, which is ten lines too far once twenty rows
    // fit. The resize itself must pull back both topLine and the bar, without another key.
    script.Key(VK_END, Help())
        .Resize(WIDTH, 2 * TEN_ROWS, Help())
        .Then([] {
            EXPECT_EQ(HelpView.maxTopLine, HELP_DOCUMENT_LINES - 20);
            EXPECT_EQ(HelpView.topLine, HELP_DOCUMENT_LINES - 20);
            EXPECT_EQ(Position(Help()()), HELP_DOCUMENT_LINES - 20);
        })
        .Key(VK_ESCAPE, Help())
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(HelpWindow, EnterEscapeAndTheFrameCloseOnlyTheWindowThatHasThem) {
    const std::function<void(Script&, scripted::WindowFinder)> closers[] = {
        [](Script& s, scripted::WindowFinder w) { s.Key(VK_RETURN, w); },
        [](Script& s, scripted::WindowFinder w) { s.Key(VK_ESCAPE, w); },
        [](Script& s, scripted::WindowFinder w) { s.CloseFromFrame(w); },
    };
    for (const auto& close : closers) {
        Desk desk;
        // Handles are kept because an index would shift: once the first window is gone, the second
        // is no longer at index 1. The finders passed to close read these variables when their
        // step runs, after they have been filled.
        HWND first = nullptr, second = nullptr;
        Script script;
        script.Choose(IDM_HELP).Choose(IDM_HELP).Then([&] {
            first = Help(0)();
            second = Help(1)();
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
        });
        close(script, [&] { return first; });
        script.Then([&] {
            EXPECT_FALSE(IsWindow(first));
            EXPECT_TRUE(IsWindow(second));
        });
        close(script, [&] { return second; });
        script.Advance(300).Then([&] {
                               EXPECT_FALSE(IsWindow(second));
                               // The clock, the log and the options never noticed.
                               EXPECT_TRUE(IsWindow(ClockWindow()));
                               // Closing help windows must not stop the clock: 300 seconds passed,
                               // and 300 are counted.
                               EXPECT_EQ(Clock.running, 1);
                               EXPECT_EQ(Clock.elapsed, 300);
                           })
            .Choose(SC_CLOSE);
        EXPECT_EQ(RunHourvex(desk, "", script), 0);
        EXPECT_FALSE(desk.RunFailed());
        EXPECT_TRUE(desk.Boxes().empty());
    }
}

TEST(HelpWindow, TwoWindowsShareOneScrollPositionAndEachMovesItsOwnBar) {
    Desk desk;
    HWND first = nullptr, second = nullptr;
    // These finders return the stored handle, so a step can be aimed at a window before that
    // window exists.
    auto First = [&] { return first; };
    auto Second = [&] { return second; };
    Script script;
    script.Choose(IDM_HELP)
        .Then([&] { first = Help(0)(); })
        .Resize(WIDTH, TEN_ROWS, First)
        .Key(VK_NEXT, First)
        .Key(VK_NEXT, First)
        .Then([&] { EXPECT_EQ(HelpView.topLine, 20); })
        .Choose(IDM_HELP)
        .Then([&] {
            second = Help(1)();
            ASSERT_NE(second, nullptr);
            // Opening the second starts both at the top; the first is not repainted.
            EXPECT_EQ(HelpView.topLine, 0);
            EXPECT_EQ(Position(first), 20);
        })
        .Resize(WIDTH, TEN_ROWS, Second)
        .Key(VK_DOWN, First)
        .Then([&] {
            // The first window's step starts from the shared position.
            EXPECT_EQ(HelpView.topLine, 1);
            // The key adds one to the shared 0, not to the 20 its own bar showed, so this bar
            // jumps from 20 to 1 while the second stays at 0. Both windows have ten rows, so the
            // same range fits both.
            EXPECT_EQ(Position(first), 1);
            EXPECT_EQ(Position(second), 0);
        })
        .Key(VK_END, Second)
        .Then([&] {
            EXPECT_EQ(HelpView.topLine, MAX_AT_TEN_ROWS);
            EXPECT_EQ(Position(second), MAX_AT_TEN_ROWS);
            EXPECT_EQ(Position(first), 1);
        })
        .Key(VK_ESCAPE, First)
        .Key(VK_ESCAPE, Second)
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

}  // namespace
