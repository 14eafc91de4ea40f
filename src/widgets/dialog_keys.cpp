/*
 * Turns Enter and Escape into button clicks for a window built from plain widgets. Enter is
 * handled by an event filter on the window, which sees the key only after the focused widget has
 * let it pass. Escape is a shortcut instead, so it works wherever the focus is in the window. Both
 * objects are children of the window and are destroyed with it.
 */
#include "widgets/dialog_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace plendra {

namespace {

// Catches an Enter that no field of the window took: a key press the focused field ignored
// travels up to the window, as in a dialog.
class EnterPressesDefault : public QObject {
  public:
    EnterPressesDefault(QWidget& window, QPushButton* defaultButton)
        : QObject(&window), window_(window), default_(defaultButton) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter arrives with KeypadModifier set; without this mask it would fail the
        // test for no modifiers. Ctrl+Enter and the like still pass through.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            modifiers != Qt::NoModifier) {
            return QObject::eventFilter(watched, event);
        }
        QPushButton* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (button == nullptr || !window_.isAncestorOf(button)) {
            button = default_;
        }
        // With no button to press, the key goes on to the window's own handling rather than being
        // swallowed.
        if (button == nullptr || !button->isVisible() || !button->isEnabled()) {
            return QObject::eventFilter(watched, event);
        }
        button->click();
        return true;
    }

  private:
    QWidget& window_;
    // Becomes null by itself when the button is destroyed before the window.
    QPointer<QPushButton> default_;
};

}  // namespace

void EnterPressesFocusedButton(QWidget& area) {
    new EnterPressesDefault(area, nullptr);
}

void SetDialogKeys(QWidget& window, QPushButton* defaultButton, QPushButton* cancelButton) {
    if (defaultButton != nullptr) {
        defaultButton->setDefault(true);
    }
    new EnterPressesDefault(window, defaultButton);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    if (cancelButton != nullptr) {
        // With cancelButton as the context, the connection ends when the button is destroyed, so
        // the captured pointer is never used after that.
        QObject::connect(escape, &QShortcut::activated, cancelButton, [cancelButton] {
            if (cancelButton->isVisible() && cancelButton->isEnabled()) {
                cancelButton->click();
            }
        });
    } else {
        QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
    }
}

}  // namespace plendra
