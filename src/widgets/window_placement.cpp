/*
 * Small helpers that each set up a widget of the caller through Qt and keep no state of their own.
 */
#include "widgets/window_placement.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace plendra {

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The frame counts the title bar and borders, and move() places the frame's corner, so both
    // sides use the same measure.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void FixSize(QWidget& window, int minimumWidth) {
    // A hint 300 wide with a minimum of 360 gives 360; the height is the hint's own, as 0 cannot
    // exceed it.
    window.setFixedSize(window.sizeHint().expandedTo(QSize(minimumWidth, 0)));
}

void CloseOnEscape(QWidget& window) {
    // The window owns the shortcut and deletes it with itself.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
}

void ShowTypedAsStars(QLineEdit& field) {
    field.setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*".
    field.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

}  // namespace plendra
