#include "app/sendmail.h"

namespace plendra {

TMailForm::TMailForm() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("MailForm"));
    setWindowTitle(QStringLiteral("Послать e-mail"));
}

}  // namespace plendra
