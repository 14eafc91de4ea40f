#pragma once

#include "storage/blocks.h"

#include <QString>

class QAbstractItemView;
class QAction;
class QKeySequence;
class QMenu;
class QToolBar;
class QWidget;

namespace plendra {

class MainContext;

// The toolbar every record page starts with: "Новый" opens the page's own editor for a new
// record and drops down "Контакт", "Заметка", "Запись календаря", "Ссылка", "Дело", which open
// any of the five editors (through MainContext::OpenNewRecordEditor).
QToolBar* MakePageToolbar(QWidget* page, MainContext& main, RecordKind ownKind);

// Adds a button with a program icon and hint (tooltip) to a page toolbar.
QAction* AddToolButton(QToolBar* toolbar, const QString& icon, const QString& hint);

// Gives a toolbar action and the button that shows it their design name, so either can be
// found by it.
void NameToolButton(QToolBar* toolbar, QAction* action, const QString& designName);

// AddToolButton and NameToolButton at once.
QAction* AddNamedToolButton(QToolBar* toolbar, const QString& designName, const QString& icon,
                            const QString& hint);

// Adds a command to a list's context menu; its shortcut works while the list has the focus.
QAction* AddListCommand(QMenu* menu, QAbstractItemView* list, const QString& text,
                        const QKeySequence& shortcut);

// Opens menu where the user asks for the list's context menu.
void AttachContextMenu(QAbstractItemView* list, QMenu* menu);

// Whether the editor of a kind exists yet; commands that would open a missing one are shown
// disabled.
bool RecordEditorAvailable(RecordKind kind);

}  // namespace plendra
