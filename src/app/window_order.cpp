/*
 * Keeps the program's windows in the order they were shown or activated and picks the frontmost
 * one from it. An event filter on the application moves a window to the end of the list at each
 * such event and lets the event go on. Topmost reads the list backwards. The QApplication must
 * exist before a WindowOrder is made.
 */
#include "app/window_order.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace plendra {

namespace {

// Menus, tool tips and the like close by themselves and are no window a box could belong to.
bool IsProgramWindow(const QWidget& widget) {
    if (!widget.isWindow()) {
        return false;
    }
    switch (widget.windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            return true;
    }
}

bool InSight(const QWidget& window) {
    return window.isVisible() && !window.isMinimized();
}

bool KeptOnTop(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace

WindowOrder::WindowOrder() {
    qApp->installEventFilter(this);
}

bool WindowOrder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (IsProgramWindow(*widget)) {
                // Removing the old entry first keeps each window in the list once; entries of
                // deleted windows go at the same time.
                std::erase_if(noted_, [widget](const QPointer<QWidget>& noted) {
                    return noted.isNull() || noted == widget;
                });
                noted_.emplace_back(widget);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget* WindowOrder::Topmost() const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    // The windows never noted (shown before this order watched) rank below the noted ones.
    std::vector<QWidget*> newestFirst;
    for (auto noted = noted_.rbegin(); noted != noted_.rend(); ++noted) {
        if (!noted->isNull()) {
            newestFirst.push_back(noted->data());
        }
    }
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    for (QWidget* window : topLevel) {
        if (std::find(newestFirst.begin(), newestFirst.end(), window) == newestFirst.end()) {
            newestFirst.push_back(window);
        }
    }
    QWidget* newest = nullptr;
    for (QWidget* window : newestFirst) {
        if (!IsProgramWindow(*window) || !InSight(*window)) {
            continue;
        }
        // The list runs newest first, so the first window kept on top wins at once, even over a
        // newer ordinary one.
        if (KeptOnTop(*window)) {
            return window;
        }
        // Only the first ordinary window is remembered; the search goes on for one kept on top.
        if (newest == nullptr) {
            newest = window;
        }
    }
    return newest;
}

}  // namespace plendra
