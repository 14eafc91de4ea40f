/*
 * Builds the main window and runs the session around one database text held in memory. Edits go
 * through ChangeDatabase, which has WriteDatabase save the text under the current user name and
 * key; refilling the lists is a separate RefreshLists call. LoadDatabase sets that name, the key
 * and the mark of a damaged file, so it has to come before a save. A one-second timer drives Tick
 * for the clock page and the Ticked listeners, while a faster one drives the fade that ends with
 * the login window. Storage failures arrive as Result values and are shown here, so callers get
 * just a bool or a LoginResult.
 */
#include "app/main_form.h"

#include "alarms/clock_page.h"
#include "app/enter.h"
#include "app/program_identity.h"
#include "app/program_windows.h"
#include "calendar/calendar_page.h"
#include "calendar/newcalend.h"
#include "contacts/contacts_page.h"
#include "contacts/newcontact.h"
#include "import/contact_csv_importer.h"
#include "import/contact_importer.h"
#include "records/links_page.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "records/notes_page.h"
#include "records/tasks_page.h"
#include "storage/blocks.h"
#include "storage/companion_file.h"
#include "storage/saved_change.h"
#include "storage/user_database.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/path_conversion.h"
#include "widgets/report_rows.h"
#include "widgets/show_error.h"
#include "widgets/typed_password.h"
#include "widgets/window_placement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace plendra {

namespace {

// objectName is read with fromLatin1 and stateName with fromUtf8, so Cyrillic text may stand only
// in the second.
struct PageName {
    const char* objectName;
    const char* stateName;
};

// MainField's pages in order, with the name StateName shows for each.
constexpr PageName kPages[] = {
    {.objectName = "TabContact", .stateName = "Контакты"},
    {.objectName = "TabNote", .stateName = "Заметки"},
    {.objectName = "TabCalendar", .stateName = "Календарь"},
    {.objectName = "TabLinks", .stateName = "Ссылки"},
    {.objectName = "TabTodo", .stateName = "Задачи"},
    {.objectName = "TabClock", .stateName = "Часы/будильники"},
    {.objectName = "TabPersonal", .stateName = ""},
};

// The start must be a multiple of the step, because FadeStep ends on exactly 0: 255 / 5 gives 51
// steps. A step of 4 would go from 3 to -1 and the login window would never appear.
constexpr int kFadeStart = 255;
constexpr int kFadeStep = 5;

}  // namespace

// The order of the calls matters: the closing Tick uses clockPage_, so CreatePages has to run
// before it. That Tick shows the time at once instead of after the first second of Timer1.
TForm1::TForm1(const plendra::Services& services, ProgramWindows& windows)
    : services_(services),
      windows_(windows),
      trayAvailable_(&QSystemTrayIcon::isSystemTrayAvailable) {
    writer_ = [](const DatabaseText& text, std::string_view user,
                 const std::filesystem::path& folder,
                 const DatabaseKey* key) { return plendra::SaveDatabase(text, user, folder, key); };
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QString::fromUtf8(kProgramTitle) + QStringLiteral(" — ") +
                   QString::fromUtf8(kAuthor));
    setWindowIcon(ProgramIcon(QStringLiteral("program")));
    // Wide enough for the calendar list beside the month, but never larger than the screen.
    QSize size(1200, 760);
    // There may be no primary screen, and then the full size stays. boundedTo limits width and
    // height separately: an available area of 1366 x 768 allows 1229 x 691, so the window becomes
    // 1200 x 691.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    resize(size);

    CreatePages();
    CreateMainToolbar();
    CreateMainMenu();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    CreateTray();
    CreateTimers();
    Tick();
}

// Defined here and not in the header, where the page classes are only declared: the unique_ptr
// members need the complete types to delete them.
TForm1::~TForm1() = default;

// Makes one tab for each entry of kPages, then hands the tabs to the page classes by their Page
// index. The order of kPages and of the Page enum must therefore stay the same. The last tab gets
// no page class.
void TForm1::CreatePages() {
    MainField = new QStackedWidget(this);
    MainField->setObjectName(QStringLiteral("MainField"));
    // What each page shows lies in a scroll area of its own: a page that needs more room than
    // a small screen gives scrolls, and the others keep the room they fit in.
    QWidget* tabs[std::size(kPages)];
    for (size_t page = 0; page < std::size(kPages); ++page) {
        auto* tab = new QWidget(MainField);
        tab->setObjectName(QString::fromLatin1(kPages[page].objectName));
        MainField->addWidget(tab);
        // Two widgets per page: tab is what MainField switches between, and this inner one, inside
        // the scroll area, is what the page class receives.
        tabs[page] = new QWidget;
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ScrollingWhenTooSmall(tabs[page], tab));
        // ShowPage reads this proxy back to find where the keyboard focus goes.
        tab->setFocusProxy(tabs[page]);
    }
    contactsPage_ =
        std::make_unique<plendra::ContactsPage>(tabs[kContactsPage], *this, *this, *this);
    notesPage_ = std::make_unique<plendra::NotesPage>(tabs[kNotesPage], *this, *this, *this, *this);
    calendarPage_ =
        std::make_unique<plendra::CalendarPage>(tabs[kCalendarPage], *this, *this, *this);
    linksPage_ = std::make_unique<plendra::LinksPage>(tabs[kLinksPage], *this, *this, *this, *this);
    tasksPage_ = std::make_unique<plendra::TasksPage>(tabs[kTasksPage], *this, *this, *this);
    clockPage_ = std::make_unique<plendra::ClockPage>(tabs[kClockPage], *this);
    // The pages' buttons (the alarm clocks', "Все контакты") answer Enter as in a dialog.
    EnterPressesFocusedButton(*MainField);
    MainField->setCurrentIndex(kPersonalPage);
    setCentralWidget(MainField);
}

// Of the four timers only Timer1 starts here. entertimer waits for StartEntranceFade, and the two
// single-shot timers fire once for each start they are given.
void TForm1::CreateTimers() {
    entertimer = new QTimer(this);
    entertimer->setObjectName(QStringLiteral("entertimer"));
    entertimer->setInterval(1);
    connect(entertimer, &QTimer::timeout, this, &TForm1::FadeStep);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Tick);
    Timer1->start();

    MinimizeT = new QTimer(this);
    MinimizeT->setObjectName(QStringLiteral("MinimizeT"));
    MinimizeT->setInterval(500);
    MinimizeT->setSingleShot(true);
    connect(MinimizeT, &QTimer::timeout, this, &TForm1::MinimizeToTray);

    TrayAl = new QTimer(this);
    TrayAl->setObjectName(QStringLiteral("TrayAl"));
    TrayAl->setInterval(1000);
    TrayAl->setSingleShot(true);
    connect(TrayAl, &QTimer::timeout, this, [this] { clockPage_->ShowAlarms(); });
}

// Saves text for the current user, so username_ must already be set. An error returned here
// reaches ChangeDatabase, which shows it.
Result<void> TForm1::WriteDatabase(const DatabaseText& text) {
    const std::string user = ToCp1251(username_);
    const std::filesystem::path folder = FileSystemPath(services_.paths.ProgramFolder());
    std::error_code ignored;
    if (damagedFileUnsaved_ && std::filesystem::exists(UserDatabasePath(folder, user), ignored)) {
        // The part that could be read is about to replace the whole file: the file goes aside
        // first, or nothing is written.
        const Result<std::filesystem::path> copy = KeepDamagedDatabase(folder, user);
        // Without the copy, the save stops before writer_ runs, and the flag stays set so that the
        // next save tries the copy again.
        if (!copy) {
            return copy.Error();
        }
        // Cleared as soon as the copy exists, not after the write: if writer_ then fails, the next
        // save does not make a second copy.
        damagedFileUnsaved_ = false;
        services_.messages.Inform(
            this, QStringLiteral("Файл базы данных прочитан не полностью. Исходный файл "
                                 "сохранён как %1.")
                      .arg(QString::fromStdString(copy->string())));
    }
    // A null key selects the Base64 form. ChangeDatabaseInForm replaces key_ before it saves, so
    // the new form is already in force here.
    return writer_(text, user, folder, key_.get());
}

std::filesystem::path TForm1::DatabaseFile() const {
    return UserDatabasePath(FileSystemPath(services_.paths.ProgramFolder()), ToCp1251(username_));
}

// Has ChangeAndSave apply change to database_ with WriteDatabase as the saver. On false the error
// box has already been shown, so the caller need not report it again.
bool TForm1::ChangeDatabase(const std::function<Result<void>(DatabaseText&)>& change) {
    const DatabaseSaver save = [this](const DatabaseText& text) { return WriteDatabase(text); };
    const Result<void> changed = ChangeAndSave(database_, save, change);
    if (!changed) {
        ShowError(services_.messages, this, changed.Error());
    }
    return changed.Ok();
}

bool TForm1::ChangeDatabaseInForm(std::shared_ptr<const DatabaseKey> key,
                                  const std::function<Result<void>(DatabaseText&)>& change) {
    // The new key goes in before the save because WriteDatabase takes it from key_. The old one is
    // held in previous, both to restore it on failure and because the companion files are still in
    // the old form.
    std::shared_ptr<const DatabaseKey> previous = std::exchange(key_, std::move(key));
    if (!ChangeDatabase(change)) {
        key_ = std::move(previous);
        return false;
    }
    // The files beside the database take its new form; one that cannot costs what it holds,
    // never a record.
    if (const Result<void> converted =
            ConvertCompanionFiles(DatabaseFile(), previous.get(), key_.get());
        !converted) {
        // Still a success: the database itself is saved in the new form by now, so going back to
        // the old key would no longer match the file.
        ShowError(services_.messages, this, converted.Error());
    }
    return true;
}

// Pauses are counted: after two StopTick calls, the first StartTick takes the count from 2 to 1
// and the timer stays stopped; the second reaches 0 and starts it.
void TForm1::StopTick() {
    ++tickPauses_;
    Timer1->stop();
}

void TForm1::StartTick() {
    // An unmatched StartTick leaves the count at 0. At -1, the next StopTick would only bring it
    // to 0 and TickPaused would deny the pause.
    tickPauses_ = std::max(0, tickPauses_ - 1);
    if (tickPauses_ == 0) {
        Timer1->start();
    }
}

void TForm1::OpenContactImport() {
    windows_.ContactImport().show();
}

void TForm1::OpenCsvContactImport() {
    windows_.CsvImport().show();
}

void TForm1::StartSpreadsheetImporter() {
    services_.shell.StartProgram(QStringLiteral("Excel_importer.exe"));
}

// Changes only what the list shows, not database_. The flag set at the end makes the next
// RefreshLists bring the database's contacts back.
void TForm1::ShowContactRows(std::vector<ReportRow> rows) {
    // Whatever its rows, the contacts list is sorted by its first column.
    SortByFirstColumn(rows);
    contactsPage_->ViewWithoutMakingRows().SetRows(std::move(rows));
    contactsShowOtherRows_ = true;
}

void TForm1::RefreshAllLists() {
    RefreshLists({RecordKind::Contact, RecordKind::Note, RecordKind::Calendar, RecordKind::Link,
                  RecordKind::Task});
}

// Fills each list at most once, even when a kind is repeated in kinds.
void TForm1::RefreshLists(const std::vector<RecordKind>& kinds) {
    const auto touched = [&kinds](RecordKind kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    // Rows from ShowContactRows give way at any refresh, even one that names only other kinds or
    // none.
    if (touched(RecordKind::Contact) || contactsShowOtherRows_) {
        contactsPage_->Fill();
        contactsShowOtherRows_ = false;
    }
    if (touched(RecordKind::Note)) {
        notesPage_->Fill();
    }
    if (touched(RecordKind::Calendar)) {
        calendarPage_->Fill();
    }
    if (touched(RecordKind::Link)) {
        linksPage_->Fill();
    }
    if (touched(RecordKind::Task)) {
        tasksPage_->Fill();
    }
}

void TForm1::SelectRecord(RecordNumber number) {
    // Record numbers are unique across all kinds: only the list of the record's kind has it.
    // A list whose rows wait to be made is made only when the text holds a record of its kind
    // with that number; made for nothing, it would cost a whole fill.
    const QString key = QString::number(number);
    const std::pair<RecordKind, ReportView*> lists[] = {
        {RecordKind::Contact, &contactsPage_->ViewWithoutMakingRows()},
        {RecordKind::Note, &notesPage_->ViewWithoutMakingRows()},
        {RecordKind::Calendar, &calendarPage_->ViewWithoutMakingRows()},
        {RecordKind::Link, &linksPage_->ViewWithoutMakingRows()},
        {RecordKind::Task, &tasksPage_->ViewWithoutMakingRows()}};
    // Stops at the first list that accepts the key. A number found nowhere is passed over without
    // a message.
    for (const auto& [kind, list] : lists) {
        if (list->RowsWaiting()) {
            const Result<std::optional<std::size_t>> found = FindRecord(database_, kind, number);
            // Only a search that succeeded and found nothing skips the list. After a failed search
            // the list is tried all the same, since the record may be there.
            if (found && !found->has_value()) {
                continue;
            }
        }
        if (list->SelectKey(key)) {
            return;
        }
    }
}

// There is no default case, so a compiler that checks switches over enums can point out a
// RecordKind added later. The same holds for OpenRecordEditor.
void TForm1::OpenNewRecordEditor(RecordKind kind) {
    switch (kind) {
        case RecordKind::Note:
            windows_.NoteEditor().OpenForNew();
            break;
        case RecordKind::Link:
            windows_.LinkEditor().OpenForNew();
            break;
        case RecordKind::Task:
            windows_.TaskEditor().OpenForNew();
            break;
        case RecordKind::Contact:
            windows_.ContactEditor().OpenForNew();
            break;
        case RecordKind::Calendar:
            windows_.CalendarEditor().OpenForNew();
            break;
    }
}

void TForm1::OpenRecordEditor(RecordKind kind, RecordNumber number) {
    switch (kind) {
        case RecordKind::Note:
            windows_.NoteEditor().OpenNoteEditor(number);
            break;
        case RecordKind::Link:
            windows_.LinkEditor().OpenLinkEditor(number);
            break;
        case RecordKind::Task:
            windows_.TaskEditor().OpenTaskEditor(number);
            break;
        case RecordKind::Contact:
            windows_.ContactEditor().OpenContactEditor(number);
            break;
        case RecordKind::Calendar:
            windows_.CalendarEditor().OpenCalendarEntry(number);
            break;
    }
}

void TForm1::AdvanceAllNextSignalDates() {
    calendarPage_->AdvanceAllNextSignalDates();
}

// Fills database_, key_ and username_ from one login attempt and shows its messages. After
// WrongPassword the name stays set; after Unavailable it is empty.
TForm1::LoginResult TForm1::LoadDatabase(const QString& userName, const QString& password) {
    username_ = userName;
    LoadReport report = [&] {
        // Its bytes are wiped as soon as the check is over.
        const Cp1251Password typed(password);
        return plendra::LoadDatabase(database_, ToCp1251(userName), typed.Bytes(),
                                     FileSystemPath(services_.paths.CurrentDirectory()),
                                     verifierFloor_, keyFloor_);
    }();
    key_ = std::move(report.key);
    // Separate from the outcome: a file read only in part can still count as Loaded, and then this
    // message appears and the login goes on.
    if (report.decodingFailed) {
        services_.messages.Inform(this, QStringLiteral("Ошибка!"));
    }
    switch (report.outcome) {
        case LoadOutcome::Loaded:
            // Tells WriteDatabase to keep the original file before the first save; a login that
            // decoded everything clears the mark of an earlier one.
            damagedFileUnsaved_ = report.decodingFailed;
            return LoginResult::Loaded;
        case LoadOutcome::WrongPassword:
            services_.messages.Inform(this, QString::fromStdString(report.message));
            return LoginResult::WrongPassword;
        case LoadOutcome::Missing:
        case LoadOutcome::Damaged:
            break;
    }
    // Nobody is logged in: nothing may be saved under this name.
    username_.clear();
    services_.messages.Inform(this, QString::fromStdString(report.message));
    return LoginResult::Unavailable;
}

// Indexes outside 0 to 5 are ignored, which also shuts out kPersonalPage (6).
void TForm1::ShowPage(int index) {
    if (index < kContactsPage || index > kClockPage) {
        return;
    }
    MainField->setCurrentIndex(index);
    StateName->setText(QString::fromUtf8(kPages[index].stateName));
    // The keyboard goes on where the page's work is, usually its list.
    if (QWidget* work = MainField->currentWidget()->focusProxy()) {
        work->setFocus();
    }
}

int TForm1::CurrentPage() const {
    return MainField->currentIndex();
}

void TForm1::StartEntranceFade() {
    fadeLevel_ = kFadeStart;
    entertimer->start();
}

// One step of the fade: the first call sets 250 / 255, about 0.98, the fiftieth 5 / 255, about
// 0.02, and the fifty-first reaches 0 and opens the login window.
void TForm1::FadeStep() {
    fadeLevel_ -= kFadeStep;
    if (fadeLevel_ != 0) {
        setWindowOpacity(fadeLevel_ / double(kFadeStart));
        return;
    }
    // The window stays at the last level, nearly transparent, behind the login window.
    windows_.Login().show();
    // The main window takes no input while the login window is up. The timer has to stop as well,
    // or the next timeout would carry the level on to -5.
    setEnabled(false);
    entertimer->stop();
}

// The clock is read once, so the time on the clock page and the moment the Ticked listeners check
// are the same.
void TForm1::Tick() {
    const QDateTime now = services_.clock.Now();
    clockPage_->ShowTime(now);
    // A tray that starts after the program (a panel restarted, a late session start) gets the
    // icon then.
    ShowTrayIconWhenAvailable();
    emit Ticked(now);
}

// ending_ is set before the signal goes out, so whatever runs in answer to ProgramEnded already
// sees it. The signal is what ends the program: main connects it to quit and has switched off
// quitting on the last closed window.
void TForm1::EndProgram() {
    ending_ = true;
    TrayIcon1->hide();
    emit ProgramEnded();
}

}  // namespace plendra
