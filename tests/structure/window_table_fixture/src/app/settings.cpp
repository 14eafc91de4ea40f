/*
 * Gives the TForm2 window its title, a Russian string literal.
 */
#include "app/settings.h"

void Title(TForm2& settings) {
    settings.setWindowTitle(QStringLiteral("Настройки"));
}
