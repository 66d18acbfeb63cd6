// window_test.cpp — the windows on the screen: the fallback window shows the clock's pixels and
// moves where it is dragged; the help window keeps the place and size the program gave it, and
// its scroll bar and keys send the program's codes while only the program moves the thumb.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QToolTip>

#include "tests/harness/desktop.h"

namespace qt_test {
namespace {

using namespace harness;
using DesktopTest = On<DesktopStage>;

constexpr COLORREF RED = RGB(255, 0, 0), BLUE = RGB(0, 0, 255), GREEN = RGB(0, 255, 0);

void Fill(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The left half red, the right half blue, one green pixel at (10, 20).
std::optional<LRESULT> PaintsHalves(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    Fill(dc, RECT{0, 0, client.right / 2, client.bottom}, RED);
    Fill(dc, RECT{client.right / 2, 0, client.right, client.bottom}, BLUE);
    Fill(dc, RECT{10, 20, 11, 21}, GREEN);
    EndPaint(window, &paint);
    return 0;
}

QRgb Shown(COLORREF color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
    QPoint local = widget->mapFromGlobal(global);
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST_F(DesktopTest, FallbackWindowShowsTheFaceFirstThenTheWindowTextBelowIt) {
    Recorded.window = PaintsHalves;
    HWND clock = nullptr;
    Until("painted", [&] { return platform::GetFramebuffer(clock)->At(60, 60) == 0x0000FF; });
    Then("look at the window", [&] {
        desktop::MiniWindow* mini = desk.MiniWindowOf(clock);
        ASSERT_NE(mini, nullptr);
        std::vector<Delivery> sizes = DeliveriesOf(WM_SIZE);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].lParam, MAKELONG(64, 64));
        EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);

        const QImage& shown = mini->Pixels();
        QPoint face = mini->ClientOrigin() - mini->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(shown.pixel(face + QPoint(5, 5)), Shown(RED));
        EXPECT_EQ(shown.pixel(face + QPoint(40, 50)), Shown(BLUE));
        EXPECT_EQ(shown.pixel(face + QPoint(10, 20)), Shown(GREEN));

        EXPECT_EQ(mini->windowTitle(), "Test clock");
        EXPECT_TRUE(mini->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(mini->windowFlags() & Qt::FramelessWindowHint);
    });
    Until("the text has come in below the face", [&] { return desk.MiniWindowOf(clock)->height() > 64; });
    Then("where it stands", [&] {
        QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(desk.MiniWindowOf(clock)->frameGeometry().bottomLeft(), area.bottomLeft())
            << "at the bottom-left corner";
        SetWindowText(clock, "Hourvex -- WORK.LOG");
    });
    Then("the new text", [&] {
        EXPECT_EQ(desk.MiniWindowOf(clock)->windowTitle(), "Hourvex -- WORK.LOG");
        desk.MiniWindowOf(clock)->close();
    });
    Run([&] {
        clock = MakeClock();
        // Shown, and not yet on the screen: the face alone, and no font loaded for it.
        EXPECT_FALSE(desk.FontLoaded());
        EXPECT_EQ(desk.MiniWindowOf(clock)->size(), QSize(64, 64));
        return MessageLoop();
    });
    std::vector<UINT> closing;
    for (const Delivery& d : Recorded.log)
        if (d.message == WM_SYSCOMMAND || d.message == WM_CLOSE || d.message == WM_DESTROY) closing.push_back(d.message);
    EXPECT_EQ(closing, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(DeliveriesOf(WM_SYSCOMMAND).at(0).wParam, SC_CLOSE);
}

TEST_F(DesktopTest, DraggingTheFallbackWindowMovesItAndTellsTheCore) {
    HWND clock = nullptr;
    QPoint start;
    const QPoint moved(60, -200);
    Then("drag it", [&] {
        desktop::MiniWindow* mini = desk.MiniWindowOf(clock);
        start = mini->pos();
        QPoint grip = mini->mapToGlobal(QPoint(30, 30));
        SendMouse(mini, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        SendMouse(mini, QEvent::MouseMove, grip + moved / 2, Qt::LeftButton);
        SendMouse(mini, QEvent::MouseMove, grip + moved, Qt::LeftButton);
        SendMouse(mini, QEvent::MouseButtonRelease, grip + moved, Qt::NoButton);
    });
    Then("it stands where it was dragged", [&] {
        desktop::MiniWindow* mini = desk.MiniWindowOf(clock);
        EXPECT_EQ(mini->pos(), start + moved);
        std::vector<Delivery> moves = DeliveriesOf(WM_MOVE);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.back().lParam, MAKELONG(static_cast<WORD>(mini->x()), static_cast<WORD>(mini->y())));
        EXPECT_TRUE(desk.SystemMenu() == nullptr) << "a drag is no click";
        DestroyWindow(clock);
    });
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
}

// Move from the menu: the window follows the mouse with no button held until a click puts it
// down; Escape puts it back where it was.
TEST_F(DesktopTest, MoveFromTheMenuFollowsTheMouseUntilAClick) {
    HWND clock = nullptr;
    QPoint start;
    auto mini = [&] { return desk.MiniWindowOf(clock); };
    Then("choose Move", [&] {
        start = mini()->pos();
        EXPECT_TRUE(platform::ChooseMenuCommand(clock, SC_MOVE));
    });
    Until("moving", [&] { return mini()->Moving(); });
    Then("move the mouse", [&] {
        // Through the window, as the display's events come, so Qt's own filtering applies.
        QTest::mouseMove(mini()->windowHandle(), mini()->mapFromGlobal(QPoint(300, 200)));
        QTest::mouseMove(mini()->windowHandle(), mini()->mapFromGlobal(QPoint(320, 210)));
    });
    Then("it followed", [&] {
        EXPECT_NE(mini()->pos(), start);
        EXPECT_TRUE(mini()->frameGeometry().contains(QPoint(320, 210))) << "under the pointer";
        QTest::mouseClick(mini(), Qt::LeftButton, {}, mini()->mapFromGlobal(QPoint(320, 210)));
    });
    QPoint dropped;
    Then("put down where clicked", [&] {
        EXPECT_FALSE(mini()->Moving());
        dropped = mini()->pos();
        EXPECT_TRUE(mini()->frameGeometry().contains(QPoint(320, 210)));
        std::vector<Delivery> moves = DeliveriesOf(WM_MOVE);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.back().lParam, MAKELONG(static_cast<WORD>(dropped.x()), static_cast<WORD>(dropped.y())));
        EXPECT_TRUE(desk.SystemMenu() == nullptr || !desk.SystemMenu()->isVisible()) << "the click opened no menu";
        platform::ChooseMenuCommand(clock, SC_MOVE);
    });
    Until("moving again", [&] { return mini()->Moving(); });
    Then("move, then Escape", [&] {
        QTest::mouseMove(mini()->windowHandle(), mini()->mapFromGlobal(QPoint(600, 400)));
        QTest::keyClick(mini(), Qt::Key_Escape);
    });
    Then("back where it was", [&] {
        EXPECT_FALSE(mini()->Moving());
        EXPECT_EQ(mini()->pos(), dropped);
        DestroyWindow(clock);
    });
    Run([&] {
        clock = MakeClock();
        GetSystemMenu(clock, FALSE);
        return MessageLoop();
    });
}

constexpr DWORD HELP_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL;
constexpr RECT HELP_OUTER{100, 80, 500, 380};

// A help window with a scroll bar from 0 to 20 at 5, whose procedure never moves the thumb.
HWND MakeHelpWindow() {
    HWND window = MakeWindow(HELP_STYLE, HELP_OUTER, "Test help");
    SetScrollRange(window, SB_VERT, 0, 20, FALSE);
    SetScrollPos(window, SB_VERT, 5, TRUE);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

QRect PartOf(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

struct Scrolled {
    WPARAM code;
    int position;
    bool operator==(const Scrolled&) const = default;
};

std::vector<Scrolled> ScrollsReceived() {
    std::vector<Scrolled> codes;
    for (const Delivery& d : DeliveriesOf(WM_VSCROLL)) codes.push_back({d.wParam, LOWORD(d.lParam)});
    return codes;
}

TEST_F(DesktopTest, HelpWindowKeepsItsOuterRectangleAndReportsTheClientLeftOfTheBar) {
    HWND help = nullptr;
    Then("look at the window", [&] {
        desktop::FrameWindow* frame = desk.FrameWindowOf(help);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frameGeometry(), QRect(100, 80, 400, 300));
        EXPECT_EQ(frame->windowTitle(), "Test help");
        EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << "no resizing";
        ASSERT_NE(frame->VerticalBar(), nullptr);
        int bar = frame->VerticalBar()->width();
        EXPECT_GT(bar, 0);
        std::vector<Delivery> sizes = DeliveriesOf(WM_SIZE);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.back().lParam, MAKELONG(static_cast<WORD>(frame->width() - bar), static_cast<WORD>(frame->height())));
        EXPECT_EQ(frame->VerticalBar()->geometry(), QRect(frame->width() - bar, 0, bar, frame->height()));
        frame->close();
    });
    Run([&] {
        help = MakeHelpWindow();
        return MessageLoop();
    });
    EXPECT_EQ(DeliveriesOf(WM_SYSCOMMAND).at(0).wParam, SC_CLOSE) << "the close button is SC_CLOSE";
    EXPECT_EQ(DeliveriesOf(WM_CLOSE).size(), 1u);
}

TEST_F(DesktopTest, HelpScrollBarSendsTheCodesAndOnlyTheProgramMovesTheThumb) {
    HWND help = nullptr;
    auto bar = [&] { return desk.FrameWindowOf(help)->VerticalBar(); };
    struct Row {
        const char* what;
        QStyle::SubControl part;
        WPARAM code;
    } rows[] = {
        {"down arrow", QStyle::SC_ScrollBarAddLine, SB_LINEDOWN},
        {"up arrow", QStyle::SC_ScrollBarSubLine, SB_LINEUP},
        {"below the thumb", QStyle::SC_ScrollBarAddPage, SB_PAGEDOWN},
        {"above the thumb", QStyle::SC_ScrollBarSubPage, SB_PAGEUP},
    };
    std::vector<Scrolled> expected;
    for (const Row& row : rows) {
        Then(row.what, [&, row] { QTest::mouseClick(bar(), Qt::LeftButton, {}, PartOf(bar(), row.part).center()); });
        expected.push_back({row.code, 0});
        Then(std::string("after ") + row.what, [&, row, expected] {
            EXPECT_EQ(ScrollsReceived(), expected) << row.what;
            EXPECT_EQ(bar()->value(), 5) << row.what;
        });
    }
    int released = 0;
    Then("drag the thumb down", [&] {
        QPoint grip = bar()->mapToGlobal(PartOf(bar(), QStyle::SC_ScrollBarSlider).center());
        SendMouse(bar(), QEvent::MouseButtonPress, grip, Qt::LeftButton);
        SendMouse(bar(), QEvent::MouseMove, grip + QPoint(0, 40), Qt::LeftButton);
        SendMouse(bar(), QEvent::MouseMove, grip + QPoint(0, 80), Qt::LeftButton);
        released = bar()->sliderPosition();
        EXPECT_GT(released, 5) << "the thumb follows the mouse while dragged";
        SendMouse(bar(), QEvent::MouseButtonRelease, grip + QPoint(0, 80), Qt::NoButton);
    });
    Then("after the drag", [&] {
        std::vector<Scrolled> got = ScrollsReceived();
        ASSERT_GE(got.size(), expected.size() + 2);
        std::vector<Scrolled> dragged(got.begin() + static_cast<std::ptrdiff_t>(expected.size()), got.end());
        for (std::size_t i = 0; i + 1 < dragged.size(); ++i) EXPECT_EQ(dragged[i].code, SB_THUMBTRACK) << i;
        EXPECT_EQ(dragged.back(), (Scrolled{SB_THUMBPOSITION, released}));
        EXPECT_EQ(bar()->value(), 5) << "the program did not move it";
        SetScrollPos(help, SB_VERT, 12, TRUE);
    });
    Then("the program moves it", [&] {
        EXPECT_EQ(bar()->value(), 12);
        DestroyWindow(help);
    });
    Run([&] {
        help = MakeHelpWindow();
        return MessageLoop();
    });
}

TEST_F(DesktopTest, HelpWindowKeysArriveAsVirtualKeys) {
    HWND help = nullptr;
    struct Row {
        Qt::Key key;
        WPARAM virtualKey;
    } rows[] = {
        {Qt::Key_Home, VK_HOME}, {Qt::Key_End, VK_END},     {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Up, VK_UP},   {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Right, VK_RIGHT},  {Qt::Key_Tab, VK_TAB},
        {Qt::Key_A, 'A'},            {Qt::Key_Z, 'Z'},
    };
    Then("press the keys", [&] {
        for (const Row& row : rows) QTest::keyClick(desk.FrameWindowOf(help), row.key);
    });
    Then("close with Alt+F4", [&] { QTest::keyClick(desk.FrameWindowOf(help), Qt::Key_F4, Qt::AltModifier); });
    Run([&] {
        help = MakeHelpWindow();
        return MessageLoop();
    });
    std::vector<WPARAM> keys, expected;
    for (const Delivery& d : DeliveriesOf(WM_KEYDOWN)) keys.push_back(d.wParam);
    for (const Row& row : rows) expected.push_back(row.virtualKey);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(DeliveriesOf(WM_SYSCOMMAND).at(0).wParam, SC_CLOSE) << "Alt+F4";
}

}  // namespace
}  // namespace qt_test

namespace qt_test {
namespace {

// The tray's icon shows the clock's pixels one to one at whatever size the tray paints it,
// once the core has painted at that size; the face is never scaled.
TEST_F(DesktopTest, TrayIconShowsTheFaceAtTheTraysOwnSize) {
    Recorded.window = PaintsHalves;
    HWND clock = nullptr;
    for (int size : {16, 22, 24, 48}) {
        Then("the tray paints at " + std::to_string(size), [&, size] {
            desk.TrayClockOf(clock)->IconPlaced(QSize(size, size));
        });
        Until("painted at " + std::to_string(size), [&, size] {
            const platform::Framebuffer* pixels = platform::GetFramebuffer(clock);
            return pixels->width == size && pixels->At(size - 1, size - 1) == 0x0000FF;
        });
        Then("shown one to one at " + std::to_string(size), [&, size] {
            EXPECT_EQ(DeliveriesOf(WM_SIZE).back().lParam, MAKELONG(size, size));
            QImage shown = desk.TrayClockOf(clock)->Shown();
            const platform::Framebuffer* pixels = platform::GetFramebuffer(clock);
            ASSERT_EQ(shown.size(), QSize(size, size));
            int wrong = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (shown.pixel(x, y) != (0xFF000000u | pixels->At(x, y))) ++wrong;
            EXPECT_EQ(wrong, 0) << "every pixel as painted, opaque";
            EXPECT_EQ(desk.IconSize(), size);
        });
    }
    Then("done", [&] { DestroyWindow(clock); });
    desk.SetTrayAvailable(true);
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
}

// Under a StatusNotifierItem host the clock is its item alone, even with an X11 tray there:
// the face painted by the core at every size offered, opaque, one pixel for one, while the
// window keeps a size of its own. Either click opens the menu, Move greyed as in any tray.
// The host goes: the X11 tray takes the clock, or the fallback window once that is gone too.
TEST_F(DesktopTest, StatusNotifierItemOffersEverySizePaintedAndIsTheOnlyClock) {
    Recorded.window = PaintsHalves;
    HWND clock = nullptr;
    std::size_t paintsBefore = 0;
    auto where = [&] {
        return std::string(desk.NotifierClockOf(clock) ? "item " : "") + (desk.TrayClockOf(clock) ? "tray " : "") +
               (desk.MiniWindowOf(clock) ? "window" : "");
    };
    Until("offered", [&] { return desk.NotifierClockOf(clock) && !desk.NotifierClockOf(clock)->Pixmaps().empty(); });
    Then("every size painted", [&] {
        EXPECT_EQ(where(), "item ");
        const desktop::NotifierClock* item = desk.NotifierClockOf(clock);
        EXPECT_EQ(item->Title(), TEST_CLASS) << "the window class names the item";
        const desktop::NotifierPixmaps& pixmaps = item->Pixmaps();
        ASSERT_EQ(pixmaps.size(), std::size(desktop::NOTIFIER_SIZES));
        for (int i = 0; i < pixmaps.size(); ++i) {
            const int size = desktop::NOTIFIER_SIZES[i];
            ASSERT_EQ(pixmaps[i].width, size);
            ASSERT_EQ(pixmaps[i].height, size);
            ASSERT_EQ(pixmaps[i].argb.size(), size * size * 4);
            int wrong = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    COLORREF want = x == 10 && y == 20 ? GREEN : x < size / 2 ? RED : BLUE;
                    const char* p = pixmaps[i].argb.constData() + (y * size + x) * 4;
                    if (static_cast<unsigned char>(p[0]) != 0xFF || static_cast<unsigned char>(p[1]) != GetRValue(want) ||
                        static_cast<unsigned char>(p[2]) != GetGValue(want) ||
                        static_cast<unsigned char>(p[3]) != GetBValue(want))
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0) << size << " px";
        }
        EXPECT_EQ(platform::GetFramebuffer(clock)->width, 32) << "the window's own size";
        paintsBefore = DeliveriesOf(WM_PAINT).size();
        Recorded.window = [](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_PAINT) return std::nullopt;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            Fill(dc, client, GREEN);
            EndPaint(window, &paint);
            return 0;
        };
        InvalidateRect(clock, nullptr, TRUE);
    });
    Then("a new face: one paint for each size offered, the window's own among them", [&] {
        EXPECT_EQ(DeliveriesOf(WM_PAINT).size() - paintsBefore, std::size(desktop::NOTIFIER_SIZES));
        SetIconTip(clock, "Test clock -- 00:01 running");
    });
    Then("the tip and a click", [&] {
        EXPECT_EQ(desk.NotifierClockOf(clock)->Tip(), "Test clock -- 00:01 running");
        desk.NotifierClockOf(clock)->Clicked();
        ASSERT_TRUE(desk.SystemMenu() && desk.SystemMenu()->isVisible()) << "the menu opens";
        for (QAction* action : desk.SystemMenu()->actions()) {
            if (action->text() == "&Move") {
                EXPECT_FALSE(action->isEnabled()) << "greyed in the host";
            }
        }
        desk.SystemMenu()->hide();
        desk.SetNotifierHostAvailable(false);
    });
    Then("the host went: the X11 tray", [&] {
        EXPECT_EQ(where(), "tray ");
        desk.SetNotifierHostAvailable(true);
    });
    Then("a host again", [&] {
        EXPECT_EQ(where(), "item ");
        desk.SetTrayAvailable(false);
    });
    Then("the X11 tray went behind it", [&] {
        EXPECT_EQ(where(), "item ");
        desk.SetNotifierHostAvailable(false);
    });
    Then("no tray at all", [&] {
        EXPECT_EQ(where(), "window");
        EXPECT_TRUE(DeliveriesOf(WM_CLOSE).empty());
        DestroyWindow(clock);
    });
    desk.SetTrayAvailable(true);
    desk.SetNotifierHostAvailable(true);
    Run([&] {
        clock = MakeClock();
        GetSystemMenu(clock, FALSE);
        return MessageLoop();
    });
}

// The panel exits: the clock comes back as the fallback window; a tray again: back in the
// tray. The window itself is neither closed nor opened on the way. In the tray, Move is
// greyed: a tray icon stays where the tray puts it.
TEST_F(DesktopTest, ClockMovesBetweenTheTrayAndTheFallbackWindowAsTheTrayComesAndGoes) {
    HWND clock = nullptr;
    auto moveItem = [&]() -> QAction* {
        for (QAction* action : desk.SystemMenu()->actions())
            if (action->text() == "&Move") return action;
        return nullptr;
    };
    Then("in the tray", [&] {
        EXPECT_NE(desk.TrayClockOf(clock), nullptr);
        EXPECT_EQ(desk.MiniWindowOf(clock), nullptr);
        desk.OpenSystemMenu(clock, QPoint(500, 300));
        ASSERT_NE(moveItem(), nullptr);
        EXPECT_FALSE(moveItem()->isEnabled()) << "greyed in the tray";
        desk.SystemMenu()->hide();
        desk.SetTrayAvailable(false);
    });
    Then("the tray went away", [&] {
        EXPECT_EQ(desk.TrayClockOf(clock), nullptr);
        ASSERT_NE(desk.MiniWindowOf(clock), nullptr);
        EXPECT_TRUE(desk.MiniWindowOf(clock)->isVisible());
        EXPECT_EQ(DeliveriesOf(WM_SIZE).back().lParam, MAKELONG(desktop::MiniWindow::FACE, desktop::MiniWindow::FACE));
        desk.OpenSystemMenu(clock, QPoint(500, 300));
        EXPECT_TRUE(moveItem()->isEnabled()) << "the window can be moved";
        desk.SystemMenu()->hide();
        desk.SetTrayAvailable(true);
    });
    Then("a tray again", [&] {
        EXPECT_NE(desk.TrayClockOf(clock), nullptr);
        EXPECT_EQ(desk.MiniWindowOf(clock), nullptr);
        EXPECT_TRUE(DeliveriesOf(WM_CLOSE).empty());
        EXPECT_TRUE(platform::GetWindowInfo(clock).minimized);
        DestroyWindow(clock);
    });
    desk.SetTrayAvailable(true);
    Run([&] {
        clock = MakeClock();
        GetSystemMenu(clock, FALSE);
        return MessageLoop();
    });
}

}  // namespace
}  // namespace qt_test

namespace qt_test {
namespace {

// The line under the face: the elapsed time and the state whole, the log's name cut at its
// end where the window is too narrow; the minutes that pass never resize the window.
TEST_F(DesktopTest, TheLineKeepsTheElapsedTimeWholeAndCutsTheLogNameAtItsEnd) {
    HWND clock = nullptr;
    const std::string longName = "a-log-file-whose-name-is-far-too-long-for-the-window.log";
    QSize size;
    auto mini = [&] { return desk.MiniWindowOf(clock); };
    auto cut = [](const QString& shown) {
        return shown.endsWith(QChar(0x2026)) || shown.endsWith(QStringLiteral("..."));
    };
    Until("the text has come in below the face", [&] { return mini()->height() > 64; });
    Then("a long log name", [&] { SetIconLine(clock, "01:15 running", longName.c_str()); });
    Then("cut at its end", [&] {
        const QString shown = mini()->LineShown();
        EXPECT_TRUE(shown.startsWith("01:15 running -- a-log")) << shown.toStdString();
        EXPECT_TRUE(cut(shown)) << shown.toStdString();
        EXPECT_LE(mini()->width(), 3 * desktop::MiniWindow::FACE);
        size = mini()->size();
        SetIconLine(clock, "01:16 running", longName.c_str());
    });
    Then("a minute later", [&] {
        EXPECT_TRUE(mini()->LineShown().startsWith("01:16 running -- a-log"));
        EXPECT_EQ(mini()->size(), size);
        SetIconLine(clock, "88:88 running", longName.c_str());
    });
    Then("other digits", [&] {
        EXPECT_TRUE(mini()->LineShown().startsWith("88:88 running -- a-log"));
        EXPECT_EQ(mini()->size(), size);
        SetIconLine(clock, "01:15 running", "work.log");
    });
    Then("a short name whole", [&] {
        EXPECT_EQ(mini()->LineShown(), "01:15 running -- work.log");
        EXPECT_FALSE(cut(mini()->LineShown()));
        DestroyWindow(clock);
    });
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The pixels the X server holds for the widget, as an image of the same format as its grab.
QImage OnTheServer(QWidget* widget) {
    return QGuiApplication::primaryScreen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A tick as the program makes it: the line under the face set inside the paint of the face.
// Whatever each tick changes (a digit of the face and of the line, several of them, the
// line's length), the fallback window sends its pixels once (through Qt's paint only where
// it cannot send them itself), and what the X server then shows is the whole window as it
// would be painted anew.
TEST_F(DesktopTest, ATickPaintsTheFallbackWindowOnceAndTheScreenShowsTheWholeOfIt) {
    static const char* const lines[] = {"01:15 running", "01:16 running", "01:20 running", "11:59 running",
                                        "12:00 stopped", "112:00 stopped"};
    static int tick = 0;
    tick = 0;
    Recorded.window = [](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        Fill(dc, client, RED);
        // A "digit" of the face that moves with each tick.
        Fill(dc, RECT{4 * tick, 30, 4 * tick + 3, 40}, BLUE);
        SetIconLine(window, lines[tick], "work.log");
        EndPaint(window, &paint);
        return 0;
    };
    HWND clock = nullptr;
    PaintCounter counter;
    QSize sizeBefore;
    Until("the text has come in below the face", [&] { return desk.MiniWindowOf(clock)->height() > 64; });
    for (int next = 1; next < static_cast<int>(std::size(lines)); ++next) {
        Then("tick " + std::to_string(next), [&, next] {
            desk.MiniWindowOf(clock)->installEventFilter(&counter);
            counter.paints = 0;
            sizeBefore = desk.MiniWindowOf(clock)->size();
            tick = next;
            InvalidateRect(clock, nullptr, TRUE);
        });
        Then("after tick " + std::to_string(next), [&, next] {
            desktop::MiniWindow* mini = desk.MiniWindowOf(clock);
            EXPECT_EQ(mini->LineShown(), QString(lines[next]) + " -- work.log");
            // Sent by the window itself, a tick is no paint of Qt's; a new size is the
            // server's expose as well.
            if (!mini->SendsOwnPixels()) {
                EXPECT_EQ(counter.paints, 1) << lines[next];
            } else if (mini->size() == sizeBefore) {
                EXPECT_EQ(counter.paints, 0) << lines[next];
            }
            const QImage whole = mini->PaintedAnew();
            const QImage shown = OnTheServer(mini);
            ASSERT_EQ(shown.size(), whole.size());
            int wrong = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    if ((shown.pixel(x, y) & 0xFFFFFF) != (whole.pixel(x, y) & 0xFFFFFF)) ++wrong;
            EXPECT_EQ(wrong, 0) << "pixels the server shows stale after " << lines[next];
        });
    }
    Then("done", [&] { DestroyWindow(clock); });
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
}

// The line's characters a tick changes are put from the glyphs drawn once; pixel for pixel
// they are the line painted anew, whichever characters change: a digit in each place, the
// state, the length (to the line's end, the log's name with it), two runs of digits far
// apart, and underscores in the name whose ink meets on a pixel, where blending both differs
// from either glyph's own pixels. A minute's digits are copied from their places' strips,
// or, without strips, from their glyphs' stamps; a new palette then paints the whole line
// with the digits the ticks showed.
TEST_F(DesktopTest, TheLinesChangedCharactersArePaintedAsThePainterWouldPaintTheLine) {
    // Digits only: from the strips where they're allowed, or from the stamps where a place
    // has none.
    enum Drawn { ANY_WAY, DIGITS, DIGITS_NO_STRIP };
    struct Tick {
        const char* whole;
        Drawn drawn;
        const char* tail = "work__log";
    };
    static const Tick ticks[] = {{"10:00 running", ANY_WAY}, {"09:58 running", DIGITS},  {"09:59 running", DIGITS},
                                 {"10:00 running", DIGITS},  {"10:10 running", DIGITS},  {"11:11 running", DIGITS},
                                 {"9:59 running", ANY_WAY},  {"10:00 running", ANY_WAY}, {"10:00 stopped", ANY_WAY},
                                 // Two runs of digits apart, each its own rectangle.
                                 {"10:00 stopped -- today 06:40", ANY_WAY},
                                 {"10:01 stopped -- today 06:41", DIGITS},
                                 {"10:19 stopped -- today 06:59", DIGITS},
                                 // Another name, cut to another width: the line laid out
                                 // anew, the next minute still comes from the strips.
                                 {"10:19 stopped -- today 06:59", ANY_WAY, "wwwwwwwwwwww.log"},
                                 {"10:18 stopped -- today 06:58", DIGITS, "wwwwwwwwwwww.log"},
                                 // The f's arm reaches over the digit after it, which gets no strip.
                                 {"f1 T1", ANY_WAY}, {"f2 T2", DIGITS_NO_STRIP}, {"f2 T3", DIGITS}};
    HWND clock = nullptr;
    auto mini = [&] { return desk.MiniWindowOf(clock); };
    auto expectPaintedAnew = [&](const std::string& after) {
        const QImage& shown = mini()->Pixels();
        const QImage whole = mini()->PaintedAnew();
        ASSERT_EQ(shown.size(), whole.size());
        int wrong = 0;
        QPoint first;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFF) != (whole.pixel(x, y) & 0xFFFFFF) && wrong++ == 0) first = QPoint(x, y);
        EXPECT_EQ(wrong, 0) << "pixels unlike the line painted anew after " << after << ", the first at " << first.x()
                            << "," << first.y();
    };
    int stampedBefore = 0;
    int stripsBefore = 0;
    Until("the text has come in below the face", [&] { return mini()->height() > 64; });
    for (const bool strips : {true, false}) {
        const std::string pass = strips ? " with strips" : " without strips";
        Then("strips allowed: " + std::to_string(strips), [&, strips] { mini()->AllowStrips(strips); });
        for (const Tick& tick : ticks) {
            Then(std::string("tick to ") + tick.whole + pass, [&, tick] {
                stampedBefore = mini()->StampedPaints();
                stripsBefore = mini()->StripPaints();
                SetIconLine(clock, tick.whole, tick.tail);
            });
            Then(std::string("after the tick to ") + tick.whole + pass, [&, tick, strips, pass] {
                // The name is cut where today's total leaves it too little room.
                EXPECT_TRUE(mini()->LineShown().startsWith(QString(tick.whole) + " -- " + QString(tick.tail).left(4)))
                    << mini()->LineShown().toStdString();
                expectPaintedAnew(tick.whole + pass);
                // A minute's digits come without the painter.
                if (tick.drawn != ANY_WAY) {
                    EXPECT_EQ(mini()->StampedPaints(), stampedBefore + 1) << tick.whole << pass;
                    EXPECT_EQ(mini()->StripPaints(), stripsBefore + (strips && tick.drawn == DIGITS ? 1 : 0))
                        << tick.whole << pass;
                }
            });
        }
        Then("a new palette" + pass, [&, strips] {
            QPalette palette = mini()->palette();
            palette.setColor(QPalette::Window, strips ? QColor(0x30, 0x60, 0x90) : QColor(0xE0, 0xE0, 0xD0));
            palette.setColor(QPalette::WindowText, strips ? QColor(0xF0, 0xE0, 0x10) : QColor(0x10, 0x10, 0x10));
            mini()->setPalette(palette);
        });
        Then("after the new palette" + pass, [&, strips, pass] {
            EXPECT_EQ(mini()->Pixels().pixel(1, mini()->height() - 2) & 0xFFFFFF, strips ? 0x306090u : 0xE0E0D0u);
            expectPaintedAnew("the new palette" + pass);
        });
    }
    Then("done", [&] { DestroyWindow(clock); });
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
}

// The tip the program sets is the tray's tooltip and the fallback window's text line and
// tooltip; the window text stays the fallback window's title.
TEST_F(DesktopTest, IconTipIsTheTooltipAndTheFallbackWindowsLine) {
    HWND clock = nullptr;
    const QString tip = "Hourvex -- 01:15 running -- work.log";
    Then("set the tip", [&] { SetIconTip(clock, tip.toUtf8().constData()); });
    Then("in the fallback window", [&] {
        desktop::MiniWindow* mini = desk.MiniWindowOf(clock);
        EXPECT_EQ(mini->ToolTip(), tip);
        // Made a Qt text only when the pointer rests on the window.
        QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), mini->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(mini, &rest);
        EXPECT_EQ(QToolTip::text(), tip);
        QToolTip::hideText();
        EXPECT_EQ(mini->windowTitle(), "Test clock");
        desk.SetTrayAvailable(true);
    });
    Then("in the tray", [&] {
        EXPECT_EQ(desk.TrayClockOf(clock)->Tip(), tip);
        SetIconTip(clock, nullptr);
    });
    Then("no tip: the window text", [&] {
        EXPECT_EQ(desk.TrayClockOf(clock)->Tip(), "Test clock");
        DestroyWindow(clock);
    });
    Run([&] {
        clock = MakeClock();
        return MessageLoop();
    });
}

}  // namespace
}  // namespace qt_test
