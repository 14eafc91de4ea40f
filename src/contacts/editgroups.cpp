#include "contacts/editgroups.h"

namespace plendra {

TForm23::TForm23(MainContext& main)
    : NameListEditor(main, {QStringLiteral("Form23"), QStringLiteral("Редактирование списка групп"),
                            QStringLiteral("Список групп (одна на строку):"), ListKind::Groups}) {}

}  // namespace plendra
