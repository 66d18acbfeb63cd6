// What reaches the clock window from outside: the end of the session by signal, a change of
// the settings file on disk, and its own timers on time.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/qt/desk.h"

namespace qt_test {
namespace {

bool Received(UINT message) { return !DeliveriesOf(message).empty(); }

TEST_F(DesktopTest, SignalsEndTheSessionThenCancelTheDialogThatHoldsItUp) {
    desk.WatchSessionEnd();
    int dialogResult = 0;
    // As the program does: the end of the session asks for a comment, then closes.
    Program.window = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_QUERYENDSESSION) return std::nullopt;
        dialogResult = DialogBox(nullptr, "TYPING", window, TestDialogProcedure);
        DestroyWindow(window);
        return 1;
    };
    Then("SIGTERM", [] { std::raise(SIGTERM); });
    Until("the comment dialog opens", [] { return platform::ActiveDialog() != nullptr; });
    Then("SIGINT", [] { std::raise(SIGINT); });
    Run([] {
        MakeClock();
        return MessageLoop();
    });
    EXPECT_TRUE(Received(WM_QUERYENDSESSION));
    EXPECT_EQ(dialogResult, IDCANCEL) << "cancelled as Escape does";
    EXPECT_EQ(desk.SessionEnd()->Requests(), 2);
}

TEST_F(DesktopTest, ThirdRequestToEndTheSessionEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            desktop::SessionEndWatch watch;
            watch.Request();
            watch.Request();
            watch.Request();
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(DesktopTest, WaitCursorShowsWhileTheProgramAsksForIt) {
    auto shape = [] { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR kept = SetCursor(wait);
    ShowCursor(TRUE);
    EXPECT_EQ(shape(), Qt::WaitCursor);
    ShowCursor(FALSE);
    SetCursor(kept);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvironmentGuard() {
        if (had_) qputenv(name_, old_); else qunsetenv(name_);
    }
private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST_F(DesktopTest, ChangesOfTheSettingsFileReachTheWindowAlsoByReplace) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString path = folder.filePath("win.ini");
    WriteFile(path, "[intl]\nsTime=:\n");
    EnvironmentGuard settings("HOURVEX_WININI", QFile::encodeName(path));
    desk.WatchSettingsFile();
    HWND clock = nullptr;
    auto changes = [] { return DeliveriesOf(WM_WININICHANGE).size(); };
    Then("replace it, as a write does", [&] {
        WriteFile(folder.filePath("win.ini.new"), "[intl]\nsTime=.\n");
        ASSERT_EQ(std::rename(QFile::encodeName(folder.filePath("win.ini.new")).constData(),
                              QFile::encodeName(path).constData()), 0);
    });
    Until("one change arrives", [&] { return changes() == 1; });
    Then("write it in place", [&] { WriteFile(path, "[intl]\nsTime=-\n"); });
    Until("a second change arrives", [&] { return changes() == 2; });
    Then("delete it", [&] { QFile::remove(path); });
    Until("a third change arrives", [&] { return changes() == 3; });
    Then("done", [&] { DestroyWindow(clock); });
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
    EXPECT_EQ(changes(), 3u);
}

TEST_F(DesktopTest, TimerMessagesComeWhenDueNeverBefore) {
    constexpr UINT PERIOD_MS = 40;
    std::vector<std::int64_t> ticks;
    std::int64_t started = 0;
    Program.window = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_TIMER) return std::nullopt;
        ticks.push_back(desk.NowMilliseconds());
        if (ticks.size() == 3) DestroyWindow(window);
        return 0;
    };
    Run([&] {
        HWND clock = MakeClock();
        started = desk.NowMilliseconds();
        SetTimer(clock, 1, PERIOD_MS, nullptr);
        return MessageLoop();
    });
    ASSERT_EQ(ticks.size(), 3u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - started, static_cast<std::int64_t>((i + 1) * PERIOD_MS)) << "tick " << i;
}

}  // namespace
}  // namespace qt_test
