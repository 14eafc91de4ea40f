/*
 * Sets up an empty, parentless window of fixed size, 320 by 200, and passes it to CloseOnEscape.
 */
#include "app/sendmail.h"

#include "widgets/window_placement.h"

namespace plendra {

TMailForm::TMailForm() : QWidget(nullptr, kSmallWindowFlags) {
    setObjectName(QStringLiteral("MailForm"));
    setWindowTitle(QStringLiteral("Послать e-mail"));
    setFixedSize(320, 200);
    CloseOnEscape(*this);
}

}  // namespace plendra
