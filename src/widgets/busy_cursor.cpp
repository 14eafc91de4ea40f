/*
 * Constructors push onto Qt's stack of override cursors and destructors pop its top, so nested
 * objects must end in reverse order.
 */
#include "widgets/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace plendra {

BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}

// Remembered, so that the destructor pops only what was pushed here.
ArrowCursor::ArrowCursor() : pushed_(QGuiApplication::overrideCursor() != nullptr) {
    // Without a busy cursor the arrow is there already.
    if (pushed_) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
}

ArrowCursor::~ArrowCursor() {
    if (pushed_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace plendra
