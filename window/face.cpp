// face.cpp — the clock face: segment digits on a grid of 32 x 32 cells that covers the client
// area, so the face scales with the icon size in whole pixels and a 32 x 32 icon has one-pixel
// cells.
#include "window/window.h"

#include <algorithm>
#include <initializer_list>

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

bool Compact(int side) { return side >= SMALLEST_COMPACT_FACE && side < FACE_GRID; }

// Pixel widths of the 32 grid lines to edges, from the first line.
void ToEdges(const int (&widths)[FACE_GRID], std::int16_t (&edges)[FACE_GRID + 1]) {
    edges[0] = 0;
    for (int i = 0; i < FACE_GRID; ++i) edges[i + 1] = static_cast<std::int16_t>(edges[i] + widths[i]);
}

void UniformEdges(int cell, std::int16_t (&edges)[FACE_GRID + 1]) {
    for (int i = 0; i <= FACE_GRID; ++i) edges[i] = static_cast<std::int16_t>(i * cell);
}

// Pixels go to the columns in this order, each grant whole or not at all, so the digits stay
// alike: the frame, the strokes of the digits shown (a digit box's columns 0, 3 and 4: its
// sides and the one's stem) and the colon, the gaps between them, then margins and the
// digits' insides. Whatever is left widens the margins.
void CompactColumns(int width, bool hoursTens, int (&widths)[FACE_GRID]) {
    for (int& w : widths) w = 0;
    int left = width;
    auto grant = [&](std::initializer_list<int> columns) {
        if (static_cast<int>(columns.size()) > left) return;
        for (int column : columns) ++widths[column];
        left -= static_cast<int>(columns.size());
    };
    grant({0, 31});
    grant({10, 13, 14, SEPARATOR_COLUMN, 18, 21, 22, 24, 27, 28});
    if (hoursTens) grant({4, 7, 8});
    grant({15, 17});
    grant({23});
    if (hoursTens) grant({9});
    grant({1});
    grant({30});
    if (hoursTens) grant({6, 12, 20, 26}); else grant({12, 20, 26});
    grant({2, 29});
    if (hoursTens) grant({5, 11, 19, 25}); else grant({11, 19, 25});
    for (int margin = 3; left > 0; margin = margin == 3 ? 29 : 3) grant({margin});
}

// The digits keep the height the grid gives them (10 of 32 rows), at least five pixels (bar,
// upper sides, middle bar, lower sides, bar), centred between the frame's sides; their upper
// and lower sides share the rest as 3 to 4, and each dot of the colon sits where the grid
// puts it, inside the sides' rows.
void CompactRows(int height, int (&heights)[FACE_GRID]) {
    for (int& h : heights) h = 0;
    const int digits = std::max(5, (height * 10 + 16) / 32);
    const int sides = digits - 3;
    const int upper = std::max(1, (sides * 3 + 3) / 7);
    const int lower = sides - upper;
    const int dot = upper >= 3 ? 2 : 1;
    const int margins = height - 2 - digits;
    heights[0] = heights[31] = 1;
    heights[1] = margins / 2;
    heights[DIGIT_ROW] = 1;
    heights[12] = upper - dot;
    heights[13] = dot;
    heights[15] = 1;
    heights[16] = (lower - dot) / 2;
    heights[17] = dot;
    heights[19] = lower - dot - heights[16];
    heights[20] = 1;
    heights[21] = margins - margins / 2;
}

}  // namespace

void SetFaceGeometry(LPARAM size) {
    Face.clientWidth = static_cast<std::int16_t>(LOWORD(size));
    Face.clientHeight = static_cast<std::int16_t>(HIWORD(size));
    Face.cellWidth = static_cast<std::int16_t>(Face.clientWidth / 32);
    Face.cellHeight = static_cast<std::int16_t>(Face.clientHeight / 32);
    if (Compact(Face.clientHeight)) {
        int heights[FACE_GRID];
        CompactRows(Face.clientHeight, heights);
        ToEdges(heights, Face.rowTop);
    } else {
        UniformEdges(Face.cellHeight, Face.rowTop);
    }
    LayOutFaceColumns(false);
}

void LayOutFaceColumns(bool hoursTens) {
    if (Compact(Face.clientWidth)) {
        int widths[FACE_GRID];
        CompactColumns(Face.clientWidth, hoursTens, widths);
        ToEdges(widths, Face.columnLeft);
    } else {
        UniformEdges(Face.cellWidth, Face.columnLeft);
    }
}

void DrawDigit(HDC dc, HBRUSH brush, std::int16_t column, std::int16_t row, std::int16_t digit) {
    // Over 99 hours, or a clock set back below zero, has no digit to show; the table has
    // rows for 0 to 9 only.
    if (digit < 0 || digit > 9) return;
    for (const std::int16_t* entry = DigitSegments[digit]; *entry != 0; ++entry) {
        const Segment& s = SegmentRects[*entry - 1];
        FillCells(dc, brush, Face.columnLeft[column + s.x], Face.rowTop[row + s.y],
                  Face.columnLeft[column + s.x + s.width], Face.rowTop[row + s.y + s.height]);
    }
}

void PaintClockFace(HDC dc) {
    const ElapsedParts parts = BreakElapsed(Clock.elapsed);
    const std::int64_t hours = parts.hours;
    LayOutFaceColumns(hours / 10 > 0 && hours / 10 <= 9);
    const std::int16_t* x = Face.columnLeft;
    const std::int16_t* y = Face.rowTop;
    // The frame is as thick as the grid's first column and row: a cell, or one pixel.
    const int cw = x[1];
    const int ch = y[1];
    const int w = Face.clientWidth;
    const int h = Face.clientHeight;

    HBRUSH brush = CreateSolidBrush(Clock.running ? RUNNING_COLOR : STOPPED_COLOR);
    HGDIOBJ kept = SelectObject(dc, brush);

    if (hours / 10 != 0) {
        DrawDigit(dc, brush, HOURS_TENS_COLUMN, DIGIT_ROW, static_cast<std::int16_t>(hours / 10));
    }
    DrawDigit(dc, brush, HOURS_UNITS_COLUMN, DIGIT_ROW, static_cast<std::int16_t>(hours % 10));

    const bool hoursAndMinutes = Choices.formatChoice == IDC_HHMM;
    if (hoursAndMinutes) {
        FillCells(dc, brush, x[SEPARATOR_COLUMN], y[13], x[17], y[15]);
        FillCells(dc, brush, x[SEPARATOR_COLUMN], y[17], x[17], y[19]);
    } else {
        FillCells(dc, brush, x[SEPARATOR_COLUMN], y[20], x[17], y[21]);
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
