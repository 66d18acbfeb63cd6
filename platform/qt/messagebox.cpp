// messagebox.cpp — a message box: the buttons of its style, its keys, and the answer given to
// the core.
#include "platform/qt/desktop.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace desktop {

namespace {

struct ButtonChoice {
    const char* text;
    int answer;
};

// The buttons of a box style, left to right, and what Escape answers (0: nothing). A box with
// only OK takes Escape as OK.
std::vector<ButtonChoice> ButtonsOf(UINT style, int* escapeAnswer) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        *escapeAnswer = IDCANCEL;
        return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_YESNOCANCEL:
        *escapeAnswer = IDCANCEL;
        return {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO:
        *escapeAnswer = 0;
        return {{"&Yes", IDYES}, {"&No", IDNO}};
    default:
        *escapeAnswer = IDOK;
        return {{"OK", IDOK}};
    }
}

// The letter after a single & of a button text, upper case; 0 for none.
int MnemonicKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toUpper().unicode();
    }
    return 0;
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(const platform::MessageBoxInfo& box, QWidget* ownerWidget)
    : QWidget(ownerWidget, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      serial_(box.serial) {
    if (ownerWidget != nullptr) setWindowModality(Qt::WindowModal);
    setWindowTitle(QString::fromStdString(box.caption));

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    if ((box.style & MB_ICONMASK) == MB_ICONEXCLAMATION) {
        auto* icon = new QLabel(this);
        int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    auto* text = new QLabel(QString::fromStdString(box.text), this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 40);
    text->setMaximumWidth(text->fontMetrics().averageCharWidth() * 70);
    row->addWidget(text, 1);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch(1);
    for (const ButtonChoice& choice : ButtonsOf(box.style, &escapeAnswer_)) {
        auto* button = new QPushButton(QString::fromUtf8(choice.text), this);
        button->setAutoDefault(false);
        int answer = choice.answer;
        connect(button, &QAbstractButton::clicked, this, [this, answer] { this->answer(answer); });
        buttonRow->addWidget(button);
        buttons_.emplace_back(button, answer);
    }
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    // Enter chooses the first button.
    buttons_.front().first->setDefault(true);
    buttons_.front().first->setFocus();
}

void MessageBoxWindow::answer(int value) {
    // Only the innermost box takes an answer; the core closes it, and then this window.
    platform::MessageBoxInfo open;
    if (platform::GetOpenMessageBox(&open) && open.serial == serial_) platform::AnswerMessageBox(value);
}

void MessageBoxWindow::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        for (auto& [button, value] : buttons_) {
            if (button->hasFocus()) {
                answer(value);
                return;
            }
        }
        answer(buttons_.front().second);
        return;
    case Qt::Key_Escape:
        if (escapeAnswer_ != 0) answer(escapeAnswer_);
        return;
    default:
        // The buttons' letters choose them without Alt, as in every message box.
        for (auto& [button, value] : buttons_) {
            if (MnemonicKey(button->text()) == event->key()) {
                answer(value);
                return;
            }
        }
        QWidget::keyPressEvent(event);
    }
}

void MessageBoxWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (escapeAnswer_ != 0) answer(escapeAnswer_);
}

}  // namespace desktop
