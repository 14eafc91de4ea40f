#include "calendar/editplaces.h"

namespace plendra {

TForm6::TForm6(MainContext& main)
    : NameListEditor(main, {QStringLiteral("Form6"), QStringLiteral("Редактирование мест"),
                            QStringLiteral("Список мест (одно на строку):"), ListKind::Places}) {}

}  // namespace plendra
