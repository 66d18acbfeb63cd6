// face.cpp — the clock face: segment digits on a grid of 32 x 32 cells that covers the client
// area, so the face scales with the icon size in whole pixels and a 32 x 32 icon has one-pixel
// cells.
#include "window/window.h"

#include "timing/timing.h"

FaceGeometry Face;

// Cells relative to the top-left cell of a 5 x 10 digit box. The ordinary bars leave the
// corner cells dark (cut corners); only the long bars 10 to 12 reach into them.
const Segment SegmentRects[12] = {
    {0, 1, 1, 3},   // 1 upper-left bar
    {1, 0, 3, 1},   // 2 top bar
    {4, 1, 1, 3},   // 3 upper-right bar
    {1, 4, 3, 1},   // 4 middle bar
    {0, 5, 1, 4},   // 5 lower-left bar
    {4, 5, 1, 4},   // 6 lower-right bar
    {1, 9, 3, 1},   // 7 bottom bar
    {3, 0, 1, 4},   // 8 upper stem of the one
    {3, 5, 1, 5},   // 9 lower stem of the one
    {0, 0, 1, 4},   // 10 long upper-left bar of the four
    {4, 0, 1, 4},   // 11 long upper-right bar of the four
    {4, 5, 1, 5},   // 12 long lower-right bar of the four and the seven
};

const std::int16_t DigitSegments[10][8] = {
    {1, 2, 3, 5, 6, 7, 0},
    {8, 9, 0},
    {2, 3, 4, 5, 7, 0},
    {2, 3, 4, 6, 7, 0},
    {10, 4, 11, 12, 0},
    {2, 1, 4, 6, 7, 0},
    {2, 1, 4, 6, 7, 5, 0},
    {2, 3, 12, 0},
    {2, 1, 3, 4, 6, 7, 5, 0},
    {2, 1, 3, 4, 6, 7, 0},
};

namespace {

constexpr std::int16_t DIGIT_ROW = 11;
constexpr std::int16_t HOURS_TENS_COLUMN = 4;
constexpr std::int16_t HOURS_UNITS_COLUMN = 10;
constexpr std::int16_t SEPARATOR_COLUMN = 16;
constexpr std::int16_t THIRD_DIGIT_COLUMN = 18;
constexpr std::int16_t FOURTH_DIGIT_COLUMN = 24;

void FillCells(HDC dc, HBRUSH brush, int left, int top, int right, int bottom) {
    RECT rect{left, top, right, bottom};
    FillRect(dc, &rect, brush);
}

}  // namespace

void SetFaceGeometry(LPARAM size) {
    Face.clientWidth = static_cast<std::int16_t>(LOWORD(size));
    Face.clientHeight = static_cast<std::int16_t>(HIWORD(size));
    Face.cellWidth = static_cast<std::int16_t>(Face.clientWidth / 32);
    Face.cellHeight = static_cast<std::int16_t>(Face.clientHeight / 32);
}

void DrawDigit(HDC dc, HBRUSH brush, std::int16_t column, std::int16_t row, std::int16_t digit) {
    // Over 99 hours, or a clock set back below zero, has no digit to show; the table has
    // rows for 0 to 9 only.
    if (digit < 0 || digit > 9) return;
    const std::int16_t cw = Face.cellWidth;
    const std::int16_t ch = Face.cellHeight;
    for (const std::int16_t* entry = DigitSegments[digit]; *entry != 0; ++entry) {
        const Segment& s = SegmentRects[*entry - 1];
        const std::int16_t left = static_cast<std::int16_t>((column + s.x) * cw);
        const std::int16_t top = static_cast<std::int16_t>((row + s.y) * ch);
        FillCells(dc, brush, left, top, left + s.width * cw, top + s.height * ch);
    }
}

void PaintClockFace(HDC dc) {
    const int cw = Face.cellWidth;
    const int ch = Face.cellHeight;
    const int w = Face.clientWidth;
    const int h = Face.clientHeight;

    HBRUSH brush = CreateSolidBrush(Clock.running ? RUNNING_COLOR : STOPPED_COLOR);
    HGDIOBJ kept = SelectObject(dc, brush);

    const ElapsedParts parts = BreakElapsed(Clock.elapsed);
    const std::int64_t hours = parts.hours;
    if (hours / 10 != 0) {
        DrawDigit(dc, brush, HOURS_TENS_COLUMN, DIGIT_ROW, static_cast<std::int16_t>(hours / 10));
    }
    DrawDigit(dc, brush, HOURS_UNITS_COLUMN, DIGIT_ROW, static_cast<std::int16_t>(hours % 10));

    const bool hoursAndMinutes = Choices.formatChoice == IDC_HHMM;
    if (hoursAndMinutes) {
        FillCells(dc, brush, SEPARATOR_COLUMN * cw, 13 * ch, 17 * cw, 15 * ch);
        FillCells(dc, brush, SEPARATOR_COLUMN * cw, 17 * ch, 17 * cw, 19 * ch);
    } else {
        FillCells(dc, brush, SEPARATOR_COLUMN * cw, 20 * ch, 17 * cw, 21 * ch);
    }

    if (hoursAndMinutes) {
        const std::int64_t minutes = parts.minutes;
        DrawDigit(dc, brush, THIRD_DIGIT_COLUMN, DIGIT_ROW, static_cast<std::int16_t>(minutes / 10));
        DrawDigit(dc, brush, FOURTH_DIGIT_COLUMN, DIGIT_ROW, static_cast<std::int16_t>(minutes % 10));
    } else {
        const std::int64_t hundredths = parts.hundredths;
        DrawDigit(dc, brush, THIRD_DIGIT_COLUMN, DIGIT_ROW, static_cast<std::int16_t>(hundredths / 10));
        if (Choices.formatChoice == IDC_HHHH) {
            DrawDigit(dc, brush, FOURTH_DIGIT_COLUMN, DIGIT_ROW, static_cast<std::int16_t>(hundredths % 10));
        }
    }

    FillCells(dc, brush, 0, 0, w, ch);        // top
    FillCells(dc, brush, w - cw, 0, w, h);    // right
    FillCells(dc, brush, 0, h - ch, w, h);    // bottom
    FillCells(dc, brush, 0, 0, cw, h);        // left

    SelectObject(dc, kept);
    DeleteObject(brush);
}
