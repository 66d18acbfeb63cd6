// face.cpp — the clock face: segment digits on a grid of 32 x 32 cells that covers the client
// area, so the face scales with the icon size in whole pixels and a 32 x 32 icon has one-pixel
// cells.
#include "window/window.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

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

constexpr int PLACES = 4;
constexpr std::int16_t PLACE_COLUMNS[PLACES] = {HOURS_TENS_COLUMN, HOURS_UNITS_COLUMN, THIRD_DIGIT_COLUMN,
                                                FOURTH_DIGIT_COLUMN};
constexpr std::int16_t NO_DIGIT = -1;

// What the face shows: its colour, its format and the digit at each place, hours tens first.
struct FaceContent {
    bool running;
    int format;
    std::int16_t digits[PLACES];
};

// What the window's own pixels show since its last paint. A change of size, a paint aside
// at another size among them, forgets it: the columns are laid out anew then, without the
// hours' tens, so the boxes of the digits shown may no longer be where the columns say.
std::optional<FaceContent> Painted;

FaceContent ContentNow() {
    const ElapsedParts parts = BreakElapsed(Clock.elapsed);
    const std::int64_t hours = parts.hours;
    FaceContent content{Clock.running != 0, Choices.formatChoice, {NO_DIGIT, NO_DIGIT, NO_DIGIT, NO_DIGIT}};
    // Over 99 hours the tens have no digit to show, as below zero.
    if (hours / 10 > 0 && hours / 10 <= 9) content.digits[0] = static_cast<std::int16_t>(hours / 10);
    content.digits[1] = static_cast<std::int16_t>(hours % 10);
    if (Choices.formatChoice == IDC_HHMM) {
        content.digits[2] = static_cast<std::int16_t>(parts.minutes / 10);
        content.digits[3] = static_cast<std::int16_t>(parts.minutes % 10);
    } else {
        content.digits[2] = static_cast<std::int16_t>(parts.hundredths / 10);
        if (Choices.formatChoice == IDC_HHHH) content.digits[3] = static_cast<std::int16_t>(parts.hundredths % 10);
    }
    return content;
}

RECT DigitBox(std::int16_t column) {
    return RECT{Face.columnLeft[column], Face.rowTop[DIGIT_ROW], Face.columnLeft[column + 5],
                Face.rowTop[DIGIT_ROW + 10]};
}

}  // namespace

void SetFaceGeometry(LPARAM size) {
    Painted.reset();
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

void InvalidateFaceChange(HWND window) {
    const FaceContent now = ContentNow();
    const bool sameLayout = Painted && Painted->running == now.running && Painted->format == now.format &&
                            (Painted->digits[0] == NO_DIGIT) == (now.digits[0] == NO_DIGIT);
    bool moved = false;
    for (int place = 0; sameLayout && place < PLACES; ++place) {
        if (Painted->digits[place] == now.digits[place]) continue;
        const RECT box = DigitBox(PLACE_COLUMNS[place]);
        InvalidateRect(window, &box, TRUE);
        moved = true;
    }
    // The tip and the line under the face follow a paint, so a change that moves no digit
    // still repaints.
    if (!moved) InvalidateRect(window, nullptr, TRUE);
}

void PaintClockFace(HDC dc) {
    const FaceContent content = ContentNow();
    LayOutFaceColumns(content.digits[0] != NO_DIGIT);
    const std::int16_t* x = Face.columnLeft;
    const std::int16_t* y = Face.rowTop;
    // The frame is as thick as the grid's first column and row: a cell, or one pixel.
    const int cw = x[1];
    const int ch = y[1];
    const int w = Face.clientWidth;
    const int h = Face.clientHeight;

    HBRUSH brush = CreateSolidBrush(content.running ? RUNNING_COLOR : STOPPED_COLOR);
    HGDIOBJ kept = SelectObject(dc, brush);

    for (int place = 0; place < PLACES; ++place) {
        DrawDigit(dc, brush, PLACE_COLUMNS[place], DIGIT_ROW, content.digits[place]);
    }
    if (content.format == IDC_HHMM) {
        FillCells(dc, brush, x[SEPARATOR_COLUMN], y[13], x[17], y[15]);
        FillCells(dc, brush, x[SEPARATOR_COLUMN], y[17], x[17], y[19]);
    } else {
        FillCells(dc, brush, x[SEPARATOR_COLUMN], y[20], x[17], y[21]);
    }

    FillCells(dc, brush, 0, 0, w, ch);        // top
    FillCells(dc, brush, w - cw, 0, w, h);    // right
    FillCells(dc, brush, 0, h - ch, w, h);    // bottom
    FillCells(dc, brush, 0, 0, cw, h);        // left

    SelectObject(dc, kept);
    DeleteObject(brush);
    Painted = content;
}
