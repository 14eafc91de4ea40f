/*
 * Builds the toolbar shared by the record pages and offers small helpers for extra buttons, list
 * commands and context menus. One table supplies the entries of the new-record menu, and one
 * availability check decides both which entries are enabled and how the main button reacts to a
 * click. Clicks end in MainContext::OpenNewRecordEditor. A list's menu takes two steps:
 * AddListCommand fills it and AttachContextMenu makes it appear.
 */
#include "app/page_toolbar.h"

#include "app/icons.h"
#include "app/main_context.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace plendra {

namespace {

struct NewRecordEntry {
    RecordKind kind;
    const char* caption;
};

// The row order is the menu order. A new kind needs a row here and a case in
// RecordEditorAvailable().
constexpr NewRecordEntry kNewRecordEntries[] = {
    {RecordKind::Contact, "Контакт"},      {RecordKind::Note, "Заметка"},
    {RecordKind::Calendar, "Запись календаря"}, {RecordKind::Link, "Ссылка"},
    {RecordKind::Task, "Дело"},
};

}  // namespace

bool RecordEditorAvailable(RecordKind kind) {
    switch (kind) {
        case RecordKind::Note:
        case RecordKind::Link:
        case RecordKind::Task:
            return true;
        case RecordKind::Contact:
        case RecordKind::Calendar:
            return false;
    }
    return false;
}

// The page owns the toolbar and the toolbar owns the menu. The handlers hold main by reference, so
// it must outlive the toolbar.
QToolBar* MakePageToolbar(QWidget* page, MainContext& main, RecordKind ownKind) {
    auto* toolbar = new QToolBar(page);
    toolbar->setIconSize(QSize(24, 24));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);

    auto* menu = new QMenu(toolbar);
    for (const NewRecordEntry& entry : kNewRecordEntries) {
        QAction* item = menu->addAction(QString::fromUtf8(entry.caption));
        item->setEnabled(RecordEditorAvailable(entry.kind));
        const RecordKind kind = entry.kind;
        QObject::connect(item, &QAction::triggered, toolbar,
                         [&main, kind] { main.OpenNewRecordEditor(kind); });
    }

    QAction* newRecord = AddToolButton(toolbar, QStringLiteral("new"), QStringLiteral("Новый"));
    newRecord->setMenu(menu);
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(newRecord));
    // For Note, a click opens a new note and the arrow opens the menu; for Contact, whose editor
    // is unavailable, the whole button opens the menu.
    if (RecordEditorAvailable(ownKind)) {
        QObject::connect(newRecord, &QAction::triggered, toolbar,
                         [&main, ownKind] { main.OpenNewRecordEditor(ownKind); });
        button->setPopupMode(QToolButton::MenuButtonPopup);
    } else {
        // Without its own editor the button still offers the other kinds.
        button->setPopupMode(QToolButton::InstantPopup);
    }
    return toolbar;
}

QAction* AddToolButton(QToolBar* toolbar, const QString& icon, const QString& hint) {
    QAction* action = toolbar->addAction(ProgramIcon(icon), hint);
    action->setToolTip(hint);
    return action;
}

void NameToolButton(QToolBar* toolbar, QAction* action, const QString& designName) {
    action->setObjectName(designName);
    // The result is null when the action is not on this toolbar; then only the action gets the
    // name.
    if (QWidget* button = toolbar->widgetForAction(action)) {
        button->setObjectName(designName);
    }
}

QAction* AddNamedToolButton(QToolBar* toolbar, const QString& designName, const QString& icon,
                            const QString& hint) {
    QAction* action = AddToolButton(toolbar, icon, hint);
    NameToolButton(toolbar, action, designName);
    return action;
}

QAction* AddListCommand(QMenu* menu, QAbstractItemView* list, const QString& text,
                        const QKeySequence& shortcut) {
    QAction* action = menu->addAction(text);
    action->setShortcut(shortcut);
    // Several pages use the same keys; each list answers only while it has the focus.
    action->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut reacts only in widgets that hold the action, so adding it to the menu
    // alone would leave the key dead in the list.
    list->addAction(action);
    return action;
}

void AttachContextMenu(QAbstractItemView* list, QMenu* menu) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report the position in viewport coordinates, hence the mapping through
    // viewport(). With menu as context, the connection ends when the menu is destroyed.
    QObject::connect(list, &QWidget::customContextMenuRequested, menu, [list, menu](QPoint at) {
        menu->popup(list->viewport()->mapToGlobal(at));
    });
}

}  // namespace plendra
