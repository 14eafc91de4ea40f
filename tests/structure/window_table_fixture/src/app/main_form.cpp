/*
 * Gives the TForm1 window its title, a Russian string literal.
 */
#include "app/main_form.h"

void Title(TForm1& main) {
    main.setWindowTitle(QStringLiteral("Главное окно"));
}
