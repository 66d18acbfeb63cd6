// todayline_test.cpp — the fallback window's line with today's total in its whole part: the
// answer stays whole, and the log's name keeps its first characters, cut at its end.
#include <QtCore/QString>

#include "tests/harness/desktop.h"

namespace qt_test {
namespace {

using namespace harness;
using DesktopTest = On<DesktopStage>;

TEST_F(DesktopTest, TheLineWithTodaysTotalStillShowsTheStartOfTheLogsName) {
    HWND clock = nullptr;
    auto mini = [&] { return desk.MiniWindowOf(clock); };
    Until("the text has come in below the face", [&] { return mini()->height() > 64; });
    Then("the answer with today's total and a long log name",
         [&] { SetIconLine(clock, "01:15 running -- today 06:40", "work.log-of-a-long-project"); });
    Then("the answer whole, the name's start shown and cut", [&] {
        const QString shown = mini()->LineShown();
        EXPECT_TRUE(shown.startsWith("01:15 running -- today 06:40 -- work.l")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        DestroyWindow(clock);
    });
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
}

}  // namespace
}  // namespace qt_test
