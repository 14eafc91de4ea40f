/*
 * Makes the toolbars of the pages and their button for new records. The button carries a menu with
 * the kinds of the table below, while a click on its main part opens the editor for the page's own
 * kind. The connections keep a reference to the RecordEditors object, which therefore has to stay
 * alive as long as the toolbar can be used.
 */
#include "widgets/page_toolbar.h"

#include "widgets/icons.h"
#include "widgets/record_editors.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace plendra {

namespace {

struct NewRecordEntry {
    RecordKind kind;
    const char* caption;
};

// The menu shows the kinds in this order. A new kind needs an entry here and a case in both
// switches below.
constexpr NewRecordEntry kNewRecordEntries[] = {
    {.kind = RecordKind::Contact, .caption = "Контакт"},
    {.kind = RecordKind::Note, .caption = "Заметка"},
    {.kind = RecordKind::Calendar, .caption = "Запись календаря"},
    {.kind = RecordKind::Link, .caption = "Ссылка"},
    {.kind = RecordKind::Task, .caption = "Дело"},
};

constexpr int kIconSize = 24;

}  // namespace

// With no default, a compiler can warn about a kind that lacks a case; the return after the switch
// serves values outside the enumerators.
QString RecordKindIcon(RecordKind kind) {
    switch (kind) {
        case RecordKind::Contact:
            return QStringLiteral("contacts");
        case RecordKind::Note:
            return QStringLiteral("notes");
        case RecordKind::Calendar:
            return QStringLiteral("calendar");
        case RecordKind::Link:
            return QStringLiteral("links");
        case RecordKind::Task:
            return QStringLiteral("tasks");
    }
    return QStringLiteral("new");
}

// Decides whether a kind's menu item is enabled and whether the button for new records has a main
// part of its own.
bool RecordEditorAvailable(RecordKind kind) {
    switch (kind) {
        case RecordKind::Contact:
        case RecordKind::Note:
        case RecordKind::Calendar:
        case RecordKind::Link:
        case RecordKind::Task:
            return true;
    }
    return false;
}

QToolBar* MakeToolbar(QWidget* parent) {
    auto* toolbar = new QToolBar(parent);
    toolbar->setIconSize(QSize(kIconSize, kIconSize));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    return toolbar;
}

QToolBar* MakePageToolbar(QWidget* page, RecordEditors& editors, RecordKind ownKind) {
    QToolBar* toolbar = MakeToolbar(page);

    auto* menu = new QMenu(toolbar);
    for (const NewRecordEntry& entry : kNewRecordEntries) {
        QAction* item = menu->addAction(ProgramIcon(RecordKindIcon(entry.kind)),
                                        QString::fromUtf8(entry.caption));
        item->setEnabled(RecordEditorAvailable(entry.kind));
        const RecordKind kind = entry.kind;
        QObject::connect(item, &QAction::triggered, toolbar,
                         [&editors, kind] { editors.OpenNewRecordEditor(kind); });
    }

    QAction* newRecord = AddToolButton(toolbar, QStringLiteral("new"), QStringLiteral("Новый"));
    newRecord->setMenu(menu);
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(newRecord));
    if (RecordEditorAvailable(ownKind)) {
        QObject::connect(newRecord, &QAction::triggered, toolbar,
                         [&editors, ownKind] { editors.OpenNewRecordEditor(ownKind); });
        // Splits the button: the main part triggers the action, the arrow opens the menu. With
        // InstantPopup any press opens the menu and the action is not triggered.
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
    // Reachable with Tab, so that every command works without the mouse.
    if (QWidget* button = toolbar->widgetForAction(action)) {
        // TabFocus leaves out the mouse: a click on the button does not take the focus from the
        // list.
        button->setFocusPolicy(Qt::TabFocus);
    }
    return action;
}

// The action and its button get the same name, so a search by name finds either, depending on the
// type asked for.
void NameToolButton(QToolBar* toolbar, QAction* action, const QString& designName) {
    action->setObjectName(designName);
    if (QWidget* button = toolbar->widgetForAction(action)) {
        button->setObjectName(designName);
    }
}

}  // namespace plendra
