/*
 * Supplies only the texts and the list kind for the groups editor; the editing itself is inherited
 * from NameListEditor.
 */
#include "contacts/editgroups.h"

namespace plendra {

TForm23::TForm23(MainContext& main, DatabaseChanges& changes)
    : NameListEditor(main, changes,
                     {.objectName = QStringLiteral("Form23"),
                      .caption = QStringLiteral("Редактирование списка групп"),
                      .label = QStringLiteral("Список групп (одна на строку):"),
                      .list = ListKind::Groups}) {}

}  // namespace plendra
