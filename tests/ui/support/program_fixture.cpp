/*
 * Runs the whole program for window tests: the constructor builds services and windows on a
 * temporary folder, accounts come from the storage core, and logins press the login window's own
 * controls. LogIn and LoadUserDatabase remember the account, which EditDatabase needs for saving
 * and reloading, so one of them must come first. The record helpers read the main window's current
 * text, while SavedDatabase reads the file afresh. The free functions find commands and texts in
 * the windows and send them mouse and key events.
 */
#include "support/program_fixture.h"

#include "app/enter.h"
#include "app/main_form.h"
#include "storage/accounts.h"
#include "storage/user_database.h"
#include "support/locale.h"
#include "widgets/cp1251.h"
#include "widgets/path_conversion.h"
#include "widgets/report_view.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTime>
#include <QtDebug>
#include <QtTest>

namespace plendra::test {

namespace {

QDateTime FixedNow() {
    return QDateTime(QDate(2026, 12, 21), QTime(10, 0));
}

}  // namespace

// The locale is pinned before the windows exist, so texts they format while being built already
// use it. Members are destroyed in reverse order: the windows go before the services they use, and
// the folder goes last.
ProgramFixture::ProgramFixture() : services(folder.Path(), FixedNow()) {
    PinRussianLocale();
    windows_ = std::make_unique<ProgramWindows>(services.services);
    // The floor equals the count CreateUser writes with, so test accounts sit exactly on it.
    Main().SetVerifierFloor(kTestVerifierIterations);
    Main().SetKeyCosts(kLowestKeyCosts, kLowestKeyCosts);
}

ProgramFixture::~ProgramFixture() = default;

bool ProgramFixture::CreateUser(const QString& name, const QString& password) {
    const std::filesystem::path base = FileSystemPath(folder.Path());
    // The qualified name reaches the storage function; a bare CreateUser would find this member
    // instead.
    const Result<void> created = plendra::CreateUser(ToCp1251(name), ToCp1251(password), base, base,
                                                     kTestVerifierIterations);
    if (!created) {
        qWarning() << "CreateUser refused" << name << ":"
                   << QString::fromStdString(created.Error().message);
    }
    return created.Ok();
}

// True means only that the button was pressed, even if the password was refused. LogInNewUser
// therefore also checks that the main window is enabled.
bool ProgramFixture::LogIn(const QString& name, const QString& password) {
    TForm22& login = windows_->Login();
    login.show();
    // show() does nothing to a window already visible, so the explicit reload picks up accounts
    // created since it was shown.
    login.ReloadUsers();
    auto& users = Control<QComboBox>(login, QStringLiteral("users"));
    const int index = users.findText(name);
    // Leaving here keeps the remembered account as it was, so EditDatabase still works on the
    // previous one.
    if (index < 0) {
        return false;
    }
    users.setCurrentIndex(index);
    userName_ = name;
    password_ = password;
    Control<QLineEdit>(login, QStringLiteral("pass")).setText(password);
    Control<QPushButton>(login, QStringLiteral("EnterButton")).click();
    return true;
}

void ProgramFixture::LogInNewUser(const QString& name, const QString& password) {
    if (!CreateUser(name, password) || !LogIn(name, password) || !Main().isEnabled()) {
        qFatal("ProgramFixture: could not log in as a new user");
    }
}

void ProgramFixture::LoadUserDatabase(const QString& name, const QString& password) {
    userName_ = name;
    password_ = password;
    if (Main().LoadDatabase(name, password) != TForm1::LoginResult::Loaded) {
        qFatal("ProgramFixture: the user's database could not be loaded");
    }
}

// The copy starts from the text in memory, so changes the main window has not saved yet are
// written to the file too.
void ProgramFixture::EditDatabase(const std::function<void(DatabaseText&)>& edit) {
    DatabaseText text = Main().Database();
    edit(text);
    if (!SaveDatabase(text, ToCp1251(userName_), FileSystemPath(folder.Path())).Ok()) {
        qFatal("ProgramFixture: the edited database could not be written");
    }
    LoadUserDatabase(userName_, password_);
}

// Loads into a separate text, so unsaved changes in the main window do not show up here.
Lines ProgramFixture::SavedDatabase(const QString& name, const QString& password) const {
    DatabaseText saved;
    LoadDatabase(saved, ToCp1251(name), ToCp1251(password), FileSystemPath(folder.Path()),
                 kTestVerifierIterations, kLowestKeyCosts);
    return saved.Lines().Copy();
}

void ProgramFixture::AddRecord(RecordKind kind, RecordNumber number, const QStringList& fields) {
    Lines lines;
    for (const QString& field : fields) {
        lines.push_back(ToCp1251(field));
    }
    // The record goes through the file and a reload, which leave the lists alone; hence the
    // refresh after it.
    EditDatabase([&](DatabaseText& text) { AppendRecord(text, kind, number, lines); });
    Main().RefreshAllLists();
}

QStringList ProgramFixture::RecordBlock(RecordKind kind, RecordNumber number) {
    const DatabaseText& text = Main().Database();
    const Result<std::optional<std::size_t>> found = FindRecord(text, kind, number);
    // A failed search and a search that finds no record both give an empty list.
    if (!found || !*found) {
        return {};
    }
    const Result<std::size_t> length = BlockLength(text, kind, **found);
    QStringList lines;
    for (std::size_t line = **found; length && line < **found + *length; ++line) {
        lines << FromCp1251(text.Line(line));
    }
    return lines;
}

QStringList ProgramFixture::LastLines(std::size_t count) {
    const DatabaseText& text = Main().Database();
    QStringList lines;
    // The sizes are unsigned, so min keeps the subtraction from wrapping: of 10 lines, a count of
    // 3 starts at 7 and a count of 12 starts at 0.
    for (std::size_t line = text.Size() - std::min(count, text.Size()); line < text.Size();
         ++line) {
        lines << FromCp1251(text.Line(line));
    }
    return lines;
}

void LoggedInTest::init() {
    program_ = std::make_unique<ProgramFixture>();
    program_->LogInNewUser(User(), Password());
}

// Destroying the program here, not on assignment in the next init, ensures the old windows are
// gone before new ones are built.
void LoggedInTest::cleanup() {
    program_.reset();
}

// The edit field is bound now, so it must already exist and the editor must outlive this object.
// The buttons are looked up by name at each press.
EditorControls::EditorControls(QWidget& editor, const QString& saveButton,
                               const QString& cancelButton)
    : window(editor),
      edit(Control<QLineEdit>(editor, QStringLiteral("edit"))),
      saveButton_(saveButton),
      cancelButton_(cancelButton) {}

void EditorControls::Save() {
    Control<QPushButton>(window, saveButton_).click();
}

void EditorControls::Cancel() {
    Control<QPushButton>(window, cancelButton_).click();
}

// The search covers menus at every depth below the list, and the first matching action wins.
QAction& ListCommand(QAbstractItemView& list, const QString& text) {
    for (const QMenu* menu : list.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (WithoutMnemonic(action->text()) == text) {
                return *action;
            }
        }
    }
    qFatal("no list command %s", qPrintable(text));
}

QStringList Column(const ReportView& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.RowCount(); ++row) {
        texts << list.Row(row).cells.value(column);
    }
    return texts;
}

QStringList ListedUsers(QWidget& login) {
    const auto& users = Control<QComboBox>(login, QStringLiteral("users"));
    QStringList names;
    for (int i = 0; i < users.count(); ++i) {
        names << users.itemText(i);
    }
    return names;
}

void DoubleClickRow(QAbstractItemView& list, int row) {
    // visualRect is in viewport coordinates, so the clicks go to the viewport; sent to the list
    // itself, a frame or header would shift the point.
    const QPoint centre = list.visualRect(list.model()->index(row, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
}

// The field is not cleared first: the keys go in at the cursor, beside any text already there.
void Type(QLineEdit& field, const QString& text) {
    field.setFocus();
    QTest::keyClicks(&field, text);
}

}  // namespace plendra::test
