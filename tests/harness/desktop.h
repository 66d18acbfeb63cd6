// desktop.h — the desktop presentation as a stage of the harness: the test's programs run on
// the core with the Qt presentation installed (offscreen), and each step acts on the widgets
// when the program next waits for input, as a person would.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/desktop.h"
#include "tests/harness/harness.h"

namespace harness {

// On the desktop a person acts on the widgets: keys go to the widget with the focus, as they
// would from the keyboard, and a menu command is the popup's item.
class DesktopPerson final : public Person {
public:
    explicit DesktopPerson(desktop::DesktopPresentation& desk) : desk_(desk) {}
    bool Enter() override { return Key(Qt::Key_Return); }
    bool Escape() override { return Key(Qt::Key_Escape); }
    bool Down() override { return Key(Qt::Key_Down); }
    bool Up() override { return Key(Qt::Key_Up); }
    bool Click(int id) override {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        if (!button || !button->isVisible() || !button->isEnabled()) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    bool Type(int id, const std::string& text) override {
        auto* edit = qobject_cast<QLineEdit*>(Control(id));
        if (!edit || !edit->isVisible() || !edit->isEnabled()) return false;
        edit->setFocus();
        edit->selectAll();
        // One key event carries the whole text: keyClicks knows only ASCII keys.
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString::fromUtf8(text), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString::fromUtf8(text), Qt::NoModifier);
        return true;
    }
    bool Answer(int answer) override {
        desktop::MessageBoxWindow* box = desk_.OpenMessageBox();
        if (!box || !box->isVisible()) return false;
        for (const auto& [button, value] : box->Buttons()) {
            if (value != answer) continue;
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
        return false;
    }
    bool Choose(HWND window, UINT command) override {
        QPoint origin;
        if (!desk_.ClientOriginOf(window, &origin)) return false;
        desk_.OpenSystemMenu(window, origin + QPoint(8, 8));
        QMenu* menu = desk_.SystemMenu();
        if (!menu || !menu->isVisible()) return false;
        // The popup's items stand in the order of the core's menu.
        std::vector<platform::MenuItemInfo> items = platform::GetMenuItems(platform::SystemMenuOf(window));
        QList<QAction*> actions = menu->actions();
        QAction* chosen = nullptr;
        for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(actions.size()); ++i)
            if (!items[i].separator && items[i].id == command) chosen = actions[static_cast<qsizetype>(i)];
        bool taken = chosen && chosen->isEnabled();
        if (taken) chosen->trigger();
        menu->hide();
        return taken;
    }

private:
    desktop::DialogWindow* Dialog() const { return desk_.DialogWindowOf(platform::ActiveDialog()); }
    QWidget* Control(int id) const {
        desktop::DialogWindow* dialog = Dialog();
        if (!dialog) return nullptr;
        const std::vector<platform::ControlInfo> controls = platform::GetDialogControls(dialog->Dialog());
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i].id == id) return dialog->Control(static_cast<int>(i));
        return nullptr;
    }
    bool Key(Qt::Key key) {
        desktop::DialogWindow* dialog = Dialog();
        if (!dialog || !dialog->isEnabled()) return false;
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
        return true;
    }
    desktop::DesktopPresentation& desk_;
};

// The desktop presentation with the test's steps in its wait. Its clock is the real one; a
// run that still waits after limitMs fails.
class DesktopStage : public desktop::DesktopPresentation {
public:
    static constexpr const char* NAME = "Desktop";
    qint64 limitMs = 10000;

    DesktopStage() : person_(*this) {
        platform::ResetPlatformState();
        platform::UsePresentation(this);
    }
    ~DesktopStage() override {
        platform::ResetPlatformState();
        platform::UsePresentation(nullptr);
    }

    // A step: an action on the widgets, after which the program handles what followed.
    void Then(const std::string& what, std::function<void()> action) {
        steps_.push_back({what, [action = std::move(action)] {
                              action();
                              return true;
                          }, false});
    }
    // A person's act, tried again at each wait until what it acts on is there.
    void Act(const std::string& what, std::function<bool(Person&)> act) {
        steps_.push_back({what, [this, act = std::move(act)] { return act(person_); }, false});
    }
    // Waits until the condition holds; the program may end while it holds.
    void Until(const std::string& what, std::function<bool()> condition) {
        steps_.push_back({what, std::move(condition), true});
    }
    // Time passes at once, inside a step: the real clock can only be waited for, and once it
    // has moved what fell due is due, with nothing else to wait for.
    void Elapse(std::int64_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
    // Runs the program (a function that makes its windows and runs a message loop) through
    // the steps; they must bring it to its end, and the run is then a process that ended.
    int Run(const std::function<int()>& program) {
        running_.start();
        timedOut_ = false;
        int code = program();
        while (!steps_.empty() && steps_.front().waits && steps_.front().step()) steps_.pop_front();
        EXPECT_TRUE(steps_.empty()) << "steps left over, the first: " << steps_.front().what;
        steps_.clear();
        running_.invalidate();
        // The run was a process, as on the scripted stage: the next starts afresh.
        platform::EndProcess();
        return code;
    }

    void WaitForInput(std::int64_t dueMilliseconds) override {
        if (running_.isValid() && running_.elapsed() > limitMs) {
            if (!timedOut_) {
                timedOut_ = true;
                ADD_FAILURE() << "the program still waits"
                              << (steps_.empty() ? std::string(" after the last step") : " at: " + steps_.front().what);
            }
            PostQuitMessage(-1);
            return;
        }
        std::int64_t now = NowMilliseconds();
        // What a person acts on must first be on the screen; a step that finds nothing yet
        // waits a little and looks again.
        constexpr std::int64_t RETRY_MS = 10;
        if (!steps_.empty()) {
            QCoreApplication::processEvents();
            if (steps_.front().step()) {
                steps_.pop_front();
                return;
            }
            std::int64_t retry = now + RETRY_MS;
            DesktopPresentation::WaitForInput(dueMilliseconds < 0 ? retry : std::min(dueMilliseconds, retry));
            return;
        }
        std::int64_t limit = now + (running_.isValid() ? limitMs - running_.elapsed() : limitMs);
        DesktopPresentation::WaitForInput(dueMilliseconds < 0 ? limit : std::min(dueMilliseconds, limit));
    }

private:
    struct Step {
        std::string what;
        std::function<bool()> step;   // false: tried again at the next wait
        bool waits;
    };
    std::deque<Step> steps_;
    QElapsedTimer running_;
    bool timedOut_ = false;
    DesktopPerson person_;
};

// The offscreen platform cannot raise a window and says so each time; nothing else is muted.
inline void QuietAboutRaise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support raise()"))) return;
    qt_message_output(type, context, message);
}

// The main() of tests with the desktop: their own QApplication, on the offscreen platform
// unless told otherwise, so they run without a display (also when the build lists them).
inline int RunTestsWithApplication(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A StatusNotifierItem host the tests need they make themselves: no item of theirs goes
    // to the session bus of whoever runs them.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qInstallMessageHandler(QuietAboutRaise);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}

}  // namespace harness
