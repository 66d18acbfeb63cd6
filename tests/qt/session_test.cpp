// session_test.cpp — what reaches the clock window from outside: the end of the session by
// signal, a change of the settings file on disk, and its own timers on time.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/harness/desktop.h"

namespace qt_test {
namespace {

using namespace harness;
using DesktopTest = On<DesktopStage>;

TEST_F(DesktopTest, SignalsThatComeTogetherAreEachARequestAndNoneEndsTheProcess) {
    // Must come before the signals are raised: by default each of the three would end the process.
    desk.WatchSessionEnd();
    Recorded.window = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_QUERYENDSESSION) return std::nullopt;
        // Counts the request being handled as well, so the clock goes at the third. Destroying it
        // earlier would leave no window for the later ones.
        if (DeliveriesOf(WM_QUERYENDSESSION).size() == 3) DestroyWindow(window);
        return 1;
    };
    Then("SIGHUP, SIGTERM and SIGINT at once, as session managers send them", [] {
        // All three are raised within one step, before the loop can handle the first, so signals
        // merged into a single request would show up as a count below three.
        std::raise(SIGHUP);
        std::raise(SIGTERM);
        std::raise(SIGINT);
    });
    const int code = Run([] {
        MakeClock();
        return MessageLoop();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(DeliveriesOf(WM_QUERYENDSESSION).size(), 3u);
}

TEST_F(DesktopTest, ASignalClosesTheOpenQuestionAsCancelAndThenReachesTheWindow) {
    desk.WatchSessionEnd();
    int answer = 0;
    Recorded.window = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) {
            // The window procedure stays inside this call until the signal closes the box; only
            // then can the window take WM_QUERYENDSESSION.
            answer = MessageBox(window, "Merge?", "Notice", MB_ICONEXCLAMATION | MB_YESNOCANCEL);
            return 0;
        }
        if (message != WM_QUERYENDSESSION) return std::nullopt;
        DestroyWindow(window);
        return 1;
    };
    Until("the question is on the screen", [] { return platform::GetOpenMessageBox(nullptr); });
    Then("SIGTERM", [] { std::raise(SIGTERM); });
    Run([] {
        // Posted, so that the question opens from within MessageLoop, as it would for a running
        // clock.
        PostMessage(MakeClock(), WM_USER, 0, 0);
        return MessageLoop();
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(DeliveriesOf(WM_QUERYENDSESSION).size(), 1u);
}

TEST_F(DesktopTest, WaitCursorShowsWhileTheProgramAsksForIt) {
    // Having no override cursor is reported as the arrow, so the lambda is usable in both states.
    auto shape = [] { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    // SetCursor returns the cursor it replaces, which is put back below; the two ShowCursor calls
    // balance each other likewise.
    HCURSOR kept = SetCursor(wait);
    ShowCursor(TRUE);
    EXPECT_EQ(shape(), Qt::WaitCursor);
    ShowCursor(FALSE);
    SetCursor(kept);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Sets a variable for one scope. The old value is read in the initialisers, before the body
// overwrites it, and had_ tells a variable that was empty from one that was unset. Only the name's
// pointer is kept, so it must outlive the guard; a literal does.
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

// The file is closed, and its bytes written out, when the function returns.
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
    // Set before the watching starts, and in force until the test ends.
    EnvironmentGuard settings("HOURVEX_WININI", QFile::encodeName(path));
    desk.WatchSettingsFile();
    HWND clock = nullptr;
    auto changes = [] { return DeliveriesOf(WM_WININICHANGE).size(); };
    // The rename puts a different file under the same name, so a watch tied to the old file would
    // miss what follows. The later write in place shows that the new one is being watched.
    Then("replace it, as a write does", [&] {
        WriteFile(folder.filePath("win.ini.new"), "[intl]\nsTime=.\n");
        ASSERT_EQ(std::rename(QFile::encodeName(folder.filePath("win.ini.new")).constData(),
                              QFile::encodeName(path).constData()), 0);
    });
    // Waits for exactly one: a change reported twice could pass the count by and is not accepted
    // as one.
    Until("one change arrives", [&] { return changes() == 1; });
    Then("write it in place", [&] { WriteFile(path, "[intl]\nsTime=-\n"); });
    Until("a second change arrives", [&] { return changes() == 2; });
    Then("delete it", [&] { QFile::remove(path); });
    Until("a third change arrives", [&] { return changes() == 3; });
    // The clock is kept until the third change, as it is the window that receives them.
    Then("done", [&] { DestroyWindow(clock); });
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
    EXPECT_EQ(changes(), 3u);
}


}  // namespace
}  // namespace qt_test
