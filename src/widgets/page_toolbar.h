#pragma once

#include "storage/blocks.h"

#include <QString>

class QAction;
class QToolBar;
class QWidget;

namespace plendra {

class RecordEditors;

// The look every toolbar of the main window shares: fixed in place, pictures of one size.
QToolBar* MakeToolbar(QWidget* parent);

// The toolbar every record page starts with: "Новый" opens the page's own editor for a new
// record and drops down "Контакт", "Заметка", "Запись календаря", "Ссылка", "Дело", which open
// any of the five editors.
QToolBar* MakePageToolbar(QWidget* page, RecordEditors& editors, RecordKind ownKind);

// Adds a button with a program icon and hint (tooltip) to a toolbar.
QAction* AddToolButton(QToolBar* toolbar, const QString& icon, const QString& hint);

// Gives a toolbar action and the button that shows it their design name, so either can be
// found by it.
void NameToolButton(QToolBar* toolbar, QAction* action, const QString& designName);

// The picture of a record kind: its page's button on the main toolbar.
QString RecordKindIcon(RecordKind kind);

// Whether the editor of a kind exists yet; commands that would open a missing one are shown
// disabled.
bool RecordEditorAvailable(RecordKind kind);

}  // namespace plendra
