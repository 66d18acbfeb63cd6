// clockicon.cpp — the clock window shown as its icon where no tray exists: the small frameless
// window, and the clicks on it and on the tray's icon.
#include "platform/qt/desktop.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QGlyphRun>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include <optional>

#include <xcb/xcb.h>

#include "platform/qt/xpixels.h"

namespace desktop {

namespace {

// Where two texts first differ; the shorter one's length when one begins the other.
qsizetype MismatchAt(const QString& a, const QString& b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A text shaped as the paint would draw it: its glyphs with their positions, where each
// character begins (and its end), and its width.
struct Shaped {
    QList<QGlyphRun> runs;
    std::vector<qreal> edges;
    qreal width = 0;
    // One glyph for each character, in their order, from one font: a digit's glyph can be
    // swapped for another's.
    bool oneToOne = false;
};

Shaped Shape(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped shaped;
    shaped.edges.resize(static_cast<std::size_t>(text.size()) + 1);
    for (qsizetype i = 0; i <= text.size(); ++i) shaped.edges[static_cast<std::size_t>(i)] = line.cursorToX(static_cast<int>(i));
    shaped.width = line.naturalTextWidth();
    shaped.runs = layout.glyphRuns();
    if (shaped.runs.size() == 1 && shaped.runs[0].glyphIndexes().size() == text.size()) {
        const QList<QPointF> positions = shaped.runs[0].positions();
        shaped.oneToOne = true;
        for (qsizetype i = 1; i < positions.size(); ++i)
            if (positions[i].x() <= positions[i - 1].x()) shaped.oneToOne = false;
    }
    return shaped;
}

// The glyphs of a shaped text one by one, each with the span it may draw on: from where it
// begins to where the next one does, and reach beyond either side for what a glyph draws
// past its advance. A paint of a few characters draws those glyphs alone.
std::vector<LineGlyph> GlyphsOf(const Shaped& shaped, qreal reach) {
    std::vector<LineGlyph> glyphs;
    for (const QGlyphRun& run : shaped.runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            LineGlyph glyph;
            glyph.run.setRawFont(run.rawFont());
            glyph.run.setGlyphIndexes({indexes[i]});
            glyph.run.setPositions({positions[i]});
            glyph.index = indexes[i];
            glyph.x = positions[i].x();
            glyph.rise = positions[i].y();
            // Where its ink lies, and two pixels either side for hinting and smoothing; a
            // glyph in another order than the characters' is drawn wherever the text is.
            const QRectF ink = run.rawFont().boundingRect(indexes[i]);
            glyph.from = shaped.oneToOne && ink.isValid() ? positions[i].x() + ink.left() - 2 : -reach;
            glyph.to = shaped.oneToOne && ink.isValid() ? positions[i].x() + ink.right() + 2 : shaped.width + reach;
            glyphs.push_back(std::move(glyph));
        }
    }
    return glyphs;
}

// The window text may be longer than the face; the window grows up to this many faces wide.
constexpr int WIDEST_TEXT_FACES = 3;
// The characters of the log's name that a window at its widest still shows.
constexpr int TAIL_LEAST_CHARACTERS = 6;
// elidedText measures in fractions of a pixel: what fits by whole pixels may lose a character.
constexpr int ELIDE_SLACK = 2;
constexpr int TEXT_MARGIN = 3;
const QString LINE_SEPARATOR = QStringLiteral(" -- ");

}  // namespace

// ---- ClockClicks -------------------------------------------------------------------------------

ClockClicks::ClockClicks(DesktopPresentation& desk, HWND window) : desk_(desk), window_(window) {}

// Either button opens the menu at once. Waiting out the double-click time would only let a
// double click through to WM_QUERYOPEN, which the clock always refuses.
void ClockClicks::Clicked(const QPoint& globalPosition) { desk_.OpenSystemMenu(window_, globalPosition); }

void ClockClicks::DoubleClicked() { platform::DoubleClickIcon(window_); }

// ---- MiniWindow --------------------------------------------------------------------------------

MiniWindow::MiniWindow(DesktopPresentation& desk, HWND window)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      desk_(desk), window_(window), clicks_(desk, window) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::ClickFocus);
    // A repaint through Qt (its repaint manager, the backing store and its flush) costs a
    // minute's tick several times what the tick itself does: where the X window takes the
    // image's pixels as they are, the window's pixels go from the image to the X server
    // alone, on an expose as on a tick, and Qt keeps no backing store of them that it could
    // ever show stale.
    ownPixels_ = TakesPixels(static_cast<XWindowId>(winId()));
    if (ownPixels_) {
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    Refresh();
    keepPlace();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect& area) {
            if (area != placedArea_) keepPlace();
        });
}

MiniWindow::~MiniWindow() {
    painter_.reset();
    if (ownPixels_) ForgetPixelsWindow(static_cast<XWindowId>(internalWinId()));
}

QPaintEngine* MiniWindow::paintEngine() const { return ownPixels_ ? nullptr : QWidget::paintEngine(); }

// Where Windows 3.0 put its icons: the bottom-left corner of the screen's free area. A window
// manager frames the window only once it is shown, and Qt learns the frame's size later
// still, if at all: until a person places the window, a change of its outer size, of its
// frame or of the free area puts it back in the corner with the frame as the X server has
// it, title bar and border (twm's lies outside what Qt counts as the frame) included, so
// neither pushes the window text or the border off the screen.
void MiniWindow::keepPlace() {
    if (placedByPerson_) return;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    placedOuter_ = frameGeometry().size();
    const QRect frame = isVisible() ? OuterFrameOf(internalWinId()) : QRect();
    if (frame.isNull()) {
        placedArea_ = area;
        QPoint corner = BottomLeftCorner(placedArea_, placedOuter_);
        if (pos() != corner) move(corner);
        return;
    }
    // A window manager that keeps the frame where it wants it is asked once, not again at
    // each of its answers.
    if (frame == placedFrame_ && area == placedArea_) return;
    placedFrame_ = frame;
    placedArea_ = area;
    // The frame moves with the window, whatever Qt takes its margins to be.
    const QPoint by = BottomLeftCorner(placedArea_, frame.size()) - frame.topLeft();
    if (!by.isNull()) move(pos() + by);
}

// The window manager framing the window (a new parent) or changing its frame: the place is
// looked at again once Qt has seen the change too.
bool MiniWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (eventType == "xcb_generic_event_t") {
        const int type = static_cast<const xcb_generic_event_t*>(message)->response_type & ~0x80;
        if (type == XCB_REPARENT_NOTIFY || type == XCB_CONFIGURE_NOTIFY)
            QTimer::singleShot(0, this, [this] { keepPlace(); });
    }
    return QWidget::nativeEvent(eventType, message, result);
}

bool MiniWindow::event(QEvent* event) {
    bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (frameGeometry().size() != placedOuter_) keepPlace();
        break;
    case QEvent::WindowActivate:
        desk_.WindowActivated(window_);
        break;
    case QEvent::ToolTip:
        // Shown from the tip as it stands now.
        if (tipText_.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(tipText_), this);
        return true;
    case QEvent::PaletteChange:
        // The image keeps the colours it was painted with, and so do the glyphs' stamps.
        painter_.reset();
        dropStamps();
        compose(rect());
        update();
        break;
    default:
        break;
    }
    return handled;
}

// The window manager shows the window text as the title; the line under the face and the
// tooltip say how long the session has run. Until the presentation has loaded its font,
// right after the first map, the window is the face alone; then the text comes in below it.
// A tick changes a digit or two of the line: what it measures and paints is that much.
void MiniWindow::Refresh() {
    const platform::IconTexts texts = platform::GetIconTexts(window_);
    if (texts.text != titleText_) {
        titleText_ = texts.text;
        setWindowTitle(QString::fromStdString(titleText_));
    }
    // The tip changes with every minute and is read only when the pointer rests on the
    // window: it becomes a Qt text then (QEvent::ToolTip), not at each tick.
    tipText_ = texts.iconTip.empty() ? texts.text : texts.iconTip;
    // Without a line of its own, the line is the tip, cut at its end.
    const bool ownLine = !texts.lineWhole.empty() || !texts.lineTail.empty();
    const bool withText = desk_.FontLoaded();
    const std::string_view tailText = ownLine ? texts.lineTail : std::string_view(tipText_);
    if (tailText == tailText_ && withText == textShown_ && sized_) {
        if (texts.lineWhole == wholeText_ || copyDigits(texts.lineWhole)) return;
    }
    wholeText_ = texts.lineWhole;
    tailText_ = tailText;
    const QString whole = QString::fromStdString(wholeText_);
    const QString tail = QString::fromStdString(tailText_);

    const QString wholeBefore = whole_;
    const int advanceBefore = wholeAdvance_;
    const std::vector<qreal> edgesBefore = std::move(wholeEdges_);
    wholeEdges_.clear();
    const bool tailChanged = tail != tail_ || withText != textShown_;
    whole_ = whole;
    tail_ = tail;
    if (withText && !textShown_) {
        setFont(desk_.SystemFont());
        measureFont();
        textShown_ = true;
    }
    const int reservedBefore = reservedWhole_;
    if (textShown_) {
        const QFontMetrics metrics(font());
        measureWhole();
        if (tailChanged) {
            tailAdvance_ = metrics.horizontalAdvance(tail_);
            tailLeastAdvance_ =
                std::min(tailAdvance_,
                         metrics.horizontalAdvance(tail_.left(TAIL_LEAST_CHARACTERS) + QChar(0x2026)) + ELIDE_SLACK);
        }
        // The minutes that pass keep the form: its room was measured already.
        QString form = whole_;
        for (QChar& c : form)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = widestDigit_;
        if (form != form_) {
            form_ = form;
            dropStamps();
            reservedWhole_ = std::max(reservedWhole_, metrics.horizontalAdvance(form_));
        }
    }
    const QSize before = size();
    const QSize wanted = sizeForLine();
    // Growing, it keeps its place (keepPlace, on the resize).
    if (wanted != before || !sized_) setFixedSize(wanted);
    sized_ = true;
    const bool relaid = tailChanged || wanted != before || reservedWhole_ != reservedBefore;
    if (relaid) layOutLine();
    // A new size paints the whole image and window; otherwise only the characters of the
    // line that changed are painted, and shown at once or, during the core's paint, with the
    // face's pixels.
    if (fitImage()) {
        update();
    } else {
        const QRegion area = relaid ? QRegion(lineArea()) : changedArea(wholeBefore, edgesBefore, advanceBefore);
        if (area.isEmpty()) return;
        compose(area);
        if (platform::PaintOpen(window_))
            pendingLine_ |= area;
        else
            send(area);
    }
    makeStrips();
}

// The widest digit, the separator's advance and the baseline: the font's, measured once.
void MiniWindow::measureFont() {
    const QFontMetrics metrics(font());
    widestDigit_ = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widestDigit_))
            widestDigit_ = QLatin1Char(digit);
    separatorAdvance_ = metrics.horizontalAdvance(LINE_SEPARATOR);
    lineHeight_ = metrics.height();
    baseline_ = FACE + TEXT_MARGIN + metrics.ascent();
    form_.clear();
    painter_.reset();
    dropStamps();
    swapForm_.clear();
    digitPairsPlain_ = -1;
}

// Wide enough for the whole part and, up to three faces, the tail.
QSize MiniWindow::sizeForLine() const {
    if (!textShown_) return QSize(FACE, FACE);
    const int separator = whole_.isEmpty() || tail_.isEmpty() ? 0 : separatorAdvance_;
    const int wholeRoom = reservedWhole_ + 2 * TEXT_MARGIN;
    const int wanted = wholeRoom + separator + tailAdvance_;
    // A whole part as wide as the window may grow leaves the tail some room all the same:
    // its first characters, enough to tell one log from another ("work.l…").
    const int tailLeast = tail_.isEmpty() ? 0 : separator + tailLeastAdvance_;
    const int widest = std::max(WIDEST_TEXT_FACES * FACE, wholeRoom + tailLeast);
    return QSize(std::clamp(wanted, FACE, widest), FACE + lineHeight_ + 2 * TEXT_MARGIN);
}

// The tail is cut to what the room kept for the whole part leaves; the line stands centred as
// if the whole part filled its room, so the minutes never move it.
void MiniWindow::layOutLine() {
    if (!textShown_) return;
    QFontMetrics metrics(font());
    const int room = width() - 2 * TEXT_MARGIN - reservedWhole_;
    tailShown_.clear();
    dropStrips();
    if (!tail_.isEmpty()) {
        const bool separated = !whole_.isEmpty();
        const int tailRoom = room - (separated ? separatorAdvance_ : 0);
        // elidedText measures in fractions of a pixel, and may cut a tail that fits whole.
        const QString cut = tailAdvance_ <= tailRoom ? tail_ : metrics.elidedText(tail_, Qt::ElideRight, tailRoom);
        if (!cut.isEmpty()) tailShown_ = (separated ? LINE_SEPARATOR : QString()) + cut;
    }
    tailGlyphs_ = tailShown_.isEmpty() ? std::vector<LineGlyph>() : GlyphsOf(Shape(tailShown_, font()), lineHeight_ / 2.0);
    const int line = reservedWhole_ + metrics.horizontalAdvance(tailShown_);
    lineLeft_ = std::max(TEXT_MARGIN, (width() - line) / 2);
}

QString MiniWindow::LineShown() const { return whole_ + tailShown_; }

QRect MiniWindow::lineArea() const { return QRect(0, FACE, width(), height() - FACE); }

// Where each character of the whole part begins, and its glyphs, from one layout of it: where
// the paint draws each glyph, the kerning with its neighbours included. The minutes that
// pass change only digits; where the font sets every digit alike in this form (the same
// advance, no kerning or other shaping of a digit by its neighbours, as the form's shaping
// with each digit in every place shows), the glyphs of the new digits take the old ones'
// places, and no tick shapes the line again.
void MiniWindow::measureWhole() {
    QString form = whole_;
    for (QChar& c : form)
        if (IsDigit(c)) c = QLatin1Char('0');
    if (!swapForm_.isEmpty() && form == swapForm_) {
        swapDigitGlyphs();
        wholeEdges_ = swapEdges_;
        return;
    }
    digitsBehind_ = false;
    dropStrips();
    Shaped shaped = Shape(whole_, font());
    wholeEdges_ = shaped.edges;
    wholeAdvance_ = qRound(shaped.width);
    wholeGlyphs_ = GlyphsOf(shaped, lineHeight_ / 2.0);
    swapForm_ = shaped.oneToOne && digitsSwap(form, shaped.runs[0]) ? form : QString();
    if (!swapForm_.isEmpty()) {
        swapEdges_ = wholeEdges_;
        swapPositions_.clear();
        for (const QPointF& at : shaped.runs[0].positions()) swapPositions_.push_back(at.x());
        for (int digit = 0; digit < 10; ++digit) {
            const QRectF ink = shaped.runs[0].rawFont().boundingRect(digitGlyphs_[digit]);
            digitInk_[digit] = ink.isValid() ? std::pair(ink.left() - 2, ink.right() + 2)
                                             : std::pair(-lineHeight_ / 2.0, lineHeight_ / 2.0);
        }
    }
}

// The glyphs of the whole part's digits that changed take the new digits' glyphs.
void MiniWindow::swapDigitGlyphs() {
    digitsBehind_ = false;
    for (qsizetype i = 0; i < whole_.size(); ++i) {
        if (!IsDigit(whole_[i])) continue;
        LineGlyph& cell = wholeGlyphs_[static_cast<std::size_t>(i)];
        const int digit = whole_[i].unicode() - '0';
        if (cell.index == digitGlyphs_[digit]) continue;
        cell.index = digitGlyphs_[digit];
        cell.swapped = true;
        cell.run.setGlyphIndexes({cell.index});
        cell.from = swapPositions_[static_cast<std::size_t>(i)] + digitInk_[digit].first;
        cell.to = swapPositions_[static_cast<std::size_t>(i)] + digitInk_[digit].second;
    }
}

// A minute's tick changes a digit or two of the whole part and nothing else. Where each
// changed place has its strip, the new digits' pixels are copied in from there and shown:
// no Qt text, shaping, region of changed characters or glyph is looked at. The glyphs catch
// up when the line is next painted otherwise.
bool MiniWindow::copyDigits(std::string_view whole) {
    if (strips_.size() != whole.size() || whole.size() != wholeText_.size()) return false;
    for (std::size_t at = 0; at < whole.size(); ++at)
        if (whole[at] != wholeText_[at] && (strips_[at].place < 0 || whole[at] < '0' || whole[at] > '9')) return false;
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    QRegion area;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        if (whole[at] == wholeText_[at]) continue;
        const DigitStrip& strip = strips_[at];
        const int width = strip.area.width();
        const int height = strip.area.height();
        const QRgb* from = strip.pixels.data() + static_cast<std::size_t>(whole[at] - '0') * width * height;
        for (int y = 0; y < height; ++y, from += width)
            std::copy(from, from + width, reinterpret_cast<QRgb*>(bits + (strip.area.top() + y) * stride) + strip.area.left());
        wholeText_[at] = whole[at];
        whole_[strip.place] = QLatin1Char(whole[at]);
        area |= strip.area;
    }
    digitsBehind_ = true;
    ++stampedPaints_;
    ++stripPaints_;
    if (platform::PaintOpen(window_))
        pendingLine_ |= area;
    else
        send(area);
    return true;
}

// Each place of a line laid out anew gets its strip now, while the line is being painted
// anyway: the minutes' first ticks then cost what every other tick does.
void MiniWindow::makeStrips() {
    if (stripsMade_ || !stripsAllowed_ || swapForm_.isEmpty() || !textShown_ || !stampsFitPalette()) return;
    stripsMade_ = true;
    for (qsizetype i = 0; i < whole_.size(); ++i)
        if (IsDigit(whole_[i])) makeStrip(i);
}

void MiniWindow::AllowStrips(bool allowed) {
    stripsAllowed_ = allowed;
    dropStrips();
    makeStrips();
}

void MiniWindow::dropStrips() {
    strips_.clear();
    stripsMade_ = false;
}

// The strip of a place of the whole part, from the stamps of its ten digits: the pixels
// within the bounds of their ink, where no other glyph's ink reaches, whichever digit a
// neighbouring place shows. Outside those bounds a change of the digit leaves every pixel
// as it was. A place whose digits' ink lies beyond what a change of its digit repaints, or
// meets a neighbour's, has no strip.
void MiniWindow::makeStrip(qsizetype place) {
    const auto at = static_cast<std::size_t>(place);
    if (at + 1 >= wholeEdges_.size() || at >= wholeGlyphs_.size()) return;
    const int from = lineLeft_ + qFloor(wholeEdges_[at]) - 1;
    const int to = lineLeft_ + qCeil(wholeEdges_[at + 1]) + 1;
    const QRect repainted(from, FACE, to - from, height() - FACE);
    if (!image_.rect().contains(repainted)) return;

    // Where a glyph's stamp puts its ink, and the stamp; none where the stamp can't hold it.
    struct Ink {
        QRect area;
        std::size_t stamp;
    };
    auto inkOf = [&](const LineGlyph& glyph, quint32 index, qreal left) -> std::optional<Ink> {
        LineGlyph drawn = glyph;
        drawn.index = index;
        const qreal penX = left + glyph.x;
        const qreal penY = (baseline_ - glyph.rise) + glyph.rise;
        const std::size_t stamp = stampOf(drawn, penX, penY);
        if (!stamps_[stamp].made) return std::nullopt;
        return Ink{stamps_[stamp].ink.translated(QPoint(qFloor(penX), qFloor(penY)) + stamps_[stamp].offset), stamp};
    };
    std::optional<Ink> digits[10];
    QRect area;
    for (int digit = 0; digit < 10; ++digit) {
        digits[digit] = inkOf(wholeGlyphs_[at], digitGlyphs_[digit], lineLeft_);
        if (!digits[digit] || (!digits[digit]->area.isEmpty() && !repainted.contains(digits[digit]->area))) return;
        area |= digits[digit]->area;
    }
    if (area.isEmpty()) return;

    // Only glyphs that the line's paint would draw there are looked at, as stampLine does.
    auto near = [&](qreal inkFrom, qreal inkTo) { return inkTo > area.left() && inkFrom < area.right() + 1; };
    auto reaches = [&](const LineGlyph& glyph, quint32 index, qreal left) {
        const std::optional<Ink> ink = inkOf(glyph, index, left);
        return !ink || ink->area.intersects(area);
    };
    for (std::size_t other = 0; other < wholeGlyphs_.size(); ++other) {
        if (other == at) continue;
        const LineGlyph& glyph = wholeGlyphs_[other];
        if (IsDigit(whole_[static_cast<qsizetype>(other)])) {
            const qreal pen = lineLeft_ + swapPositions_[other];
            for (int digit = 0; digit < 10; ++digit)
                if (near(pen + digitInk_[digit].first, pen + digitInk_[digit].second) &&
                    reaches(glyph, digitGlyphs_[digit], lineLeft_))
                    return;
        } else if (near(lineLeft_ + glyph.from, lineLeft_ + glyph.to) && reaches(glyph, glyph.index, lineLeft_)) {
            return;
        }
    }
    const int tailLeft = lineLeft_ + wholeAdvance_;
    for (const LineGlyph& glyph : tailGlyphs_)
        if (near(tailLeft + glyph.from, tailLeft + glyph.to) && reaches(glyph, glyph.index, tailLeft)) return;

    DigitStrip strip;
    strip.place = place;
    strip.area = area;
    const std::size_t size = static_cast<std::size_t>(area.width()) * area.height();
    strip.pixels.assign(10 * size, stampBackground_);
    for (int digit = 0; digit < 10; ++digit) {
        const Ink& ink = *digits[digit];
        const GlyphStamp& stamp = stamps_[ink.stamp];
        const QPoint origin = ink.area.topLeft() - stamp.ink.topLeft();
        QRgb* block = strip.pixels.data() + digit * size;
        for (int y = ink.area.top(); y <= ink.area.bottom(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(stamp.pixels.constScanLine(y - origin.y())) +
                             (ink.area.left() - origin.x());
            QRgb* out = block + static_cast<std::size_t>(y - area.top()) * area.width() + (ink.area.left() - area.left());
            for (int x = 0; x < ink.area.width(); ++x)
                if (in[x] != stampBackground_) out[x] = in[x];
        }
    }
    // Kept by the byte of the line's text that holds the digit.
    const auto byte = static_cast<std::size_t>(whole_.left(place).toUtf8().size());
    if (byte >= wholeText_.size()) return;
    strips_.resize(wholeText_.size());
    strips_[byte] = std::move(strip);
}

// Whether each digit of the form, whichever it is, is shaped as the form's own digits are:
// the form shaped with each digit in all its places gives the same positions and one glyph
// a digit, and no two digits side by side are kerned (the font's digits are tabular).
bool MiniWindow::digitsSwap(const QString& form, const QGlyphRun& shaped) {
    if (digitPairsPlain_ < 0) {
        QString pairs;
        for (char a = '0'; a <= '9'; ++a)
            for (char b = '0'; b <= '9'; ++b) pairs += QString(QLatin1Char(a)) + QLatin1Char(b);
        const Shaped all = Shape(pairs, font());
        digitPairsPlain_ = all.oneToOne ? 1 : 0;
        if (all.oneToOne) {
            const QList<QPointF> positions = all.runs[0].positions();
            const qreal step = positions[1].x() - positions[0].x();
            for (qsizetype i = 1; i < positions.size(); ++i)
                if (positions[i].x() - positions[i - 1].x() != step) digitPairsPlain_ = 0;
        }
    }
    if (digitPairsPlain_ == 0) return false;
    const QList<QPointF> positions = shaped.positions();
    for (char digit = '0'; digit <= '9'; ++digit) {
        QString text = form;
        for (QChar& c : text)
            if (IsDigit(c)) c = QLatin1Char(digit);
        const Shaped variant = Shape(text, font());
        if (!variant.oneToOne || variant.runs[0].positions() != positions || variant.edges != wholeEdges_ ||
            variant.runs[0].rawFont() != shaped.rawFont())
            return false;
        const QList<quint32> glyphs = variant.runs[0].glyphIndexes();
        quint32 glyph = 0;
        bool first = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!IsDigit(text[i])) continue;
            if (!first && glyphs[i] != glyph) return false;
            glyph = glyphs[i];
            first = false;
        }
        digitGlyphs_[digit - '0'] = glyph;
    }
    return true;
}

// Each run of characters that changed, or moved; to the line's end from the first when the
// part's length or width changed. A tick's few digits are that many small rectangles, not
// the span between the elapsed time and today's total.
QRegion MiniWindow::changedArea(const QString& before, const std::vector<qreal>& edgesBefore, int beforeAdvance) const {
    const qsizetype first = MismatchAt(before, whole_);
    // A glyph may reach a pixel past its advance on either side.
    if (before.size() != whole_.size() || wholeAdvance_ != beforeAdvance || edgesBefore.size() != wholeEdges_.size()) {
        const qreal at = static_cast<std::size_t>(first) < edgesBefore.size() ? edgesBefore[static_cast<std::size_t>(first)] : 0;
        const int from = lineLeft_ + qFloor(at) - 1;
        return QRect(from, FACE, width() - from, height() - FACE);
    }
    auto changed = [&](qsizetype i) {
        const auto at = static_cast<std::size_t>(i);
        return before[i] != whole_[i] || edgesBefore[at] != wholeEdges_[at] || edgesBefore[at + 1] != wholeEdges_[at + 1];
    };
    QRegion area;
    for (qsizetype i = first; i < whole_.size();) {
        if (!changed(i)) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < whole_.size() && changed(end)) ++end;
        const int from = lineLeft_ + qFloor(wholeEdges_[static_cast<std::size_t>(i)]) - 1;
        const int to = lineLeft_ + qCeil(wholeEdges_[static_cast<std::size_t>(end)]) + 1;
        area |= QRect(from, FACE, to - from, height() - FACE);
        i = end;
    }
    return area;
}

// The image at the window's size in device pixels, painted whole where it was made anew.
bool MiniWindow::fitImage() {
    const qreal ratio = devicePixelRatio();
    const QSize device = (QSizeF(size()) * ratio).toSize();
    if (image_.size() == device && image_.devicePixelRatio() == ratio) return false;
    painter_.reset();
    dropStrips();
    image_ = QImage(device, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    compose(rect());
    return true;
}

QRegion MiniWindow::toDevice(const QRegion& logical) const {
    const qreal ratio = image_.devicePixelRatio();
    if (ratio == 1.0) return logical;
    QRegion device;
    for (const QRect& r : logical)
        device |= QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
    return device;
}

void MiniWindow::compose(const QRegion& area) {
    if (digitsBehind_) swapDigitGlyphs();
    if (!copyFace(area) && !stampLine(area)) paintInto(image_, area, false);
}

// The stamps are drawn on the background in the pen's colour: a new palette drops them. False
// where no stamp can stand for the painter: a background that is not one opaque colour, or
// a scaled screen.
bool MiniWindow::stampsFitPalette() {
    if (image_.devicePixelRatio() != 1.0) return false;
    const QBrush& background = palette().window();
    if (background.style() != Qt::SolidPattern || background.color().alpha() != 255) return false;
    const QRgb back = background.color().rgb();
    const QColor& pen = palette().windowText().color();
    if (back != stampBackground_ || pen != stampPen_) {
        dropStamps();
        stampBackground_ = back;
        stampPen_ = pen;
    }
    return true;
}

// A tick's changed characters of the line with no painter: the background, and the pixels of
// the glyphs that reach them from their stamps. Where each pixel has the ink of one glyph at
// most, that is what the painter's blending of each glyph over the background gives. Left
// to the painter: two glyphs' ink on one pixel of the area, a background that is not one
// opaque colour, a scaled screen, the face, and a glyph whose stamp can't hold its ink.
bool MiniWindow::stampLine(const QRegion& area) {
    if (!textShown_ || image_.devicePixelRatio() != 1.0 || area.isEmpty()) return false;
    const QRect reached = area.boundingRect();
    if (reached.top() < FACE || !image_.rect().contains(reached)) return false;
    if (!stampsFitPalette()) return false;
    const QRgb back = stampBackground_;
    // A line whose fractions keep changing (a tail relaid again and again) keeps no more
    // than a few lines' worth: the strips' stamps and the rest of the line's twice over.
    constexpr std::size_t MOST_STAMPS = 256;
    if (stamps_.size() > MOST_STAMPS) dropStamps();

    // The glyphs whose ink may reach a rectangle of the area (a tick's are the few digits of
    // one or two runs, far apart), stamped where their pens stand.
    placed_.clear();
    const QRect* const firstBand = area.begin();
    const QRect* const endBand = area.end();
    auto reaches = [&](qreal from, qreal to) {
        for (const QRect* band = firstBand; band != endBand; ++band)
            if (to > band->left() && from < band->right() + 1) return true;
        return false;
    };
    auto gather = [&](std::vector<LineGlyph>& glyphs, int left) {
        for (LineGlyph& glyph : glyphs) {
            if (!reaches(left + glyph.from, left + glyph.to)) continue;
            // Summed as the painter sums them: a pen's fraction of a pixel is the stamp's.
            const qreal penX = left + glyph.x;
            const qreal penY = (baseline_ - glyph.rise) + glyph.rise;
            if (glyph.swapped || glyph.stampRound != stampRound_ || glyph.stampedX != penX || glyph.stampedY != penY) {
                const std::size_t known = stamps_.size();
                glyph.stamp = stampOf(glyph, penX, penY);
                // A place whose digit the minutes change runs through the ten: they are
                // stamped at once, by the painter already at work, not one a tick.
                if (glyph.swapped && stamps_.size() > known) {
                    LineGlyph digit = glyph;
                    for (const quint32 index : digitGlyphs_) {
                        digit.index = index;
                        stampOf(digit, penX, penY);
                    }
                }
                glyph.swapped = false;
                glyph.stampedX = penX;
                glyph.stampedY = penY;
                glyph.stampRound = stampRound_;
            }
            const std::size_t at = glyph.stamp;
            const GlyphStamp& stamp = stamps_[at];
            if (!stamp.made) return false;
            const QPoint origin = QPoint(qFloor(penX), qFloor(penY)) + stamp.offset;
            const QRect ink = stamp.ink.translated(origin);
            if (!ink.isEmpty() && reaches(ink.left(), ink.right() + 1)) placed_.push_back({at, origin, ink});
        }
        return true;
    };
    if (!gather(wholeGlyphs_, lineLeft_)) return false;
    if (!tailShown_.isEmpty() && !gather(tailGlyphs_, lineLeft_ + wholeAdvance_)) return false;

    auto pixelOf = [&](const PlacedStamp& placed, int x, int y) {
        return reinterpret_cast<const QRgb*>(stamps_[placed.stamp].pixels.constScanLine(y - placed.at.y()))[x - placed.at.x()];
    };
    for (std::size_t a = 0; a < placed_.size(); ++a)
        for (std::size_t b = a + 1; b < placed_.size(); ++b) {
            const QRect both = placed_[a].ink & placed_[b].ink;
            if (both.isEmpty()) continue;
            for (const QRect& band : area) {
                const QRect shared = both & band;
                for (int y = shared.top(); y <= shared.bottom(); ++y)
                    for (int x = shared.left(); x <= shared.right(); ++x)
                        if (pixelOf(placed_[a], x, y) != back && pixelOf(placed_[b], x, y) != back) return false;
            }
        }

    // Rows found from the first, not each through scanLine's look at whether to detach.
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    auto rowOf = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    for (const QRect* band = firstBand; band != endBand; ++band)
        for (int y = band->top(); y <= band->bottom(); ++y) std::fill(rowOf(y) + band->left(), rowOf(y) + band->right() + 1, back);
    for (const PlacedStamp& placed : placed_) {
        const QImage& pixels = stamps_[placed.stamp].pixels;
        const uchar* const from = pixels.constBits();
        const qsizetype fromStride = pixels.bytesPerLine();
        for (const QRect* band = firstBand; band != endBand; ++band) {
            const QRect part = placed.ink & *band;
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const QRgb* in = reinterpret_cast<const QRgb*>(from + (y - placed.at.y()) * fromStride) +
                                 (part.left() - placed.at.x());
                QRgb* out = rowOf(y) + part.left();
                for (int x = 0; x < part.width(); ++x)
                    if (in[x] != back) out[x] = in[x];
            }
        }
    }
    ++stampedPaints_;
    return true;
}

// The glyph drawn by Qt, as the window's painter would draw it with its pen that far past a
// whole pixel, on the background, with room around its outline for hinting and smoothing:
// made once for each glyph and fraction. Ink that reaches the image's edge may have been
// cut there: such a stamp is not used.
std::size_t MiniWindow::stampOf(const LineGlyph& glyph, qreal penX, qreal penY) {
    const qreal fractionX = penX - qFloor(penX);
    const qreal fractionY = penY - qFloor(penY);
    for (std::size_t i = 0; i < stamps_.size(); ++i) {
        const GlyphStamp& stamp = stamps_[i];
        if (stamp.index == glyph.index && stamp.fractionX == fractionX && stamp.fractionY == fractionY &&
            stamp.font == glyph.run.rawFont())
            return i;
    }
    GlyphStamp stamp;
    stamp.index = glyph.index;
    stamp.font = glyph.run.rawFont();
    stamp.fractionX = fractionX;
    stamp.fractionY = fractionY;
    constexpr int ROOM = 3;
    const QRectF outline = stamp.font.boundingRect(glyph.index);
    const QRect box = (outline.isValid() ? outline.translated(fractionX, fractionY).toAlignedRect() : QRect(0, -1, 1, 1))
                          .adjusted(-ROOM, -ROOM, ROOM, ROOM);
    stamp.offset = box.topLeft();
    // A painter's start costs more than the glyph it draws: the stamps of a run are drawn on
    // one sheet, each in its corner, and copied off.
    const QSize sheet(4 * std::max(lineHeight_, 8), 2 * std::max(lineHeight_, 8));
    std::optional<QPainter> own;
    QImage oneOff;
    if (box.width() <= sheet.width() && box.height() <= sheet.height()) {
        if (!stampPainter_) {
            stampSheet_ = QImage(sheet, QImage::Format_RGB32);
            stampPainter_ = std::make_unique<QPainter>(&stampSheet_);
            stampPainter_->setPen(stampPen_);
        }
    } else {
        oneOff = QImage(box.size(), QImage::Format_RGB32);
        own.emplace(&oneOff);
        own->setPen(stampPen_);
    }
    QImage& canvas = own ? oneOff : stampSheet_;
    QPainter& painter = own ? *own : *stampPainter_;
    for (int y = 0; y < box.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        std::fill(row, row + box.width(), stampBackground_);
    }
    QGlyphRun run;
    run.setRawFont(stamp.font);
    run.setGlyphIndexes({glyph.index});
    run.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(QPointF(fractionX - box.left(), fractionY - box.top()), run);
    stamp.pixels = canvas.copy(QRect(QPoint(0, 0), box.size()));
    int left = box.width(), right = -1, top = box.height(), bottom = -1;
    for (int y = 0; y < box.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(stamp.pixels.constScanLine(y));
        for (int x = 0; x < box.width(); ++x)
            if (row[x] != stampBackground_) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0) {
        stamp.made = true;
    } else {
        stamp.ink = QRect(QPoint(left, top), QPoint(right, bottom));
        stamp.made = left > 0 && top > 0 && right < box.width() - 1 && bottom < box.height() - 1;
    }
    stamps_.push_back(std::move(stamp));
    return stamps_.size() - 1;
}

void MiniWindow::dropStamps() {
    stamps_.clear();
    dropStrips();
    ++stampRound_;
    stampPainter_.reset();
}

// A tick's digits of the face are copied as they are, made opaque, with no painter.
bool MiniWindow::copyFace(const QRegion& area) {
    const platform::Framebuffer* pixels = platform::GetFramebuffer(window_);
    if (pixels == nullptr || image_.devicePixelRatio() != 1.0) return false;
    const QRect face = QRect(faceLeft(), 0, pixels->width, pixels->height) & image_.rect();
    if (!face.contains(area.boundingRect())) return false;
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (const QRect& band : area)
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const std::uint32_t* in =
                pixels->pixels.data() + static_cast<std::size_t>(y) * pixels->width + (band.left() - faceLeft());
            auto* out = reinterpret_cast<std::uint32_t*>(bits + y * stride) + band.left();
            for (int x = 0; x < band.width(); ++x) out[x] = in[x] | 0xFF000000u;
        }
    return true;
}

QImage MiniWindow::PaintedAnew() const {
    QImage image(image_.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(image_.devicePixelRatio());
    paintInto(image, rect(), true);
    return image;
}

// Paints that much of the image: a tick's few changed digits leave the text alone.
void MiniWindow::paintInto(QImage& image, const QRegion& area, bool anew) const {
    if (image.isNull() || area.isEmpty()) return;
    // The window's own image keeps its painter from paint to paint: a painter's start costs
    // a tick more than the few glyphs it draws.
    std::optional<QPainter> own;
    if (&image != &image_) {
        own.emplace(&image);
        own->setFont(font());
        own->setPen(palette().windowText().color());
    } else if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image);
        painter_->setFont(font());
        painter_->setPen(palette().windowText().color());
    }
    QPainter& painter = own ? *own : *painter_;
    painter.setClipRegion(area);
    // An opaque plain background is set pixel by pixel, as the painter would, at less cost.
    const QBrush& background = palette().window();
    if (image.devicePixelRatio() == 1.0 && background.style() == Qt::SolidPattern && background.color().alpha() == 255) {
        const QRgb pixel = background.color().rgb();
        for (const QRect& band : area & image.rect())
            for (int y = band.top(); y <= band.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                std::fill(row + band.left(), row + band.right() + 1, pixel);
            }
    } else {
        for (const QRect& band : area) painter.fillRect(band, background);
    }
    const QRect faceArea(faceLeft(), 0, FACE, FACE);
    if (area.intersects(faceArea)) {
        for (const QRect& band : area & faceArea) painter.fillRect(band, Qt::black);
        if (const platform::Framebuffer* pixels = platform::GetFramebuffer(window_)) {
            QImage view(reinterpret_cast<const uchar*>(pixels->pixels.data()), pixels->width, pixels->height,
                        pixels->width * 4, QImage::Format_RGB32);
            for (const QRect& band : area & QRect(faceLeft(), 0, pixels->width, pixels->height))
                painter.drawImage(band.topLeft(), view, band.translated(-faceLeft(), 0));
        }
    }
    if (!textShown_ || !area.intersects(lineArea())) return;
    // Only the glyphs that reach the paint are drawn, as they were shaped (or, painted anew,
    // the parts shaped now).
    const QRect reached = area.boundingRect();
    const int tailLeft = lineLeft_ + wholeAdvance_;
    auto draw = [&](const std::vector<LineGlyph>& glyphs, const QString& text, int left) {
        if (anew) {
            painter.drawText(QPoint(left, baseline_), text);
            return;
        }
        for (const LineGlyph& glyph : glyphs)
            if (left + glyph.to > reached.left() && left + glyph.from < reached.right() + 1)
                // On the line's baseline, as drawText puts them.
                painter.drawGlyphRun(QPointF(left, baseline_ - glyph.rise), glyph.run);
    };
    if (area.intersects(QRect(0, FACE, tailLeft + lineHeight_, height() - FACE))) draw(wholeGlyphs_, whole_, lineLeft_);
    if (!tailShown_.isEmpty() && area.intersects(QRect(tailLeft - lineHeight_, FACE, width(), height() - FACE)))
        draw(tailGlyphs_, tailShown_, tailLeft);
}

// What the image holds there reaches the screen: sent by the window itself, a request for
// each rectangle and one write for all, or repainted through Qt.
void MiniWindow::send(const QRegion& area) {
    if (area.isEmpty() || !isVisible()) return;
    if (!ownPixels_) {
        repaint(area);
        return;
    }
    PutPixels(static_cast<XWindowId>(internalWinId()), image_, toDevice(area));
}

// Sent at once, not posted: a tick then wakes the program once, for its timer. The
// characters of the line that the same paint changed go with the digits, in one write.
void MiniWindow::RefreshPixels(const RECT& changed) {
    QRegion area = pendingLine_;
    pendingLine_ = QRegion();
    if (changed.right > changed.left && changed.bottom > changed.top) {
        const QRect face(faceLeft() + changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top);
        compose(face);
        area |= face;
    }
    send(area);
}

// An expose, a new size or a repaint asked for: shown from the image, which is already
// painted (anew when the screen's scale changed under it).
void MiniWindow::paintEvent(QPaintEvent* event) {
    const QRegion area = fitImage() ? QRegion(rect()) : event->region();
    if (ownPixels_) {
        PutPixels(static_cast<XWindowId>(internalWinId()), image_, toDevice(area));
        return;
    }
    QPainter painter(this);
    for (const QRect& band : area) painter.drawImage(band, image_, toDevice(band).boundingRect());
}

void MiniWindow::BeginMove() {
    if (moving_) return;
    moving_ = true;
    placedByPerson_ = true;
    pressOrigin_ = pos();
    // The mouse moves with no button held: without tracking, Qt would never tell.
    setMouseTracking(true);
    grabMouse(Qt::SizeAllCursor);
    grabKeyboard();
}

void MiniWindow::endMove(bool place) {
    moving_ = false;
    setMouseTracking(false);
    releaseMouse();
    releaseKeyboard();
    if (!place) move(pressOrigin_);
    platform::SetWindowPosition(window_, x(), y());
}

void MiniWindow::mousePressEvent(QMouseEvent* event) {
    if (moving_) {
        endMove(true);
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    pressed_ = true;
    dragging_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    pressOrigin_ = pos();
}

void MiniWindow::mouseMoveEvent(QMouseEvent* event) {
    if (moving_) {
        move(event->globalPosition().toPoint() - QPoint(width() / 2, FACE / 2));
        return;
    }
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    QPoint moved = event->globalPosition().toPoint() - pressGlobal_;
    if (!dragging_ && moved.manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    placedByPerson_ = true;
    move(pressOrigin_ + moved);
}

void MiniWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return;
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        platform::SetWindowPosition(window_, x(), y());
        return;
    }
    clicks_.Clicked(event->globalPosition().toPoint());
}

void MiniWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The release that ends the double click is no click of its own.
    pressed_ = false;
    clicks_.DoubleClicked();
}

void MiniWindow::keyPressEvent(QKeyEvent* event) {
    if (moving_) {
        constexpr int STEP = 8;
        switch (event->key()) {
        case Qt::Key_Left: move(pos() + QPoint(-STEP, 0)); return;
        case Qt::Key_Right: move(pos() + QPoint(STEP, 0)); return;
        case Qt::Key_Up: move(pos() + QPoint(0, -STEP)); return;
        case Qt::Key_Down: move(pos() + QPoint(0, STEP)); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: endMove(true); return;
        case Qt::Key_Escape: endMove(false); return;
        default: return;
        }
    }
    bool alt = event->modifiers() & Qt::AltModifier;
    if (alt && event->key() == Qt::Key_F4) {
        platform::CloseFromFrame(window_);
    } else if ((alt && event->key() == Qt::Key_Space) || event->key() == Qt::Key_Menu) {
        desk_.OpenSystemMenu(window_, mapToGlobal(QPoint(faceLeft(), 0)));
    } else {
        QWidget::keyPressEvent(event);
    }
}

void MiniWindow::closeEvent(QCloseEvent* event) {
    // The core decides: SC_CLOSE reaches the program, which may log and destroy the window.
    event->ignore();
    platform::CloseFromFrame(window_);
}

}  // namespace desktop
