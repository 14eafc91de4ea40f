// The tray icon and how the main window minimizes, restores and closes.
#include "app/main_form.h"

#include "app/program_identity.h"
#include "widgets/icons.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace plendra {

void TForm1::CreateTray() {
    TrayIcon1 = new QSystemTrayIcon(ProgramIcon(QStringLiteral("program")), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));

    // Parented to the form because setContextMenu does not take ownership; the form then deletes
    // the menu.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("TrayMenu"));
    QAction* today =
        menu->addAction(ProgramIcon(QStringLiteral("today")), QStringLiteral("На сегодня"));
    today->setObjectName(QStringLiteral("TrayToday"));
    connect(today, &QAction::triggered, this, &TForm1::OpenToday);
    QAction* restore =
        menu->addAction(ProgramIcon(QStringLiteral("restore")), QStringLiteral("Восстановить"));
    restore->setObjectName(QStringLiteral("TrayRestore"));
    connect(restore, &QAction::triggered, this, &TForm1::RestoreFromTray);
    QAction* minimize =
        menu->addAction(ProgramIcon(QStringLiteral("minimize")), QStringLiteral("Свернуть"));
    minimize->setObjectName(QStringLiteral("TrayMinimize"));
    connect(minimize, &QAction::triggered, this, &TForm1::MinimizeToTray);
    AddTrayAlarmItems(menu);
    menu->addSeparator();
    QAction* quit =
        menu->addAction(ProgramIcon(QStringLiteral("quit")), QStringLiteral("Выключить"));
    quit->setObjectName(QStringLiteral("TrayQuit"));
    // Like the main menu's quit item, this bypasses closeEvent, so it ends the program even when
    // closing only minimizes.
    connect(quit, &QAction::triggered, this, &TForm1::EndProgram);
    TrayIcon1->setContextMenu(menu);

    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other activation reasons, such as a single click, are ignored here.
                if (reason == QSystemTrayIcon::DoubleClick) {
                    RestoreFromTray();
                }
            });
    ShowTrayIconWhenAvailable();
}

// Can be called repeatedly: it does nothing once the icon is visible. MinimizeToTray calls it
// again because a tray may appear after startup, and ending_ keeps the icon from coming back
// during shutdown.
void TForm1::ShowTrayIconWhenAvailable() {
    if (!ending_ && !TrayIcon1->isVisible() && trayAvailable_()) {
        TrayIcon1->show();
    }
}

void TForm1::ShowQuietNotice(const QString& text) {
    if (TrayIcon1->isVisible()) {
        TrayIcon1->showMessage(QString::fromUtf8(kProgramTitle), text, QSystemTrayIcon::Warning);
    } else {
        // Without a timeout the text stays until another message replaces or clears it.
        statusBar()->showMessage(text);
    }
}

void TForm1::MinimizeToTray() {
    // A window already minimized keeps the value that changeEvent recorded. A normal window gives
    // false, which clears an old true.
    restoreMaximized_ = isMaximized() || (restoreMaximized_ && isMinimized());
    ShowTrayIconWhenAvailable();
    // Hides only when the icon is really showing, since a hidden window has no task-bar button.
    if (trayAvailable_() && TrayIcon1->isVisible()) {
        hide();
    } else {
        // Without a tray the task-bar button is the only way back.
        showMinimized();
    }
}

// Also brings the window forward if it was never hidden.
void TForm1::RestoreFromTray() {
    if (restoreMaximized_) {
        showMaximized();
    } else {
        showNormal();
    }
    raise();
    activateWindow();
}

// A close ends in one of three ways: accepted while the program is ending, turned into minimizing,
// or accepted and followed by EndProgram.
void TForm1::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    if (closeMinimizes_) {
        event->ignore();
        MinimizeToTray();
        return;
    }
    event->accept();
    EndProgram();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Minimizing from the maximized state keeps it for the restore.
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Qt can keep the maximized flag alongside the minimized one, so both old and new states
        // are checked.
        restoreMaximized_ = change->oldState().testFlag(Qt::WindowMaximized) ||
                            windowState().testFlag(Qt::WindowMaximized);
    }
    // The isVisible test skips a window that is already hidden. Without a tray the window simply
    // stays minimized.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible() &&
        trayAvailable_()) {
        // Hiding inside the state change confuses some window managers; hide right after it.
        QTimer::singleShot(0, this, &TForm1::MinimizeToTray);
    }
}

}  // namespace plendra
