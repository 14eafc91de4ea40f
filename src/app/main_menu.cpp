// The main window's menu bar and toolbar.
#include "app/main_form.h"

#include "alarms/clock_page.h"
#include "alarms/fast_tray_alarm.h"
#include "app/about.h"
#include "app/program_windows.h"
#include "app/settings.h"
#include "calendar/calendar_page.h"
#include "calendar/editcateg.h"
#include "calendar/editplaces.h"
#include "contacts/contacts_page.h"
#include "converter/converter.h"
#include "exchange/exchange_commands.h"
#include "import/legacy_contacts.h"
#include "overviews/today.h"
#include "overviews/today2.h"
#include "overviews/view31.h"
#include "search/complexsearch.h"
#include "sync/sync_form.h"
#include "widgets/icons.h"
#include "widgets/page_toolbar.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace plendra {

namespace {

// The name is read as Latin-1, so it has to stay plain ASCII, while the caption arrives as a ready
// QString and may be Cyrillic. With the default argument the key sequence is empty, which leaves
// the item without a shortcut. The menu owns the new action, so callers may use the returned
// pointer but must not delete it.
QAction* AddItem(QMenu* menu, const char* name, const QString& text,
                 const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

// Gives an item the picture of the toolbar button that runs the same command.
QAction* WithIcon(QAction* action, const char* icon) {
    action->setIcon(ProgramIcon(QString::fromLatin1(icon)));
    return action;
}

// A submenu's icon is drawn on its entry in the parent menu. Returning the same pointer lets the
// call wrap addMenu in one expression, as the overload for actions wraps AddItem.
QMenu* WithIcon(QMenu* menu, const char* icon) {
    menu->setIcon(ProgramIcon(QString::fromLatin1(icon)));
    return menu;
}

// An item that is shown but does nothing: disabled.
QAction* AddPendingItem(QMenu* menu, const char* name, const QString& text,
                        const QKeySequence& shortcut = {}) {
    QAction* action = AddItem(menu, name, text, shortcut);
    // Qt does not trigger a disabled action by click or by shortcut, so no slot has to be
    // connected for it.
    action->setEnabled(false);
    return action;
}

// One row of the "Новое" submenu. The table is constexpr, so rows hold raw strings and a key
// combination, and AddNewRecordMenu turns them into QString and QKeySequence when it builds the
// items.
struct NewRecordItem {
    RecordKind kind;
    const char* name;
    // UTF-8, unlike name, which is decoded as Latin-1; mixing up the two decoders would garble the
    // Cyrillic caption.
    const char* text;
    QKeyCombination shortcut;
};

// The order here is the order in the submenu. Shortcuts must stay unique within the window: when
// two enabled actions share one, Qt reports it as ambiguous and triggers neither. Ctrl+Alt+D for a
// task does not clash with the Ctrl+D of "На сегодня", because the modifiers differ.
constexpr NewRecordItem kNewRecordItems[] = {
    {.kind = RecordKind::Contact,
     .name = "NewContact",
     .text = "Контакт",
     .shortcut = Qt::CTRL | Qt::ALT | Qt::Key_C},
    {.kind = RecordKind::Note,
     .name = "NewNote",
     .text = "Заметка",
     .shortcut = Qt::CTRL | Qt::ALT | Qt::Key_W},
    {.kind = RecordKind::Calendar,
     .name = "NewCalendarEntry",
     .text = "Запись календаря",
     .shortcut = Qt::CTRL | Qt::ALT | Qt::Key_N},
    {.kind = RecordKind::Link,
     .name = "NewLink",
     .text = "Ссылка",
     .shortcut = Qt::CTRL | Qt::ALT | Qt::Key_L},
    {.kind = RecordKind::Task,
     .name = "NewTask",
     .text = "Дело",
     .shortcut = Qt::CTRL | Qt::ALT | Qt::Key_D},
};

// One page of the main window as a command. The same rows feed the "Окно" menu and the toolbar, so
// a page added to the table appears in both.
struct PageCommand {
    int page;
    const char* name;
    const char* menuText;
    // Tooltip of the toolbar button. It is kept apart from menuText because the two may differ:
    // the clock page is "Часы и будильник" in the menu but "Часы" on the toolbar.
    const char* hint;
    const char* icon;
};

// Row order sets the order of both menu items and buttons. The page number is stored in the row,
// so rows can be moved without changing which page a command opens.
constexpr PageCommand kPageCommands[] = {
    {.page = TForm1::kContactsPage,
     .name = "ShowContacts",
     .menuText = "Контакты",
     .hint = "Контакты",
     .icon = "contacts"},
    {.page = TForm1::kNotesPage,
     .name = "ShowNotes",
     .menuText = "Заметки",
     .hint = "Заметки",
     .icon = "notes"},
    {.page = TForm1::kCalendarPage,
     .name = "ShowCalendar",
     .menuText = "Календарь",
     .hint = "Календарь",
     .icon = "calendar"},
    {.page = TForm1::kLinksPage,
     .name = "ShowLinks",
     .menuText = "Ссылки",
     .hint = "Ссылки",
     .icon = "links"},
    {.page = TForm1::kTasksPage,
     .name = "ShowTasks",
     .menuText = "Дела",
     .hint = "Дела",
     .icon = "tasks"},
    {.page = TForm1::kClockPage,
     .name = "ShowClock",
     .menuText = "Часы и будильник",
     .hint = "Часы",
     .icon = "clock"},
};

// Design names of the switch-off items of alarm clocks 1 to 5: in the main menu, in the
// toolbar's hidden drop-down AlarmsDrop and in the tray's hidden submenu.
constexpr const char* kAlarmSwitchOffItems[] = {"N111", "N112", "N113", "N114", "N115"};
// Position, not the digits in the name, ties an entry to its clock: "N53" stands at index 4 and so
// belongs to clock 5.
constexpr const char* kAlarmsDropItems[] = {"N110", "N210", "N310", "N410", "N53"};
constexpr const char* kTrayAlarmItems[] = {"N116", "N117", "N118", "N119", "N120"};

}  // namespace

// Fills the main menu, the toolbar drop-down and the tray submenu with the same commands under
// different object names. Taking the array by reference to exactly five elements makes the
// compiler reject a list of another length; the loop indexes it by clock number, so kAlarmClocks
// must not exceed 5.
void TForm1::AddAlarmItems(QMenu* menu, const char* const (&switchOffItems)[5],
                           const char* switchOffAll) {
    for (int clock = 1; clock <= ClockPage::kAlarmClocks; ++clock) {
        // Clocks count from 1 and the array from 0: clock 3 takes switchOffItems[2] and reads
        // "Выкл. 3 будильник". The lambda copies clock, since the loop variable is gone by the
        // time the item is clicked.
        connect(WithIcon(AddItem(menu, switchOffItems[clock - 1],
                                 QStringLiteral("Выкл. %1 будильник").arg(clock)),
                         "alarm-off"),
                &QAction::triggered, this, [this, clock] { clockPage_->SwitchOffAlarm(clock); });
    }
    // Null means the menu gets no item for all clocks at once. The main menu passes null, while
    // the toolbar drop-down and the tray submenu pass a name.
    if (switchOffAll != nullptr) {
        connect(WithIcon(AddItem(menu, switchOffAll, QStringLiteral("Выкл. все")), "alarm-off"),
                &QAction::triggered, this, [this] { clockPage_->SwitchOffAllAlarms(); });
    }
}

// The submenu belongs to parent, so a caller such as CreateMainMenu can ignore the returned
// pointer.
QMenu* TForm1::AddNewRecordMenu(QMenu* parent) {
    QMenu* menu = WithIcon(parent->addMenu(QStringLiteral("Новое")), "new");
    for (const NewRecordItem& item : kNewRecordItems) {
        QAction* action =
            AddItem(menu, item.name, QString::fromUtf8(item.text), QKeySequence(item.shortcut));
        action->setIcon(ProgramIcon(RecordKindIcon(item.kind)));
        // Availability is asked once, while the menu is built. A disabled item keeps its place and
        // caption, but its shortcut does not fire either.
        action->setEnabled(RecordEditorAvailable(item.kind));
        // The lambda needs only the kind, so it captures a copy of that value rather than the
        // loop's reference.
        const RecordKind kind = item.kind;
        connect(action, &QAction::triggered, this, [this, kind] { OpenNewRecordEditor(kind); });
    }
    return menu;
}

// Builds the whole menu bar from left to right, so the order of the calls is the order the user
// sees. The lambdas reach pages and other windows through this only when an item is triggered.
// That matters for windows_: ProgramWindows creates the main window first, so the other windows do
// not exist yet while its constructor runs.
void TForm1::CreateMainMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* actions = bar->addMenu(QStringLiteral("Действия"));
    AddNewRecordMenu(actions);
    QMenu* alarms = WithIcon(actions->addMenu(QStringLiteral("Будильники")), "clock");
    connect(WithIcon(AddItem(alarms, "SetAlarm", QStringLiteral("Установить")), "alarm-set"),
            &QAction::triggered, this, &TForm1::OpenQuickAlarm);
    AddAlarmItems(alarms, kAlarmSwitchOffItems, nullptr);
    connect(WithIcon(AddItem(actions, "ShowToday", QStringLiteral("На сегодня"),
                             QKeySequence(Qt::CTRL | Qt::Key_D)),
                     "today"),
            &QAction::triggered, this, &TForm1::OpenToday);
    actions->addSeparator();
    // MinimizeToTray decides between hiding the window and leaving it on the task bar, so this
    // command works with or without a tray.
    connect(WithIcon(AddItem(actions, "Minimize", QStringLiteral("Свернуть")), "minimize"),
            &QAction::triggered, this, &TForm1::MinimizeToTray);
    // Goes straight to EndProgram instead of closing the window, because closeEvent turns a close
    // into minimizing when closeMinimizes_ is set.
    connect(WithIcon(AddItem(actions, "Quit", QStringLiteral("Выход"),
                             QKeySequence(Qt::CTRL | Qt::Key_Q)),
                     "quit"),
            &QAction::triggered, this, &TForm1::EndProgram);

    QMenu* database = bar->addMenu(QStringLiteral("База данных"));
    connect(
        WithIcon(AddItem(database, "ComplexSearch", QStringLiteral("Комплексный поиск")), "search"),
        &QAction::triggered, this, &TForm1::OpenComplexSearch);

    QMenu* service = bar->addMenu(QStringLiteral("Сервис"));
    QMenu* contacts = WithIcon(service->addMenu(QStringLiteral("Контакты")), "contacts");
    connect(WithIcon(AddItem(contacts, "ImportContacts", QString::fromUtf8(kLegacyImportCommand)),
                     "import"),
            &QAction::triggered, this, &TForm1::OpenContactImport);
    connect(
        WithIcon(AddItem(contacts, "ImportCsv", QStringLiteral("Импорт из *.csv файла")), "import"),
        &QAction::triggered, this, &TForm1::OpenCsvContactImport);
    // The separate spreadsheet importer is not part of this program: its command stays hidden.
    QAction* spreadsheet = AddItem(contacts, "ImportExcel", QStringLiteral("Импорт из MS Excel"));
    // The action keeps its object name and connection while hidden; only visibility separates it
    // from a working command.
    spreadsheet->setVisible(false);
    connect(spreadsheet, &QAction::triggered, this, &TForm1::StartSpreadsheetImporter);
    // A lambda is used because the slot belongs to the contacts page, which is looked up at the
    // moment of the click.
    connect(WithIcon(AddItem(contacts, "ExportContacts", QStringLiteral("Экспорт в *.csv файл")),
                     "export"),
            &QAction::triggered, this, [this] { contactsPage_->ExportAll(); });
    QMenu* notes = WithIcon(service->addMenu(QStringLiteral("Заметки")), "notes");
    // This item has no action of its own; the notes page's toolbar button exports the notes.
    WithIcon(AddPendingItem(notes, "ExportNotesItem", QStringLiteral("Экспорт в *.txt файлы")),
             "export");
    QMenu* calendar = WithIcon(service->addMenu(QStringLiteral("Календарь")), "calendar");
    // The editor opened here is the same object that the calendar page's own request opens,
    // through a connection made in ProgramWindows.
    connect(WithIcon(AddItem(calendar, "N78", QStringLiteral("Редактировать список категорий")),
                     "categories"),
            &QAction::triggered, this, [this] { windows_.CategoriesEditor().Open(); });
    connect(
        WithIcon(AddItem(calendar, "N79", QStringLiteral("Редактировать список мест")), "places"),
        &QAction::triggered, this, [this] { windows_.PlacesEditor().Open(); });
    connect(WithIcon(AddItem(calendar, "N80",
                             QStringLiteral("Удалить прошедшие события (Автоудаление)")),
                     "autodelete"),
            &QAction::triggered, this, [this] { calendarPage_->AutoDelete(); });
    // Both show the data of the earlier releases' folders, as their tips say.
    QAction* nextDays = WithIcon(
        AddItem(calendar, "ShowNextDays", QStringLiteral("Показать события на ближайшие 31 день")),
        "calendar");
    // Qt shows a status tip in the main window's status bar while the item is highlighted.
    // ShowQuietNotice writes to the same bar when there is no tray icon.
    nextDays->setStatusTip(
        QStringLiteral("Однократные события прежних версий программы из папки calend"));
    connect(nextDays, &QAction::triggered, this, [this] { windows_.NextDays().Open(); });
    QAction* allInOne =
        WithIcon(AddItem(service, "N71", QStringLiteral("\"Все-в-одном\"")), "all-in-one");
    allInOne->setStatusTip(QStringLiteral(
        "События и дела на сегодня прежних версий программы из папок calend и todo"));
    connect(allInOne, &QAction::triggered, this, [this] { windows_.AllInOne().Open(); });
    // Files other programs and phones read and write.
    service->addSeparator();
    // The form itself fills both parameters of the export; the import commands below take it a
    // third time.
    connect(
        WithIcon(AddItem(service, "ExportICalendar", QStringLiteral("Экспорт в iCalendar (*.ics)")),
                 "export"),
        &QAction::triggered, this, [this] { ExportToICalendar(*this, *this); });
    connect(WithIcon(AddItem(service, "ExportVCard", QStringLiteral("Экспорт в vCard (*.vcf)")),
                     "export"),
            &QAction::triggered, this, [this] { ExportToVCard(*this, *this); });
    connect(
        WithIcon(AddItem(service, "ImportICalendar", QStringLiteral("Импорт из iCalendar (*.ics)")),
                 "import"),
        &QAction::triggered, this, [this] { ImportFromICalendar(*this, *this, *this); });
    connect(WithIcon(AddItem(service, "ImportVCard", QStringLiteral("Импорт из vCard (*.vcf)")),
                     "import"),
            &QAction::triggered, this, [this] { ImportFromVCard(*this, *this, *this); });
    // Calendar and contacts kept in step with a server, as the phone keeps them.
    service->addSeparator();
    connect(WithIcon(AddItem(service, "Synchronize", QStringLiteral("Синхронизация…")), "sync"),
            &QAction::triggered, this, &TForm1::OpenSync);

    // The menu title itself is the command.
    QAction* settings = bar->addAction(QStringLiteral("Настройки"));
    // An action placed directly on the bar has no drop-down and triggers at once. AddItem accepts
    // only a QMenu, so the object name is set by hand.
    settings->setObjectName(QStringLiteral("Settings"));
    connect(settings, &QAction::triggered, this, &TForm1::OpenSettings);

    QMenu* window = bar->addMenu(QStringLiteral("Окно"));
    for (const PageCommand& command : kPageCommands) {
        // Copied so that the lambda carries just the page number for ShowPage.
        const int page = command.page;
        connect(WithIcon(AddItem(window, command.name, QString::fromUtf8(command.menuText)),
                         command.icon),
                &QAction::triggered, this, [this, page] { ShowPage(page); });
    }

    QMenu* help = bar->addMenu(QStringLiteral("Помощь"));
    connect(WithIcon(AddItem(help, "Help", QStringLiteral("Помощь..."), QKeySequence(Qt::Key_F1)),
                     "help"),
            &QAction::triggered, this, &TForm1::OpenHelp);
    connect(WithIcon(AddItem(help, "About", QStringLiteral("О программе")), "program"),
            &QAction::triggered, this, [this] { windows_.About().show(); });
}

// Builds the toolbar from the same page table as the "Окно" menu, then adds the commands for other
// windows and the bold StateName label.
void TForm1::CreateMainToolbar() {
    QToolBar* toolbar = MakeToolbar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    toolbar->setWindowTitle(QStringLiteral("Окно"));
    // This action is the toolbar's entry in the main window's popup menu. Together with the
    // NoContextMenu policy below, hiding it leaves the user no standard menu for switching the
    // toolbar off.
    toolbar->toggleViewAction()->setVisible(false);
    addToolBar(toolbar);
    setContextMenuPolicy(Qt::NoContextMenu);

    for (const PageCommand& command : kPageCommands) {
        const int page = command.page;
        connect(AddToolButton(toolbar, QString::fromLatin1(command.icon),
                              QString::fromUtf8(command.hint)),
                &QAction::triggered, this, [this, page] { ShowPage(page); });
    }
    // "Будильники" with its drop-down AlarmsDrop is hidden, like the tray's alarm items.
    QAction* alarms = AddToolButton(toolbar, QStringLiteral("clock"), QStringLiteral("Будильники"));
    // Parented to the form because QAction::setMenu does not take ownership of the menu.
    auto* alarmsDrop = new QMenu(this);
    alarmsDrop->setObjectName(QStringLiteral("AlarmsDrop"));
    connect(
        WithIcon(AddItem(alarmsDrop, "AlarmsDropSet", QStringLiteral("Установить")), "alarm-set"),
        &QAction::triggered, this, &TForm1::OpenQuickAlarm);
    AddAlarmItems(alarmsDrop, kAlarmsDropItems, "N63");
    alarms->setMenu(alarmsDrop);
    // Hiding the action hides its button too, while the drop-down and its items stay alive and can
    // still be found by name.
    alarms->setVisible(false);
    toolbar->addSeparator();
    connect(AddToolButton(toolbar, QStringLiteral("converter"), QStringLiteral("Ковертер")),
            &QAction::triggered, this, &TForm1::OpenConverter);
    QAction* today = AddToolButton(toolbar, QStringLiteral("today"), QStringLiteral("На сегодня"));
    // Has to follow AddToolButton, because the name goes to the button as well as to the action.
    NameToolButton(toolbar, today, QStringLiteral("ToolButton11"));
    connect(today, &QAction::triggered, this, &TForm1::OpenToday);
    QAction* settings =
        AddToolButton(toolbar, QStringLiteral("settings"), QStringLiteral("Настройки"));
    NameToolButton(toolbar, settings, QStringLiteral("SettingsButton"));
    connect(settings, &QAction::triggered, this, &TForm1::OpenSettings);
    toolbar->addSeparator();

    toolbar->addWidget(new QLabel(QStringLiteral("Окно: "), toolbar));
    // Starts blank and exists only from this call on, so code that writes to the label must run
    // after the toolbar is built.
    StateName = new QLabel(toolbar);
    StateName->setObjectName(QStringLiteral("StateName"));
    // Works on a copy of the label's current font, so family and size stay as they were and only
    // the weight changes.
    QFont bold = StateName->font();
    bold.setBold(true);
    StateName->setFont(bold);
    toolbar->addWidget(StateName);
}

// Joins the program's current directory with the relative path: a directory of /opt/p gives
// /opt/p/help/index.html. QDir::filePath only builds the string and does not check that the file
// exists.
void TForm1::OpenHelp() {
    services_.shell.OpenProgramFile(
        QDir(services_.paths.CurrentDirectory()).filePath(QStringLiteral("help/index.html")));
}

// If the window is already open, show changes nothing; raise and activateWindow then bring it out
// from behind others and ask for the focus.
void TForm1::OpenSettings() {
    TForm2& settings = windows_.Settings();
    settings.show();
    settings.raise();
    settings.activateWindow();
}

// Called by CreateTray between the restore and quit commands. The items are fully built and
// connected, then hidden, so making them visible is all it would take to use them.
void TForm1::AddTrayAlarmItems(QMenu* tray) {
    QAction* set = WithIcon(AddItem(tray, "TraySetAlarm", QStringLiteral("Установить будильник")),
                            "alarm-set");
    connect(set, &QAction::triggered, this, &TForm1::OpenQuickAlarm);
    set->setVisible(false);
    QMenu* switchOff = WithIcon(tray->addMenu(QStringLiteral("Выключить будильник")), "alarm-off");
    switchOff->setObjectName(QStringLiteral("TrayAlarmsOff"));
    AddAlarmItems(switchOff, kTrayAlarmItems, "N64");
    // A submenu's entry in its parent is its menuAction. Hiding the QMenu object instead would
    // leave the entry in the tray menu.
    switchOff->menuAction()->setVisible(false);
}

// Shared by the main menu, the toolbar drop-down and the tray. When the window reports a saved
// alarm, a connection in ProgramWindows starts the tray alarm timer.
void TForm1::OpenQuickAlarm() {
    TForm17& quickAlarm = windows_.QuickAlarm();
    quickAlarm.show();
    quickAlarm.raise();
    quickAlarm.activateWindow();
}

// Target of the menu item with Ctrl+D, the toolbar button and the tray item, so the three behave
// alike.
void TForm1::OpenToday() {
    windows_.Today().OpenWindow();
}

void TForm1::OpenComplexSearch() {
    windows_.ComplexSearch().OpenWindow();
}

// Opens the same sync window that ProgramWindows also starts after a login.
void TForm1::OpenSync() {
    windows_.Sync().OpenWindow();
}

void TForm1::OpenConverter() {
    TForm19& converter = windows_.Converter();
    converter.show();
    converter.raise();
    converter.activateWindow();
}

}  // namespace plendra
