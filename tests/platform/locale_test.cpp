// locale_test.cpp — the locale's texts for dates, times and numbers, as the environment names
// the locale.
#include <string>

#include <gtest/gtest.h>

#include "platform/win.h"
#include "tests/locales/localeguard.h"

namespace {

// Asks GetLocaleText for one item at a time under a locale chosen by LocaleGuard and compares the
// bytes. Text also checks that the count returned is the text's length without its terminator. Its
// size may be at most 64, the length of the buffer.
std::string Text(UINT item, int size = 64) {
    char buffer[64];
    int count = GetLocaleText(item, buffer, size);
    EXPECT_EQ(count, static_cast<int>(std::string(buffer).size()));
    return buffer;
}

TEST(LocaleText, GivesTheNamedLocalesFacts) {
    struct Row {
        const char* locale;
        UINT item;
        const char* text;
    } rows[] = {
        {"C.UTF-8", LOCALE_TIME_NAME, "C.UTF-8"},
        {"C.UTF-8", LOCALE_DATE_PICTURE, "%m/%d/%y"},
        {"POSIX", LOCALE_TIME_NAME, "C"},
        {"de_DE.UTF-8", LOCALE_TIME_NAME, "de_DE.UTF-8"},
        {"de_DE.UTF-8", LOCALE_DATE_PICTURE, "%d.%m.%Y"},
        {"de_DE.UTF-8", LOCALE_DECIMAL, ","},
        {"en_US.UTF-8", LOCALE_TIME_PICTURE, "%r"},
        {"en_US.UTF-8", LOCALE_12HOUR_PICTURE, "%I:%M:%S %p"},
        {"ja_JP.UTF-8", LOCALE_AM, "\xE5\x8D\x88\xE5\x89\x8D"},   // 午前
        {"ja_JP.UTF-8", LOCALE_PM, "\xE5\x8D\x88\xE5\xBE\x8C"},   // 午後
        // A locale that is not installed is the C locale.
        {"xx_YY.UTF-8", LOCALE_TIME_NAME, "C"},
        {"xx_YY.UTF-8", LOCALE_DECIMAL, "."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " item " + std::to_string(row.item));
        LocaleGuard locale(row.locale);
        // The xx_YY rows need a locale that is missing, so they are not skipped. For other rows a
        // missing locale ends the whole test, later rows included.
        if (row.locale[0] != 'x' && !locale.Available()) GTEST_SKIP() << locale.Missing();
        EXPECT_EQ(Text(row.item), row.text);
    }
}

TEST(LocaleText, CutsAtAWholeCharacterAndKnowsNoOtherItem) {
    LocaleGuard locale("ja_JP.UTF-8");
    if (!locale.Available()) GTEST_SKIP() << locale.Missing();
    // Six bytes leave five for text. Each character takes three, so the second does not fit and is
    // dropped whole.
    EXPECT_EQ(Text(LOCALE_AM, 6), "\xE5\x8D\x88");
    EXPECT_EQ(Text(99), "");
}

}  // namespace
