/*
 * Builds the new-user dialog and creates the account from what is typed in it. The constructor
 * lays out the fields and connects the buttons; Save checks the name, then the password, then its
 * repetition, and only then calls CreateUser. A failed step shows a message and returns with the
 * window open and the fields untouched. Success emits UserCreated and closes the window, and
 * hideEvent empties the fields, so the same object can be shown again.
 */
#include "storage/reg_form.h"

#include "storage/accounts.h"
#include "widgets/cp1251.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/storable_text.h"
#include "widgets/typed_password.h"
#include "widgets/window_placement.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

namespace {
constexpr int kMinimumWidth = 320;
}

// Only a reference to services is kept, so it must outlive the window.
TRegForm::TRegForm(const Services& services)
    : QDialog(nullptr, kSmallWindowFlags),
      services_(services),
      name(new QLineEdit(this)),
      pass(new QLineEdit(this)),
      pass2(new QLineEdit(this)) {
    setObjectName(QStringLiteral("RegForm"));
    setWindowTitle(QStringLiteral("Новый пользователь"));

    auto* box = new QGroupBox(QStringLiteral("Новый пользователь"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));

    name->setObjectName(QStringLiteral("name"));
    name->setMaxLength(int(kMaxUserNameLength));
    pass->setObjectName(QStringLiteral("pass"));
    ShowTypedAsStars(*pass);
    pass2->setObjectName(QStringLiteral("pass2"));
    ShowTypedAsStars(*pass2);
    auto* nameLabel = new QLabel(QStringLiteral("Имя:"), box);
    nameLabel->setBuddy(name);
    auto* passLabel = new QLabel(QStringLiteral("Пароль:"), box);
    passLabel->setBuddy(pass);
    auto* pass2Label = new QLabel(QStringLiteral("Повторите пароль:"), box);
    pass2Label->setBuddy(pass2);

    auto* save = new QPushButton(QStringLiteral("Сохранить"), box);
    save->setObjectName(QStringLiteral("SaveButton"));
    // Enter in a field presses this button.
    save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), box);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* fields = new QFormLayout;
    fields->addRow(nameLabel, name);
    fields->addRow(passLabel, pass);
    fields->addRow(pass2Label, pass2);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(fields);
    boxLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    // Wide enough for the whole title on the title bar.
    FixSize(*this, kMinimumWidth);

    connect(save, &QPushButton::clicked, this, &TRegForm::Save);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void TRegForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the window then keeps its place and focus.
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
        name->setFocus();
    }
}

void TRegForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Runs however the window is closed: after a save, by the cancel button or by Escape. A
    // spontaneous hide, such as minimising, keeps what was typed.
    if (!event->spontaneous()) {
        name->clear();
        WipePasswordField(*pass);
        WipePasswordField(*pass2);
    }
}

void TRegForm::Save() {
    // The name is passed as a list of one line, so front() below is the converted name.
    const Result<Lines> storable = StorableLines({name->text()});
    if (!storable) {
        ShowError(services_.messages, this, storable.Error());
        return;
    }
    // Its bytes are wiped when the save is over; the field keeps the text while the window
    // stays open. The password's characters are not repeated in a message box.
    const Cp1251Password password(pass->text());
    if (!password.Storable()) {
        services_.messages.Inform(
            this, QStringLiteral("Пароль содержит символы, которые нельзя сохранить."));
        return;
    }
    // A mistyped password could never be recovered: it is typed twice.
    if (pass2->text() != pass->text()) {
        services_.messages.Inform(this, QStringLiteral("Пароли не совпадают!"));
        return;
    }
    const Result<void> created = CreateUser(storable->front(), password.Bytes(),
                                            FileSystemPath(services_.paths.ProgramFolder()),
                                            FileSystemPath(services_.paths.CurrentDirectory()));
    if (!created) {
        ShowError(services_.messages, this, created.Error());
        return;
    }
    // Emitted after CreateUser has succeeded and before close, so directly connected slots run
    // while the window is still open and its fields are still filled.
    emit UserCreated();
    close();
}

}  // namespace plendra
