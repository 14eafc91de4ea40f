/*
 * Compares a snapshot of a window's fields with their state at the moment of closing, and asks
 * only if the two differ. Remember takes the snapshot, so it must run after the fields are filled,
 * or the filling itself counts as a change. An event filter on the window then decides about each
 * close event, except the one CloseSaved sends.
 */
#include "widgets/discard_question.h"

#include "widgets/services.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace plendra {

namespace {

// Everything the user can change in window's fields, in one order.
QStringList FieldStates(const QWidget& window) {
    QStringList states;
    // States are compared by position, so a field added or removed after the snapshot also counts
    // as a change.
    for (const QWidget* field : window.findChildren<QWidget*>()) {
        if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
            states << line->text();
        } else if (const auto* box = qobject_cast<const QPlainTextEdit*>(field)) {
            states << box->toPlainText();
        } else if (const auto* choice = qobject_cast<const QComboBox*>(field)) {
            // An editable box's line edit holds its text already.
            states << QString::number(choice->currentIndex());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(field);
                   button != nullptr && button->isCheckable()) {
            states << QString::number(int(button->isChecked()));
        }
    }
    return states;
}

}  // namespace

DiscardQuestion::DiscardQuestion(QWidget& window, Messages& messages)
    : QObject(&window), window_(window), messages_(messages) {
    window.installEventFilter(this);
}

void DiscardQuestion::Remember() {
    opened_ = FieldStates(window_);
}

void DiscardQuestion::CloseSaved() {
    // close() delivers its event before it returns, so the flag covers this one close and a
    // reopened window asks again.
    saved_ = true;
    window_.close();
    saved_ = false;
}

bool DiscardQuestion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Close && !saved_ &&
        FieldStates(window_) != opened_ &&
        !messages_.Ask(&window_, QStringLiteral("Предупреждение"),
                       QStringLiteral("Закрыть без сохранения?"))) {
        // ignore() makes close() leave the window open; returning true keeps the event from the
        // window's own closeEvent, which could accept it again.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace plendra
