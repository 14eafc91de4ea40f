#include "support/program_fixture.h"

#include "app/cp1251.h"
#include "app/enter.h"
#include "app/main_form.h"
#include "app/path_conversion.h"
#include "storage/accounts.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTime>
#include <QtDebug>

namespace plendra::test {

namespace {

QDateTime FixedNow() {
    return QDateTime(QDate(2026, 12, 21), QTime(10, 0));
}

template <typename T>
T& Control(QWidget& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    if (control == nullptr) {
        qFatal("ProgramFixture: no control %s", qPrintable(name));
    }
    return *control;
}

}  // namespace

ProgramFixture::ProgramFixture() : services(folder.path(), FixedNow()) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    windows_ = std::make_unique<ProgramWindows>(services.services);
}

ProgramFixture::~ProgramFixture() = default;

bool ProgramFixture::CreateUser(const QString& name, const QString& password) {
    const std::filesystem::path base = FileSystemPath(folder.path());
    const Result<void> created = plendra::CreateUser(ToCp1251(name), ToCp1251(password), base, base,
                                                     kTestVerifierIterations);
    if (!created) {
        qWarning() << "CreateUser refused" << name << ":"
                   << QString::fromStdString(created.error().message);
    }
    return created.ok();
}

bool ProgramFixture::LogIn(const QString& name, const QString& password) {
    TForm22& login = windows_->login();
    login.show();
    login.ReloadUsers();
    auto& users = Control<QComboBox>(login, QStringLiteral("users"));
    const int index = users.findText(name);
    if (index < 0) {
        return false;
    }
    users.setCurrentIndex(index);
    Control<QLineEdit>(login, QStringLiteral("pass")).setText(password);
    Control<QPushButton>(login, QStringLiteral("EnterButton")).click();
    return true;
}

}  // namespace plendra::test
