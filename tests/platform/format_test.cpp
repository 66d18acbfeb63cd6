// format_test.cpp — formatting by the printf rules the program relies on, cut at a character
// boundary, and the comparison that folds only A to Z.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win.h"

namespace {

// Runs the program's own formatter and comparison against written-out results and, for plain
// integer conversions, against the C library. The formatting tables pass through one helper that
// calls wsnprintf on a prefilled buffer, checks the returned length against the text, and hands
// back a string. The capacity given includes the terminator, so size 5 leaves room for four bytes.
// The tables name the expected text by hand where the cut at a UTF-8 character makes the result
// differ from printf.
template <typename... Values>
std::string Formatted(int size, const char* format, Values... values) {
    char buffer[2048];
    // With no zero byte left in the buffer, the terminator that strlen finds must have been
    // written by the call.
    std::memset(buffer, '#', sizeof buffer);
    int length = wsnprintf(buffer, size, format, values...);
    // The returned length is what was stored, not what the full text would have needed, so this
    // also holds for cut results.
    EXPECT_EQ(length, static_cast<int>(std::strlen(buffer))) << format;
    return buffer;
}

// A width is a minimum, so "%02d" leaves 123 whole. A string precision counts bytes but keeps
// characters whole: "%.1s" on a two-byte character gives nothing, and "%.3s" keeps "a" and one
// such character. The LONG_MIN row needs a 64-bit long.
TEST(Format, ConversionsTheProgramUses) {
    struct Row {
        std::string actual;
        const char* expected;
    } rows[] = {
        {Formatted(64, "%02d:%02d", 5, 7), "05:07"},
        {Formatted(64, "%02d", 123), "123"},
        {Formatted(64, "%02ld", 7L), "07"},
        {Formatted(64, "%02ld", 100L), "100"},
        {Formatted(64, "%1ld.%02ld", 0L, 5L), "0.05"},
        {Formatted(64, "%1ld", 99999L), "99999"},
        {Formatted(64, "%d|%ld", -42, -7L), "-42|-7"},
        {Formatted(64, "%02d", -5), "-5"},
        {Formatted(64, "%s\t%s\t%s", "01/02/93", "09:05", "1:30"), "01/02/93\t09:05\t1:30"},
        {Formatted(64, "%s", ""), ""},
        {Formatted(64, "%.2s|%-5s|%5s", "abcdef", "ab", "cd"), "ab|ab   |   cd"},
        {Formatted(64, "%.1s|%.3s", "\xC3\xA9", "a\xC3\xA9\xC3\xA9"), "|a\xC3\xA9"},
        {Formatted(64, "%c%c", 'O', 'K'), "OK"},
        {Formatted(64, "100%%"), "100%"},
        {Formatted(64, "%ld", LONG_MIN), "-9223372036854775808"},
        {Formatted(64, "%s", static_cast<const char*>(nullptr)), "(null)"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected);
}

TEST(Format, NumbersAgreeWithPrintf) {
    const char* formats[] = {"%d", "%i", "%5d", "%-5d|", "%05d", "%.3d", "%+d", "% d", "%u",
                             "%x", "%X", "%08x", "%#x", "%-8X|", "%3u"};
    // INT_MIN has no positive counterpart in an int, so it catches a formatter that simply negates
    // before writing digits. Negative values also go through the unsigned conversions, where -1
    // under "%x" is ffffffff.
    const int values[] = {0, 1, -1, 7, -42, 12345, INT_MAX, INT_MIN};
    for (const char* format : formats) {
        for (int value : values) {
            char expected[64];
            std::snprintf(expected, sizeof expected, format, value);
            EXPECT_EQ(Formatted(64, format, value), expected) << format << " " << value;
        }
    }
    const char* longFormats[] = {"%ld", "%li", "%02ld", "%-6ld|", "%lu", "%lx", "%1ld"};
    const long longValues[] = {0L, 9L, -9L, 100000L, LONG_MAX, LONG_MIN};
    for (const char* format : longFormats) {
        for (long value : longValues) {
            char expected[64];
            std::snprintf(expected, sizeof expected, format, value);
            EXPECT_EQ(Formatted(64, format, value), expected) << format << " " << value;
        }
    }
}

TEST(Format, CutsAtTheCapacityOnACharacterBoundary) {
    // "%05d" of 42 is "00042", and size 3 keeps two bytes of it. In the two-byte row four bytes
    // fit, but the fourth would be half of the second character, so three remain.
    struct Row {
        const char* name;
        std::string actual;
        const char* expected;
    } rows[] = {
        {"fits exactly", Formatted(5, "%s", "abcd"), "abcd"},
        {"cut to size - 1", Formatted(5, "%s", "abcdef"), "abcd"},
        {"cut inside a number", Formatted(3, "%05d", 42), "00"},
        {"two-byte character not split", Formatted(5, "a%s", "\xC3\xA9\xC3\xA9"), "a\xC3\xA9"},
        {"three-byte character not split", Formatted(3, "\xE2\x82\xAC"), ""},
        {"four-byte character kept whole", Formatted(5, "\xF0\x9F\x95\x90x"), "\xF0\x9F\x95\x90"},
        {"size 1", Formatted(1, "%s", "abc"), ""},
        {"width beyond the capacity", Formatted(4, "%100d", 1), "   "},
    };
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.name;

    // Formatted cannot test size 0: nothing is written, not even a terminator, and its strlen
    // would run past the buffer.
    char untouched = '#';
    EXPECT_EQ(wsnprintf(&untouched, 0, "%s", "abc"), 0);
    EXPECT_EQ(untouched, '#');
}

TEST(Format, WsprintfAssumesAThousandAndTwentyFourBytes) {
    std::string text(2000, 'x');
    // The buffer could hold all 2000 characters, so a missing limit would show as a wrong length
    // and not as an overrun.
    char buffer[2048];
    EXPECT_EQ(wsprintf(buffer, "%s", text.c_str()), 1023);
    EXPECT_EQ(std::strlen(buffer), 1023u);
    EXPECT_EQ(wsprintf(buffer, "%s %s", "Notepad", "WORK.LOG"), 16);
    EXPECT_STREQ(buffer, "Notepad WORK.LOG");
}

TEST(Compare, StrcmpiFoldsOnlyTheLettersAToZ) {
    // The "[" and "{" row differs only by the bit that separates letter cases, so folding by that
    // bit alone would wrongly make them equal. "a" sorts before "B" only once both are folded.
    struct Row {
        const char* a;
        const char* b;
        int sign;
    } rows[] = {
        {"On", "oN", 0},
        {"NO", "no", 0},
        {"hh:mm", "HH:MM", 0},
        {"", "", 0},
        {"\xC3\x89", "\xC3\xA9", -1},   // É and é: not letters A to Z
        {"a", "ab", -1},
        {"ab", "a", 1},
        {"a", "B", -1},
        {"_", "a", -1},                 // folded to lower case, so "_" sorts before the letters
        {"[", "{", -1},
        {"\xFF", "a", 1},               // bytes compare unsigned
    };
    for (const Row& row : rows) {
        int result = strcmpi(row.a, row.b);
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((result > 0) - (result < 0), row.sign) << row.a << " vs " << row.b;
    }
}

}  // namespace
