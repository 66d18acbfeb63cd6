// utf8_test.cpp — the UTF-8 rules everyone calls: counting characters, one character's code
// point, and a read cut inside a character.
#include <string>

#include <gtest/gtest.h>

#include "platform/utf8.h"

namespace {

TEST(Utf8, CharactersCodePointsAndIncompleteEnds) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t characters;
        long codePoint;        // -1: not exactly one whole character
        std::size_t whole;     // the length without an incomplete character at the end
    } rows[] = {
        {"empty", "", 0, -1, 0},
        {"ASCII", "a", 1, 'a', 1},
        {"two ASCII", "ab", 2, -1, 2},
        {"two bytes", "\xC3\xA9", 1, 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", 1, 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 1, 0x1F600, 4},
        {"a lead byte alone", "x\xE2", 2, -1, 1},
        {"a lead byte and one of two", "x\xE2\x82", 2, -1, 1},
        {"four bytes, one missing", "\xF0\x9F\x98", 1, -1, 0},
        {"a stray continuation byte", "\x82", 1, -1, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(platform::Utf8CharacterCount(row.text.data(), row.text.size()), row.characters) << row.name;
        EXPECT_EQ(platform::Utf8OnlyCodePoint(row.text.data(), row.text.size()), row.codePoint) << row.name;
        EXPECT_EQ(platform::Utf8WholeLength(row.text.data(), row.text.size()), row.whole) << row.name;
    }
}

}  // namespace
