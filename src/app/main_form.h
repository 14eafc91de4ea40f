#pragma once

#include "storage/database_text.h"
#include "storage/encrypted_file.h"
#include "storage/password.h"
#include "storage/result.h"
#include "widgets/database_changes.h"
#include "widgets/main_context.h"
#include "widgets/record_editors.h"
#include "widgets/report_view.h"
#include "widgets/services.h"
#include "widgets/tick_control.h"

#include <QMainWindow>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

class QAction;
class QCloseEvent;
class QEvent;
class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;

namespace plendra {

class CalendarPage;
class ClockPage;
class ContactsPage;
class LinksPage;
class NotesPage;
class ProgramWindows;
class TasksPage;

// The main window: owns the database text and the current user name for the whole run, holds
// the six pages, the main menu, the toolbar, the tray icon and the timers, and forwards the
// pages' work to their page classes. The windows reach it through the small interfaces of the
// widgets kit, each window through those it uses.
class TForm1 : public QMainWindow,
               public MainContext,
               public DatabaseChanges,
               public RecordEditors,
               public TickControl {
    Q_OBJECT
  public:
    enum class LoginResult { Loaded, WrongPassword, Unavailable };
    // Pages of MainField, in order; the last one holds no visible control and is shown until
    // the login applies the start page.
    enum Page {
        kContactsPage,
        kNotesPage,
        kCalendarPage,
        kLinksPage,
        kTasksPage,
        kClockPage,
        kPersonalPage
    };

    TForm1(const plendra::Services& services, ProgramWindows& windows);
    ~TForm1() override;

    // MainContext
    const plendra::Services& Services() const override { return services_; }
    const DatabaseText& Database() const override { return database_; }
    std::filesystem::path DatabaseFile() const override;
    const DatabaseKey* DatabaseFileKey() const override { return key_.get(); }
    QWidget* MainWindow() override { return this; }
    // DatabaseChanges
    bool ChangeDatabase(const std::function<Result<void>(DatabaseText&)>& change) override;
    void RefreshLists(const std::vector<RecordKind>& kinds) override;
    void SelectRecord(RecordNumber number) override;
    // RecordEditors
    void OpenNewRecordEditor(RecordKind kind) override;
    void OpenRecordEditor(RecordKind kind, RecordNumber number) override;
    // TickControl
    void StopTick() override;
    void StartTick() override;
    bool TickPaused() const override { return tickPauses_ > 0; }

    QString UserName() const { return username_; }
    // FillContactsList, FillNotesList, FillCalendarList, FillLinksList, FillTasksList: after a
    // login.
    void RefreshAllLists();
    // Shows rows in the contacts list in place of the database's contacts, until the list is
    // next filled; rows without a key name no record.
    void ShowContactRows(std::vector<ReportRow> rows);
    // Shows the import of contacts from the earlier releases' folders.
    void OpenContactImport();
    // Shows the import of contacts from a CSV file into the earlier releases' contacts folder.
    void OpenCsvContactImport();
    // Starts the separate spreadsheet importer, which is not part of this program.
    void StartSpreadsheetImporter();

    // Sets the user name and loads that user's database; shows the messages of a failed
    // decoding, a wrong password and a missing or damaged file itself. After a failed decoding
    // the first save copies the untouched file aside (KeepDamagedDatabase) and says where.
    LoginResult LoadDatabase(const QString& userName, const QString& password);

    // What writes the database text to the user's file, encrypted with key when there is one:
    // SaveDatabase of the storage core unless a test puts a failing one in place.
    using DatabaseWriter = std::function<Result<void>(
        const DatabaseText& text, std::string_view userNameCp1251,
        const std::filesystem::path& programFolder, const DatabaseKey* key)>;
    void SetDatabaseWriter(DatabaseWriter writer) { writer_ = std::move(writer); }
    // The lowest iteration count a stored verifier may hold (kVerifierFloor); tests, whose
    // accounts use cheap verifiers, lower it.
    void SetVerifierFloor(int floor) { verifierFloor_ = floor; }
    // The lowest key costs an encrypted file's header may hold (kKeyCostFloor) and the costs of
    // the keys this program derives (kDefaultKeyCosts); tests, whose keys are cheap, lower both.
    void SetKeyCosts(KeyCosts floor, KeyCosts newKeys) {
        keyFloor_ = floor;
        newKeyCosts_ = newKeys;
    }
    KeyCosts NewKeyCosts() const { return newKeyCosts_; }

    // Whether the user's file has the encrypted form: the login's key is kept, in locked memory
    // until the program ends, and every save of the session writes the form the file has.
    bool DatabaseEncrypted() const { return key_ != nullptr; }
    // ChangeDatabase that writes the encrypted form under key (the Base64 form without one),
    // and the saves after it too, and then rewrites the files beside the database in that form;
    // on false the form stays as it was.
    bool ChangeDatabaseInForm(std::shared_ptr<const DatabaseKey> key,
                              const std::function<Result<void>(DatabaseText&)>& change);
    // Applies line 3 and the looks lines; false when a line failed to convert (the error box
    // was shown and the later lines were not applied).
    bool ApplyHeaderSettings();
    void ApplyStartupSettings();
    // "Просроченных дел: N." when the settings ask for it (header line 49) and N open tasks are
    // due before today; once the login window is gone.
    void ReportOverdueTasks();
    // Moves the next-signal dates of repeating calendar entries out of the past (at login).
    void AdvanceAllNextSignalDates();

    // A notice that needs no answer, from a command that ran by itself: a message of the tray
    // icon, or the status bar's without a tray.
    void ShowQuietNotice(const QString& text);

    void MinimizeToTray();
    void RestoreFromTray();
    bool CloseMinimizes() const { return closeMinimizes_; }

    // Fades the main window out and shows the login window at the end.
    void StartEntranceFade();
    // Ends the program whatever CloseMinimizes says.
    void EndProgram();
    // Shows one of the six pages (kContactsPage .. kClockPage) and names it in StateName.
    void ShowPage(int index);
    int CurrentPage() const;

    plendra::ContactsPage& ContactsPage() const { return *contactsPage_; }
    plendra::NotesPage& NotesPage() const { return *notesPage_; }
    plendra::CalendarPage& CalendarPage() const { return *calendarPage_; }
    plendra::LinksPage& LinksPage() const { return *linksPage_; }
    plendra::TasksPage& TasksPage() const { return *tasksPage_; }
    plendra::ClockPage& ClockPage() const { return *clockPage_; }

    // The one-second tick (stopped by windows that show a file dialog) and the one-shot timer
    // the quick alarm window starts.
    QTimer& TickTimer() const { return *Timer1; }
    // One tick of Timer1: the clock tab's time, then the alarm clocks and calendar signals
    // (ticked).
    void Tick();
    QTimer& TrayAlarmTimer() const { return *TrayAl; }

    // Whether the desktop shows a tray; without one, minimizing keeps the task-bar button so
    // the window can be found again. Replaceable so that both paths can be exercised.
    void SetTrayAvailableQuery(std::function<bool()> query) { trayAvailable_ = std::move(query); }

  signals:
    void ProgramEnded();
    // Every tick of Timer1, after the clock tab shows the time: the alarm clocks and calendar
    // signals are checked at now.
    void Ticked(const QDateTime& now);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void CreatePages();
    void CreateTimers();
    void CreateMainMenu();
    void CreateMainToolbar();
    void CreateTray();
    void FadeStep();
    // Shows the tray icon once the desktop has a tray; it stays shown until the program ends.
    void ShowTrayIconWhenAvailable();
    void OpenHelp();
    void OpenConverter();
    void OpenSettings();
    void OpenQuickAlarm();
    // The switch-off items of the five alarm clocks, and "Выкл. все" when it is named.
    void AddAlarmItems(QMenu* menu, const char* const (&switchOffItems)[5],
                       const char* switchOffAll);
    // The tray menu's hidden alarm items: "Установить будильник", "Выключить будильник".
    void AddTrayAlarmItems(QMenu* tray);
    void OpenToday();
    void OpenComplexSearch();
    void OpenSync();
    QMenu* AddNewRecordMenu(QMenu* parent);

    const plendra::Services& services_;
    ProgramWindows& windows_;
    // The saver of ChangeDatabase: keeps a damaged file aside before its first save, then
    // writes with writer_.
    Result<void> WriteDatabase(const DatabaseText& text);

    DatabaseText database_;
    QString username_;
    // The contacts list shows rows given by ShowContactRows, not the database's contacts.
    bool contactsShowOtherRows_ = false;
    DatabaseWriter writer_;
    int verifierFloor_ = kVerifierFloor;
    KeyCosts keyFloor_ = kKeyCostFloor;
    KeyCosts newKeyCosts_ = kDefaultKeyCosts;
    // The key of an encrypted file, from the login (or the settings that encrypted it) on.
    std::shared_ptr<const DatabaseKey> key_;
    // The login could not decode the whole file, which no save has replaced yet.
    bool damagedFileUnsaved_ = false;
    bool closeMinimizes_ = false;
    bool ending_ = false;
    int fadeLevel_ = 255;
    std::function<bool()> trayAvailable_;
    // The window was maximized when it went to the tray or was minimized.
    bool restoreMaximized_ = false;

    QStackedWidget* MainField = nullptr;
    QLabel* StateName = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QTimer* entertimer = nullptr;
    QTimer* Timer1 = nullptr;
    // StopTick calls not yet matched by StartTick: pauses nest (an import window that stops
    // the tick while shown runs a long command that stops it too), and the tick runs again
    // only when the last of them ended.
    int tickPauses_ = 0;
    QTimer* MinimizeT = nullptr;
    QTimer* TrayAl = nullptr;

    // Destroyed before the widgets of their tabs.
    std::unique_ptr<plendra::ContactsPage> contactsPage_;
    std::unique_ptr<plendra::NotesPage> notesPage_;
    std::unique_ptr<plendra::CalendarPage> calendarPage_;
    std::unique_ptr<plendra::LinksPage> linksPage_;
    std::unique_ptr<plendra::TasksPage> tasksPage_;
    std::unique_ptr<plendra::ClockPage> clockPage_;
};

}  // namespace plendra
