/*
 * Wraps Qt's event delivery so that an exception leaving a handler becomes an error box and the
 * event loop goes on. The catch clauses run from the most specific to the catch-all, and each
 * passes its detail on to one function that shows the box.
 */
#include "widgets/command_guard.h"

#include "widgets/services.h"

#include <exception>
#include <new>

namespace plendra {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString StoppedCommandText(const QString& detail) {
    QString text = QStringLiteral(
        "Команда прервана из-за непредвиденной ошибки; изменения не "
        "сохранены, программа продолжает работу.");
    if (!detail.isEmpty()) {
        text += QStringLiteral("\n\nПодробности: ") + detail;
    }
    return text;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    if (messages_ == nullptr) {
        return QApplication::notify(receiver, event);
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowStoppedCommand(QStringLiteral("не хватает памяти"));
    } catch (const std::exception& error) {
        ShowStoppedCommand(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowStoppedCommand(QString());
    }
    // Tells Qt the event was handled, though its handler was cut short.
    return true;
}

void GuardedApplication::ShowStoppedCommand(const QString& detail) {
    // The open box delivers its events through notify too, so a second error can arrive here
    // before the first call returns.
    if (showing_) {
        return;
    }
    showing_ = true;
    try {
        messages_->Error(activeWindow(), StoppedCommandText(detail));
    } catch (...) {
        // Nothing is left to tell the user with; the program still goes on.
    }
    showing_ = false;
}

}  // namespace plendra
