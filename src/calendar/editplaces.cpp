/*
 * Fits the shared name list editor to the places list; it passes settings to the base class and
 * adds no behaviour.
 */
#include "calendar/editplaces.h"

namespace plendra {

TForm6::TForm6(MainContext& main, DatabaseChanges& changes)
    : NameListEditor(main, changes,
                     {.objectName = QStringLiteral("Form6"),
                      .caption = QStringLiteral("Редактирование мест"),
                      .label = QStringLiteral("Список мест (одно на строку):"),
                      .list = ListKind::Places}) {}

}  // namespace plendra
