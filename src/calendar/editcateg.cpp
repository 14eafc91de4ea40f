/*
 * Sets up the shared name list editor for the categories list by passing its texts and list kind
 * to the base class.
 */
#include "calendar/editcateg.h"

namespace plendra {

TForm7::TForm7(MainContext& main, DatabaseChanges& changes)
    : NameListEditor(main, changes,
                     {.objectName = QStringLiteral("Form7"),
                      .caption = QStringLiteral("Редактирование категорий"),
                      .label = QStringLiteral("Список категорий (одна на строку):"),
                      .list = ListKind::Categories}) {}

}  // namespace plendra
