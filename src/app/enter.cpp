#include "app/enter.h"

#include "app/main_form.h"
#include "app/program_windows.h"
#include "storage/accounts.h"
#include "storage/reg_form.h"
#include "widgets/busy_cursor.h"
#include "widgets/cp1251.h"
#include "widgets/icons.h"
#include "widgets/path_conversion.h"
#include "widgets/report_rows.h"
#include "widgets/show_error.h"
#include "widgets/typed_password.h"
#include "widgets/window_placement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace plendra {

namespace {

constexpr int kFadeStep = 5;
constexpr int kOpaque = 255;

QPushButton* AddButton(QHBoxLayout* row, const QString& objectName, const QString& text,
                       QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    row->addWidget(button);
    return button;
}

}  // namespace

TForm22::TForm22(const Services& services, ProgramWindows& windows)
    : QDialog(nullptr, kTitleOnlyWindowFlags),
      services_(services),
      windows_(windows),
      users(new QComboBox(this)),
      pass(new QLineEdit(this)),
      Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("Вход..."));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(ProgramIcon(QStringLiteral("program")).pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);

    users->setObjectName(QStringLiteral("users"));
    users->setEditable(false);
    users->setMinimumWidth(200);
    auto* usersLabel = new QLabel(QStringLiteral("Выберите пользователя:"), this);
    usersLabel->setBuddy(users);

    pass->setObjectName(QStringLiteral("pass"));
    ShowTypedAsStars(*pass);
    auto* passLabel = new QLabel(QStringLiteral("Пароль:"), this);
    passLabel->setBuddy(pass);

    auto* buttons = new QHBoxLayout;
    QPushButton* newUser =
        AddButton(buttons, QStringLiteral("NewButton"), QStringLiteral("Новый"), this);
    buttons->addStretch();
    QPushButton* enter =
        AddButton(buttons, QStringLiteral("EnterButton"), QStringLiteral("Войти"), this);
    enter->setDefault(true);
    QPushButton* leave =
        AddButton(buttons, QStringLiteral("ExitButton"), QStringLiteral("Выйти"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 4, 1);
    layout->addWidget(usersLabel, 0, 1);
    layout->addWidget(users, 1, 1);
    layout->addWidget(passLabel, 2, 1);
    layout->addWidget(pass, 3, 1);
    layout->addLayout(buttons, 4, 0, 1, 2);
    FixSize(*this);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);

    connect(newUser, &QPushButton::clicked, this, [this] { windows_.NewUser().show(); });
    connect(enter, &QPushButton::clicked, this, &TForm22::LogIn);
    connect(leave, &QPushButton::clicked, this, [this] { windows_.Main().EndProgram(); });
    connect(Timer1, &QTimer::timeout, this, &TForm22::FadeStep);
}

void TForm22::ReloadUsers() {
    const QString chosen = users->currentIndex() >= 0 ? users->currentText() : QString();
    const Result<Lines> list = ReadUserList(FileSystemPath(services_.paths.CurrentDirectory()));
    QStringList names;
    if (list) {
        for (const std::string& line : list.Value()) {
            if (!line.empty()) {
                names << FromCp1251(line);
            }
        }
    } else {
        ShowError(services_.messages, this, list.Error());
    }
    SortInListOrder(names);

    users->clear();
    users->addItems(names);
    users->setCurrentIndex(names.indexOf(chosen));
}

void TForm22::ChooseLastUser() {
    // A name no longer listed chooses nothing.
    const std::string last = ReadLastUser(FileSystemPath(services_.paths.CurrentDirectory()));
    if (!last.empty()) {
        users->setCurrentIndex(users->findText(FromCp1251(last), Qt::MatchExactly));
    }
}

void TForm22::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        ReloadUsers();
        ChooseLastUser();
        CentreOnScreen(*this);
    }
}

void TForm22::closeEvent(QCloseEvent* event) {
    // The window has no close button; leaving goes through "Выйти" so that the program never
    // stays behind with a disabled, faded main window.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm22::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Some window managers give every window a minimize button; a minimized login window
    // would leave nothing to log in with but a disabled main window.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        QTimer::singleShot(0, this, [this] { showNormal(); });
    }
}

void TForm22::LogIn() {
    if (users->currentIndex() < 0) {
        return;
    }
    TForm1& main = windows_.Main();
    // Checking the password and decoding a large database take a moment, and so does filling
    // the lists: the busy cursor shows until the main window is ready, whichever way the login
    // ends (a box shown meanwhile has the arrow).
    const BusyCursor busy;
    TForm1::LoginResult result = TForm1::LoginResult::Unavailable;
    {
        // The typed password leaves the field before anything else happens: whatever the
        // attempt gives, the login window never shows it again. It is wiped once checked.
        const TypedPassword password(*pass);
        result = main.LoadDatabase(users->currentText(), password.Text());
    }
    switch (result) {
        case TForm1::LoginResult::WrongPassword:
            main.EndProgram();
            return;
        case TForm1::LoginResult::Unavailable:
            return;
        case TForm1::LoginResult::Loaded:
            break;
    }
    // Only a convenience for the next start: when it cannot be written, the next login window
    // simply chooses nobody, so the login goes on without a word.
    static_cast<void>(WriteLastUser(FileSystemPath(services_.paths.CurrentDirectory()),
                                    ToCp1251(users->currentText())));
    StartFade();
    main.setEnabled(true);
    main.setWindowOpacity(1.0);
    main.ApplyStartupSettings();
    main.RefreshAllLists();
    main.AdvanceAllNextSignalDates();
}

void TForm22::StartFade() {
    // There is one login per run: the controls stay dead while the window fades out.
    setEnabled(false);
    risingLevel_ = 0;
    fallingLevel_ = kOpaque;
    Timer1->start();
}

void TForm22::FadeStep() {
    if (risingLevel_ >= kOpaque) {
        Timer1->stop();
        hide();
        // A box shown now belongs to the main window, not to the one fading out.
        windows_.Main().ReportOverdueTasks();
        emit LoggedIn();
        return;
    }
    setWindowOpacity(double(fallingLevel_) / kOpaque);
    fallingLevel_ -= kFadeStep;
    risingLevel_ += kFadeStep;
}

}  // namespace plendra
