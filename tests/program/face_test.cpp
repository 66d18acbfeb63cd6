// face_test.cpp — the clock face's pixels, against a model drawn independently of the segment
// tables: each digit as a 5 x 10 picture, the face as cells, the frame in pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "tests/program/facewindow.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"
#include "window/window.h"

namespace {

// Indexed by digit, then row, then column, with '#' for a lit cell. Row 4 is the middle bar, which
// 0, 1 and 7 leave blank; above its bar a digit has four rows, below it five. The 1 stands in
// column 3, not at the right edge where the 7 has its stroke. The table is written out by hand, so
// an error in the program's own digit tables cannot repeat itself here.
const char* const Glyphs[10][10] = {
    {" ### ", "#   #", "#   #", "#   #", "     ", "#   #", "#   #", "#   #", "#   #", " ### "},
    {"   # ", "   # ", "   # ", "   # ", "     ", "   # ", "   # ", "   # ", "   # ", "   # "},
    {" ### ", "    #", "    #", "    #", " ### ", "#    ", "#    ", "#    ", "#    ", " ### "},
    {" ### ", "    #", "    #", "    #", " ### ", "    #", "    #", "    #", "    #", " ### "},
    {"#   #", "#   #", "#   #", "#   #", " ### ", "    #", "    #", "    #", "    #", "    #"},
    {" ### ", "#    ", "#    ", "#    ", " ### ", "    #", "    #", "    #", "    #", " ### "},
    {" ### ", "#    ", "#    ", "#    ", " ### ", "#   #", "#   #", "#   #", "#   #", " ### "},
    {" ### ", "    #", "    #", "    #", "     ", "    #", "    #", "    #", "    #", "    #"},
    {" ### ", "#   #", "#   #", "#   #", " ### ", "#   #", "#   #", "#   #", "#   #", " ### "},
    {" ### ", "#   #", "#   #", "#   #", " ### ", "    #", "    #", "    #", "    #", " ### "},
};

// One face to paint and model: the window's size in pixels, the elapsed time in seconds, which may
// be negative, the state that picks the lit colour, and the format as one of the IDC_ choices.
struct FaceCase {
    const char* name;
    int width;
    int height;
    std::int32_t elapsed;
    bool running;
    std::int16_t format;
};

// The model that painted pixels are compared with. The constructor lights cells in a 32 x 32 grid
// from the elapsed time, and Lit then maps a pixel to its cell and adds the frame, which is never
// stored in the grid.
class ExpectedFace {
public:
    // Digits are five cells wide, from columns 4, 10, 18 and 24, with the separator in column 16.
    // For 12:34, 45240 seconds give 12 hours, so 1 goes to column 4 and 2 to column 10; 754
    // minutes modulo 60 leave 34 for the last two places.
    explicit ExpectedFace(const FaceCase& c) : c_(c) {
        const std::int32_t hours = c.elapsed / 3600;
        // A zero tens digit is left dark rather than drawn as 0. At 100 hours the quotient is 10,
        // which Digit refuses, so the face shows only the 0 of the ones place.
        if (hours / 10 != 0) Digit(4, hours / 10);
        Digit(10, hours % 10);
        if (c.format == IDC_HHMM) {
            // The colon is two cells above and two below the digits' middle bar, which falls in
            // row 15.
            for (int row : {13, 14, 17, 18}) cells_[row][16] = true;
            const std::int32_t minutes = (c.elapsed / 60) % 60;
            Digit(18, minutes / 10);
            Digit(24, minutes % 10);
        } else {
            // The decimal point sits in row 20, the bottom row of the digits.
            cells_[20][16] = true;
            // An hour has 3600 seconds, so 36 seconds are one hundredth. Integer division cuts:
            // 359 seconds give 9 hundredths, shown as .0 in tenths, and 360 give 10, shown as .1.
            const std::int32_t hundredths = (c.elapsed / 36) % 100;
            Digit(18, hundredths / 10);
            if (c.format == IDC_HHHH) Digit(24, hundredths % 10);
        }
    }

    // Coordinates are pixels from the top left. The cell size is the side divided by 32, rounded
    // down, so a 64 pixel side has cells of two pixels and a 40 pixel side has cells of one with
    // eight pixels left over.
    bool Lit(int x, int y) const {
        const int cw = c_.width / 32;
        const int ch = c_.height / 32;
        const int w = c_.width;
        const int h = c_.height;
        // The frame is one cell thick and follows the window's real edges, not the grid's: at 40
        // pixels the right side is x = 39, beyond the last cell. A side under 32 pixels has a cell
        // size of 0 and gets no frame strips along that axis.
        const bool frame = (y < ch) || (x >= w - cw && cw > 0) || (y >= h - ch && ch > 0) || (x < cw);
        if (frame) return true;
        // This must come before the divisions below, which would otherwise divide by zero. At 40 x
        // 12 only the left and right frame strips are lit.
        if (cw == 0 || ch == 0) return false;
        const int column = x / cw;
        const int row = y / ch;
        // Leftover pixels lie past cell 31, so the bounds are checked before the grid is read;
        // they stay dark.
        return column < 32 && row < 32 && cells_[row][column];
    }

private:
    // Copies a glyph into the grid with its top in row 11. Digits outside 0 to 9 draw nothing,
    // which also keeps the table index in range: at -300 seconds the minutes are -5, so the tens
    // place gets -5 / 10 = 0 and is drawn, while the ones place gets -5 and stays dark.
    void Digit(int column, std::int32_t digit) {
        if (digit < 0 || digit > 9) return;
        for (int r = 0; r < 10; ++r)
            for (int k = 0; k < 5; ++k)
                if (Glyphs[digit][r][k] == '#') cells_[11 + r][column + k] = true;
    }

    FaceCase c_;
    bool cells_[32][32] = {};
};

// Paints the case through the program's own painting code and returns a copy of the window's
// pixels. The global clock and format are set after the reset, which would otherwise undo them,
// and before the run, since RunFaceWindow sets neither.
platform::Framebuffer PaintFace(const FaceCase& c) {
    scripted::Desk desk;
    ResetProgramState();
    Clock.elapsed = c.elapsed;
    Clock.running = c.running;
    Choices.formatChoice = c.format;
    platform::Framebuffer painted;
    scripted::Script script;
    // The window does not exist while the script is being built, so the step is given a function
    // that finds it later. The resize reaches SetFaceGeometry through WM_SIZE, replacing the 100 x
    // 100 the window was created with.
    script.Resize(c.width, c.height, scripted::WindowOfClass(facewindow::CLASS_NAME))
        .Then([&] {
            HWND window = scripted::WindowOfClass(facewindow::CLASS_NAME)();
            // Copied by value before the window is destroyed, so the pixels outlive it.
            painted = *platform::GetFramebuffer(window);
            DestroyWindow(window);
            // The face window's procedure does not post a quit message when it is destroyed, so
            // the step has to, or the message loop would not end.
            PostQuitMessage(0);
        });
    desk.Run(facewindow::RunFaceWindow, script);
    return painted;
}

class ClockFacePixels : public testing::TestWithParam<FaceCase> {};

// The sizes are asserted first because the loops read pixels by the case's width and height.
TEST_P(ClockFacePixels, MatchTheDrawnModel) {
    const FaceCase& c = GetParam();
    const platform::Framebuffer pixels = PaintFace(c);
    ASSERT_EQ(pixels.width, c.width);
    ASSERT_EQ(pixels.height, c.height);
    const std::uint32_t lit = c.running ? 0x00FF00u : 0xFF0000u;
    const ExpectedFace expected(c);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t want = expected.Lit(x, y) ? lit : 0x000000u;
            // The count rises only on a mismatch, and the first five are reported one by one; the
            // check after the loops gives the total, so a wholly wrong face does not flood the
            // output.
            if (pixels.At(x, y) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels.At(x, y)
                              << ", expected " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A tray icon of 16 to 31 pixels: the same face, every stroke, gap and the frame one pixel
// wide and nothing blurred; a face that shows no tens digit spends no room on it.
struct SmallFace {
    // The picture has one string per pixel row, top to bottom, with '#' lit and '.' dark. It is
    // square, and its number of rows is the window size the test asks for.
    const char* name;
    std::int32_t elapsed;
    std::int16_t format;
    std::vector<std::string> picture;
};

class SmallClockFacePixels : public testing::TestWithParam<SmallFace> {};

TEST_P(SmallClockFacePixels, MatchThePicture) {
    const SmallFace& f = GetParam();
    const int size = static_cast<int>(f.picture.size());
    // Both states must give the same picture; only the lit colour differs.
    for (bool running : {true, false}) {
        const platform::Framebuffer pixels = PaintFace(FaceCase{f.name, size, size, f.elapsed, running, f.format});
        ASSERT_EQ(pixels.width, size);
        const std::uint32_t lit = running ? 0x00FF00u : 0xFF0000u;
        std::vector<std::string> shown;
        for (int y = 0; y < size; ++y) {
            std::string row;
            for (int x = 0; x < size; ++x) {
                const std::uint32_t pixel = pixels.At(x, y);
                // A pixel that is neither the expected lit colour nor black becomes '?', which no
                // picture contains, so a blended shade or the other state's colour fails the
                // comparison.
                row += pixel == lit ? '#' : pixel == 0 ? '.' : '?';
            }
            shown.push_back(row);
        }
        EXPECT_EQ(shown, f.picture) << (running ? "running" : "stopped");
    }
}

// A tray that offers several sizes gets each one painted aside by the face itself, exactly as
// a clock window of that size shows it, while the window keeps its own size.
TEST(ClockFaceAside, EverySizeIsTheFacePaintedAtThatSize) {
    // One time without a tens digit and one with it, 0:00 and 12:47, as small faces lay these out
    // differently.
    for (const std::int32_t elapsed : {0, 12 * 3600 + 47 * 60}) {
        const FaceCase own{"own", 32, 32, elapsed, true, IDC_HHMM};
        std::vector<platform::Framebuffer> aside;
        platform::Framebuffer kept;
        {
            // This desk lives in its own block, so it is gone before PaintFace below makes another
            // and resets the same global state.
            scripted::Desk desk;
            ResetProgramState();
            Clock.elapsed = elapsed;
            Clock.running = 1;
            Choices.formatChoice = IDC_HHMM;
            scripted::Script script;
            script.Resize(32, 32, scripted::WindowOfClass(facewindow::CLASS_NAME)).Then([&] {
                HWND window = scripted::WindowOfClass(facewindow::CLASS_NAME)();
                for (int size : {16, 22, 24, 32, 48, 64}) {
                    platform::Framebuffer pixels;
                    EXPECT_TRUE(platform::PaintAtSize(window, size, size, &pixels)) << size;
                    aside.push_back(std::move(pixels));
                }
                // Taken after all the sizes were painted aside, so any trace they left in the
                // window's own pixels would show up in the last comparison.
                kept = *platform::GetFramebuffer(window);
                DestroyWindow(window);
                PostQuitMessage(0);
            });
            desk.Run(facewindow::RunFaceWindow, script);
        }
        // Asserted because the loop below indexes the vector in the same order of sizes.
        ASSERT_EQ(aside.size(), 6u);
        int index = 0;
        for (int size : {16, 22, 24, 32, 48, 64}) {
            const platform::Framebuffer resized = PaintFace(FaceCase{"resized", size, size, elapsed, true, IDC_HHMM});
            EXPECT_EQ(aside[index].width, size);
            EXPECT_TRUE(aside[index].pixels == resized.pixels) << size << " px, elapsed " << elapsed;
            ++index;
        }
        EXPECT_TRUE(kept.pixels == PaintFace(own).pixels) << "the window's own face, elapsed " << elapsed;
    }
}

// Digits are five rows high at 16 pixels, seven at 22 and eight at 24. At 22 pixels the digits of
// 8.9 are four pixels wide, while those of 12:47 shrink to three to make room for the tens digit.
INSTANTIATE_TEST_SUITE_P(
    Faces, SmallClockFacePixels,
    testing::Values(
        SmallFace{"OneFifteenAt22", 3600 + 15 * 60, IDC_HHMM,
                  {"######################", "#....................#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "#....................#", "#....#......#...##...#", "#....#......#..#.....#",
                   "#....#..#...#..#.....#", "#...............##...#", "#....#..#...#.....#..#",
                   "#....#......#.....#..#", "#....#......#...##...#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "######################"}},
        SmallFace{"TwelveFortySevenAt22", 12 * 3600 + 47 * 60, IDC_HHMM,
                  {"######################", "#....................#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "#....................#", "#...#...#....#.#..#..#", "#...#....#...#.#...#.#",
                   "#...#....#.#.#.#...#.#", "#.......#.....#......#", "#...#..#...#...#...#.#",
                   "#...#..#.......#...#.#", "#...#...#......#...#.#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "######################"}},
        SmallFace{"EightPointNineAt22", 8 * 3600 + 90 * 36, IDC_HHH,
                  {"######################", "#....................#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "#....................#", "#...##.....##........#", "#..#..#...#..#.......#",
                   "#..#..#...#..#.......#", "#...##.....##........#", "#..#..#......#.......#",
                   "#..#..#......#.......#", "#...##..#..##........#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "#....................#", "#....................#", "#....................#",
                   "######################"}},
        SmallFace{"OneFifteenAt16", 3600 + 15 * 60, IDC_HHMM,
                  {"################", "#..............#", "#..............#", "#..............#",
                   "#..............#", "#..#.....#...#.#", "#..#..#..#..#..#", "#............#.#",
                   "#..#..#..#....##", "#..#.....#...#.#", "#..............#", "#..............#",
                   "#..............#", "#..............#", "#..............#", "################"}},
        SmallFace{"TwelveFortySevenAt24", 12 * 3600 + 47 * 60, IDC_HHMM,
                  {"########################", "#......................#", "#......................#",
                   "#......................#", "#......................#", "#......................#",
                   "#......................#", "#......................#", "#....#...#....#.#..#...#",
                   "#....#....#...#.#...#..#", "#....#....#.#.#.#...#..#", "#........#.....#.......#",
                   "#....#..#.......#...#..#", "#....#..#...#...#...#..#", "#....#..#.......#...#..#",
                   "#....#...#......#...#..#", "#......................#", "#......................#",
                   "#......................#", "#......................#", "#......................#",
                   "#......................#", "#......................#", "########################"}}),
    [](const testing::TestParamInfo<SmallFace>& info) { return std::string(info.param.name); });

// The times sit on edges: 35999 seconds is 9:59 and 36000 is 10:00, where the tens digit appears;
// 3599 is .99, just short of a full hour; 17940 is 498 hundredths, cut to 4.9. The sizes cover
// whole cells at 32 and 64, leftover pixels at 40, and sides of 12 with no cells.
INSTANTIATE_TEST_SUITE_P(
    Faces, ClockFacePixels,
    testing::Values(
        FaceCase{"StoppedZeroInMinutes", 32, 32, 0, false, IDC_HHMM},
        FaceCase{"NineFiftyNineHasNoTensDigit", 32, 32, 35999, true, IDC_HHMM},
        FaceCase{"TenHoursLightsTheTensOne", 32, 32, 36000, true, IDC_HHMM},
        FaceCase{"TenthsCutNotRounded", 32, 32, 359, true, IDC_HHH},
        FaceCase{"OneTenth", 32, 32, 360, true, IDC_HHH},
        FaceCase{"FourPointNine", 32, 32, 4 * 3600 + 59 * 60, false, IDC_HHH},
        FaceCase{"HundredthsNinetyNine", 32, 32, 3599, true, IDC_HHHH},
        FaceCase{"AllDigitsInMinutes", 32, 32, 8 * 3600 + 47 * 60, true, IDC_HHMM},
        FaceCase{"AllOtherDigitsInHundredths", 32, 32, 5 * 3600 + 63 * 36, true, IDC_HHHH},
        FaceCase{"DoubledAt64", 64, 64, 12 * 3600 + 34 * 60, true, IDC_HHMM},
        FaceCase{"LeftoverPixelsAt40", 40, 40, 3600 + 6 * 60, false, IDC_HHMM},
        // Below the smallest tray icon a side has no cells at all.
        FaceCase{"NoCellHeight", 40, 12, 600, true, IDC_HHMM},
        FaceCase{"NoCellWidth", 12, 40, 600, true, IDC_HHMM},
        FaceCase{"TooSmallBothWays", 12, 12, 600, true, IDC_HHMM},
        FaceCase{"HundredHoursDrawsNoTensDigit", 32, 32, 360000, true, IDC_HHMM},
        FaceCase{"ClockSetBackDrawsNoNegativeDigit", 32, 32, -300, true, IDC_HHMM}),
    [](const testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

}  // namespace
