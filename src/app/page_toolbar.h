#pragma once

#include "storage/blocks.h"

#include <QString>

class QAction;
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

}  // namespace plendra
