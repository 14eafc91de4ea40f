#include "calendar/editcateg.h"

namespace plendra {

TForm7::TForm7(MainContext& main)
    : NameListEditor(
          main, {QStringLiteral("Form7"), QStringLiteral("Редактирование категорий"),
                 QStringLiteral("Список категорий (одна на строку):"), ListKind::Categories}) {}

}  // namespace plendra
