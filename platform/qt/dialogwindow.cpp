// dialogwindow.cpp — a dialog built from its template: one widget per control, in template
// order, mirroring the core's texts and marks and turning clicks, typing and keys into the
// core's input calls.
#include "platform/qt/desktop.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QValidator>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QStyle>

namespace desktop {

namespace {

constexpr DWORD CONTROL_TYPE_MASK = 0x000F;

// What an edit control takes: no more characters than its limit, and, when it does not scroll
// sideways, no more text than it can show. The excess of an insertion is dropped from the
// inserted text, just before the cursor, never from the text after it: a paste into a full
// field changes nothing rather than push the field's own end out.
class EditValidator : public QValidator {
public:
    EditValidator(QLineEdit* edit, bool fitsWidth) : QValidator(edit), edit_(edit), fitsWidth_(fitsWidth) {}
    void SetLimit(int limit) { limit_ = limit; }
    State validate(QString& input, int& position) const override {
        if (limit_ > 0) {
            qsizetype excess = CharacterCount(input) - limit_;
            int start = position;
            for (; excess > 0 && start > 0; --excess) {
                --start;
                if (start > 0 && input[start].isLowSurrogate() && input[start - 1].isHighSurrogate()) --start;
            }
            if (excess > 0) return Invalid;
            input.remove(start, position - start);
            position = start;
        }
        return !fitsWidth_ || Fits(input) ? Acceptable : Invalid;
    }
private:
    // Characters as a person counts them: a character outside the 16-bit range is one, not two.
    static qsizetype CharacterCount(const QString& text) {
        qsizetype count = 0;
        for (QChar c : text)
            if (!c.isLowSurrogate()) ++count;
        return count;
    }
    bool Fits(const QString& input) const {
        int frame = edit_->hasFrame() ? edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit_) : 0;
        // QLineEdit keeps two pixels on each side of the text, and one more for the cursor.
        QMargins margins = edit_->textMargins();
        int room = edit_->width() - 2 * frame - 4 - 1 - margins.left() - margins.right();
        return QFontMetrics(edit_->font()).horizontalAdvance(input) <= room;
    }
    QLineEdit* edit_;
    bool fitsWidth_;
    int limit_ = 0;
};

QString TextOf(const platform::ControlInfo& control) { return QString::fromStdString(control.text); }

Qt::Alignment StaticAlignment(DWORD style) {
    switch (style & CONTROL_TYPE_MASK) {
    case SS_CENTER: return Qt::AlignHCenter | Qt::AlignTop;
    case SS_RIGHT: return Qt::AlignRight | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

bool IsIcon(const platform::ControlInfo& control) {
    return control.kind == ControlKind::Static && (control.style & CONTROL_TYPE_MASK) == SS_ICON;
}

// A static's & marks the mnemonic of the control after it; without such a control the text
// is shown plain.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(label->buddy() != nullptr ? text : WithoutMnemonics(text));
}

}  // namespace

DialogWindow::DialogWindow(DesktopPresentation& desk, HWND dialog, QWidget* ownerWidget)
    : QWidget(ownerWidget, Qt::Dialog | Qt::FramelessWindowHint), desk_(desk), dialog_(dialog) {
    // Modal over its owner only: the help window and the clock's timers go on beside it.
    if (ownerWidget != nullptr) setWindowModality(Qt::WindowModal);
    setFont(desk.SystemFont());
    DialogUnits units = DialogUnitsOf(desk.FontMetrics());
    const DialogTemplate* layout = platform::GetDialogTemplate(dialog);
    QSize clientSize = layout != nullptr ? QSize(units.X(layout->width), units.Y(layout->height)) : QSize(100, 50);
    if (layout != nullptr) templatePosition_ = QPoint(units.X(layout->x), units.Y(layout->y));
    setFixedSize(clientSize + QSize(2 * FRAME, 2 * FRAME));
    client_ = new QWidget(this);
    client_->setGeometry(QRect(QPoint(FRAME, FRAME), clientSize));

    for (const platform::ControlInfo& info : platform::GetDialogControls(dialog)) {
        QWidget* widget = build(info, units);
        widget->installEventFilter(this);
        controls_.push_back({info, widget});
    }
    installEventFilter(this);

    // The template's order is the tab order; a static's mnemonic goes to the next control
    // that takes the focus.
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        QWidget* widget = controls_[i].widget;
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !IsIcon(controls_[i].info)) {
            for (std::size_t j = i + 1; j < controls_.size(); ++j) {
                if (controls_[j].widget->focusPolicy() != Qt::NoFocus) {
                    label->setBuddy(controls_[j].widget);
                    break;
                }
            }
            SetLabelText(label, TextOf(controls_[i].info));
        }
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (previous != nullptr) QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }

    // The dialog has no caption bar; its title on the desktop is its caption or, for none,
    // the centred text that stands in for one.
    QString title = layout != nullptr && layout->caption != nullptr ? QString::fromUtf8(layout->caption) : QString();
    for (const Mirrored& control : controls_) {
        if (!title.isEmpty()) break;
        if (control.info.kind == ControlKind::Static && (control.info.style & CONTROL_TYPE_MASK) == SS_CENTER)
            title = WithoutMnemonics(TextOf(control.info));
    }
    setWindowTitle(title);
}

QWidget* DialogWindow::build(const platform::ControlInfo& info, const DialogUnits& units) {
    QRect place = units.Rect(info.rect.left, info.rect.top, info.rect.right - info.rect.left,
                             info.rect.bottom - info.rect.top);
    DWORD type = info.style & CONTROL_TYPE_MASK;
    bool tabStop = info.style & WS_TABSTOP;
    int id = info.id;
    QWidget* widget = nullptr;

    switch (info.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(client_);
        if (type == SS_ICON) {
            const platform::Framebuffer* icon = platform::GetIconPixels(LoadIcon(nullptr, info.text.c_str()));
            if (icon != nullptr) label->setPixmap(QPixmap::fromImage(ImageOf(*icon)));
            // An icon control takes the icon's own size, whatever the template says.
            place.setSize(QSize(32, 32));
        } else {
            label->setAlignment(StaticAlignment(info.style));
            label->setText(WithoutMnemonics(TextOf(info)));
        }
        label->setFocusPolicy(Qt::NoFocus);
        widget = label;
        break;
    }
    case ControlKind::Button:
        if (type == BS_GROUPBOX) {
            auto* box = new QGroupBox(TextOf(info), client_);
            box->setFocusPolicy(Qt::NoFocus);
            widget = box;
        } else if (type == BS_RADIOBUTTON) {
            auto* radio = new PlainRadioButton(TextOf(info), client_);
            radio->setAutoExclusive(false);
            radio->setChecked(info.checked);
            connect(radio, &QAbstractButton::clicked, this, [this, id] {
                platform::ClickControl(dialog_, id);
                Sync(id);
            });
            widget = radio;
        } else {
            auto* button = new QPushButton(TextOf(info), client_);
            // Enter belongs to the dialog, which gives it to the core.
            button->setAutoDefault(false);
            button->setDefault(type == BS_DEFPUSHBUTTON);
            connect(button, &QAbstractButton::clicked, this, [this, id] { platform::ClickControl(dialog_, id); });
            widget = button;
        }
        if (type != BS_GROUPBOX) widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        break;
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(TextOf(info), client_);
        edit->setFrame(info.style & WS_BORDER);
        edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        edit->setGeometry(place);
        auto* validator = new EditValidator(edit, !(info.style & ES_AUTOHSCROLL));
        validator->SetLimit(info.limit);
        edit->setValidator(validator);
        connect(edit, &QLineEdit::textEdited, this, [this, id, edit] { typed(id, edit); });
        widget = edit;
        break;
    }
    }
    widget->setGeometry(place);
    widget->setEnabled(!(info.style & WS_DISABLED));
    widget->setVisible(info.style & WS_VISIBLE);
    return widget;
}

void DialogWindow::typed(int id, QLineEdit* edit) {
    QByteArray text = edit->text().toUtf8();
    // The core may keep less than was typed (a limit); the field then shows what it kept.
    platform::TypeText(dialog_, id, std::string(text.constData(), static_cast<std::size_t>(text.size())));
    Sync(id);
}

QWidget* DialogWindow::Control(int index) const {
    return index >= 0 && index < ControlCount() ? controls_[static_cast<std::size_t>(index)].widget : nullptr;
}

QPoint DialogWindow::ClientOrigin() const { return client_->mapToGlobal(QPoint(0, 0)); }

void DialogWindow::Place(const QPoint& ownerClientOrigin, bool centred) {
    QRect placed(ownerClientOrigin + templatePosition_, size());
    if (centred) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) placed.moveCenter(screen->availableGeometry().center());
    }
    move(KeptOnScreen(placed).topLeft());
}

void DialogWindow::FocusFirstTabStop() {
    for (const Mirrored& control : controls_) {
        if ((control.info.style & WS_TABSTOP) && control.widget->isEnabled() && (control.widget->focusPolicy() & Qt::TabFocus)) {
            control.widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void DialogWindow::Sync(int id) {
    std::vector<platform::ControlInfo> now = platform::GetDialogControls(dialog_);
    for (std::size_t i = 0; i < controls_.size() && i < now.size(); ++i) {
        if (controls_[i].info.id != id) continue;
        const platform::ControlInfo& info = now[i];
        controls_[i].info = info;
        QWidget* widget = controls_[i].widget;
        QString text = TextOf(info);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // The validator is the one build() made; the edit only hands it back as const.
            if (auto* validator = dynamic_cast<EditValidator*>(const_cast<QValidator*>(edit->validator())))
                validator->SetLimit(info.limit);
            if (edit->text() != text) {
                // A completion taken is longer than what was typed: the cursor goes to its end.
                bool taken = completionField_ == info.id && info.completions.empty();
                int cursor = edit->cursorPosition();
                edit->setText(text);
                edit->setCursorPosition(taken ? static_cast<int>(text.size())
                                              : std::min<int>(cursor, static_cast<int>(text.size())));
            }
            showCompletions(info, edit);
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            radio->setText(text);
            radio->setChecked(info.checked);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setText(text);
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            box->setTitle(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !IsIcon(info)) {
            SetLabelText(label, text);
        }
    }
}

void DialogWindow::showCompletions(const platform::ControlInfo& info, QLineEdit* edit) {
    if (info.completions.empty()) {
        if (completionField_ == info.id && completionList_ != nullptr) completionList_->hide();
        if (completionField_ == info.id) completionField_ = -1;
        return;
    }
    if (completionList_ == nullptr) {
        // A tooltip's window: on top, placed where it is put, and never given the focus, so
        // that typing goes on in the field while the list shows.
        completionList_ = new QListWidget(this);
        completionList_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        completionList_->setAttribute(Qt::WA_ShowWithoutActivating);
        completionList_->setFocusPolicy(Qt::NoFocus);
        completionList_->setFont(font());
        completionList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        completionList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        completionList_->setUniformItemSizes(true);
        connect(completionList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            if (completionField_ >= 0) platform::ChooseCompletion(dialog_, completionField_, completionList_->row(item));
        });
    }
    completionField_ = info.id;
    completionList_->clear();
    for (const std::string& text : info.completions) completionList_->addItem(QString::fromStdString(text));
    completionList_->setCurrentRow(info.chosen);
    if (info.chosen < 0) completionList_->clearSelection();
    const int rows = static_cast<int>(info.completions.size());
    const int frame = completionList_->frameWidth();
    QRect place(edit->mapToGlobal(QPoint(0, edit->height())),
                QSize(edit->width(), rows * completionList_->sizeHintForRow(0) + 2 * frame));
    completionList_->setGeometry(KeptOnScreen(place));
    completionList_->show();
}

void DialogWindow::SyncAll() {
    for (const Mirrored& control : controls_) Sync(control.info.id);
}

// Enter and Escape belong to the dialog as a whole, whichever control has the focus; Enter on
// a focused push button chooses that button.
bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == this && completionList_ != nullptr) completionList_->hide();
    // A field that loses the focus to another control closes its list; a popup of the
    // desktop's own (an input method's) leaves it.
    if (event->type() == QEvent::FocusOut && completionField_ >= 0 &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        for (const Mirrored& control : controls_)
            if (control.widget == watched && control.info.id == completionField_)
                platform::CloseCompletions(dialog_, completionField_);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            for (const Mirrored& control : controls_) {
                if (control.widget == focusWidget() && qobject_cast<QPushButton*>(control.widget)) {
                    platform::ClickControl(dialog_, control.info.id);
                    return true;
                }
            }
            platform::PressEnter(dialog_);
            return true;
        case Qt::Key_Escape:
            platform::PressEscape(dialog_);
            return true;
        // Only while a list of completions shows; the keys are the field's otherwise.
        case Qt::Key_Down:
            if (platform::PressDown(dialog_)) return true;
            break;
        case Qt::Key_Up:
            if (platform::PressUp(dialog_)) return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // A dialog has no Close of its own; the window manager's close acts as Escape.
    event->ignore();
    platform::PressEscape(dialog_);
}

void DialogWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect whole = rect();
    painter.fillRect(whole, palette().window());
    // A dialog frame: a dark outline around a band of the frame colour.
    painter.fillRect(whole, palette().color(QPalette::Shadow));
    painter.fillRect(whole.adjusted(1, 1, -1, -1), palette().color(QPalette::Mid));
    painter.fillRect(whole.adjusted(FRAME - 1, FRAME - 1, 1 - FRAME, 1 - FRAME), palette().color(QPalette::Dark));
    painter.fillRect(whole.adjusted(FRAME, FRAME, -FRAME, -FRAME), palette().window());
}

}  // namespace desktop
