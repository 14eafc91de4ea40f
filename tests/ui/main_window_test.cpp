#include "alarms/clock_page.h"
#include "app/about.h"
#include "app/colour_mapping.h"
#include "app/cp1251.h"
#include "app/icons.h"
#include "app/main_form.h"
#include "app/path_conversion.h"
#include "app/report_view.h"
#include "converter/converter.h"
#include "records/newnote.h"
#include "storage/user_database.h"
#include "support/program_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <utility>
#include <vector>

using namespace plendra;
using namespace plendra::test;

namespace {

const QString kUser = QStringLiteral("Ирина");
const QString kPassword = QStringLiteral("секрет");

using HeaderLines = std::vector<std::pair<std::size_t, std::string>>;

// A program with one account whose header lines are changed as given before anybody logs in.
class LoggedOutProgram {
  public:
    explicit LoggedOutProgram(const HeaderLines& changes = {}) {
        if (!program.CreateUser(kUser, kPassword)) {
            qFatal("the test account could not be created");
        }
        const std::filesystem::path base = FileSystemPath(program.folder.path());
        DatabaseText text;
        const LoadReport loaded = LoadDatabase(text, ToCp1251(kUser), ToCp1251(kPassword), base);
        if (loaded.outcome != LoadOutcome::Loaded) {
            qFatal("the test account could not be read");
        }
        for (const auto& [line, value] : changes) {
            text.setLine(line, value);
        }
        if (!SaveDatabase(text, ToCp1251(kUser), base).ok()) {
            qFatal("the test account could not be written");
        }
    }

    ProgramFixture program;
};

// The main window with the user's database loaded but no setting applied yet: tests change
// lines of the database text and apply them.
class LoadedMainWindow : public LoggedOutProgram {
  public:
    LoadedMainWindow() {
        if (main().LoadDatabase(kUser, kPassword) != TForm1::LoginResult::Loaded) {
            qFatal("the test account could not be loaded");
        }
    }
    TForm1& main() { return program.main(); }
    void Set(std::size_t line, const std::string& value) { main().database().setLine(line, value); }
};

QString ShownPage(TForm1& main) {
    return Control<QStackedWidget>(main, QStringLiteral("MainField")).currentWidget()->objectName();
}

QString StateName(TForm1& main) {
    return Control<QLabel>(main, QStringLiteral("StateName")).text();
}

QTableView& View(TForm1& main, const QString& name) {
    return Control<QTableView>(main, name);
}

// The item reached from the menu bar through the texts of path, or nullptr.
QAction* MenuItem(QMainWindow& window, const QStringList& path) {
    QList<QAction*> actions = window.menuBar()->actions();
    for (int depth = 0; depth < path.size(); ++depth) {
        QAction* found = nullptr;
        for (QAction* action : actions) {
            if (action->text() == path.at(depth)) {
                found = action;
                break;
            }
        }
        if (found == nullptr || depth + 1 == path.size()) {
            return found;
        }
        if (found->menu() == nullptr) {
            return nullptr;
        }
        actions = found->menu()->actions();
    }
    return nullptr;
}

QAction* MainToolButton(TForm1& main, const QString& hint) {
    for (QAction* action : Control<QToolBar>(main, QStringLiteral("ToolBar1")).actions()) {
        if (action->toolTip() == hint) {
            return action;
        }
    }
    return nullptr;
}

QAction* TrayItem(TForm1& main, const QString& name) {
    return Control<QMenu>(main, QStringLiteral("TrayMenu")).findChild<QAction*>(name);
}

QColor Colour(const QWidget& control, QPalette::ColorRole role) {
    return control.palette().color(QPalette::Active, role);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void startPageFollowsHeaderLine0_data() {
        QTest::addColumn<QString>("line0");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("stateName");
        QTest::newRow("contacts") << "0"
                                  << "TabContact"
                                  << "Контакты";
        QTest::newRow("notes") << "1"
                               << "TabNote"
                               << "Заметки";
        QTest::newRow("calendar") << "2"
                                  << "TabCalendar"
                                  << "Календарь";
        QTest::newRow("links") << "3"
                               << "TabLinks"
                               << "Ссылки";
        QTest::newRow("tasks") << "4"
                               << "TabTodo"
                               << "Задачи";
        QTest::newRow("clock") << "5"
                               << "TabClock"
                               << "Часы/будильники";
        QTest::newRow("outside 0-5 leaves the page") << "9"
                                                     << "TabPersonal"
                                                     << "";
        QTest::newRow("negative leaves the page") << "-1"
                                                  << "TabPersonal"
                                                  << "";
    }
    void startPageFollowsHeaderLine0() {
        QFETCH(QString, line0);
        LoggedOutProgram start({{0, line0.toStdString()}});
        ProgramFixture& program = start.program;
        QCOMPARE(ShownPage(program.main()), QStringLiteral("TabPersonal"));

        QVERIFY(program.LogIn(kUser, kPassword));

        QFETCH(QString, page);
        QCOMPARE(ShownPage(program.main()), page);
        QFETCH(QString, stateName);
        QCOMPARE(StateName(program.main()), stateName);
        QVERIFY(program.services.messages.boxes().empty());
    }

    void pageCommandsShowTheirPage_data() {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("stateName");
        QTest::newRow("contacts") << "Контакты"
                                  << "Контакты"
                                  << "TabContact"
                                  << "Контакты";
        QTest::newRow("notes") << "Заметки"
                               << "Заметки"
                               << "TabNote"
                               << "Заметки";
        QTest::newRow("calendar") << "Календарь"
                                  << "Календарь"
                                  << "TabCalendar"
                                  << "Календарь";
        QTest::newRow("links") << "Ссылки"
                               << "Ссылки"
                               << "TabLinks"
                               << "Ссылки";
        QTest::newRow("tasks") << "Дела"
                               << "Дела"
                               << "TabTodo"
                               << "Задачи";
        QTest::newRow("clock") << "Часы и будильник"
                               << "Часы"
                               << "TabClock"
                               << "Часы/будильники";
    }
    void pageCommandsShowTheirPage() {
        QFETCH(QString, menuItem);
        QFETCH(QString, hint);
        QFETCH(QString, page);
        QFETCH(QString, stateName);
        ProgramFixture program;
        TForm1& main = program.main();

        MenuItem(main, {"Окно", menuItem})->trigger();
        QCOMPARE(ShownPage(main), page);
        QCOMPARE(StateName(main), stateName);

        main.ShowPage(TForm1::kContactsPage == main.CurrentPage() ? TForm1::kClockPage
                                                                  : TForm1::kContactsPage);
        QAction* button = MainToolButton(main, hint);
        QVERIFY(button != nullptr);
        QVERIFY(!button->icon().isNull());
        button->trigger();
        QCOMPARE(ShownPage(main), page);
        QCOMPARE(StateName(main), stateName);
    }

    void mainMenuItemsAndShortcuts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("enabled");
        const auto row = [](const char* path, const char* shortcut, bool enabled) {
            QTest::newRow(path) << QString::fromUtf8(path) << QString::fromUtf8(shortcut)
                                << enabled;
        };
        // Items whose windows belong to parts still to come are shown but disabled.
        row("Действия/Новое/Контакт", "Ctrl+Alt+C", false);
        row("Действия/Новое/Заметка", "Ctrl+Alt+W", true);
        row("Действия/Новое/Запись календаря", "Ctrl+Alt+N", false);
        row("Действия/Новое/Ссылка", "Ctrl+Alt+L", true);
        row("Действия/Новое/Дело", "Ctrl+Alt+D", true);
        row("Действия/Будильники/Установить", "", false);
        row("Действия/Будильники/Выкл. 1 будильник", "", false);
        row("Действия/Будильники/Выкл. 3 будильник", "", false);
        row("Действия/Будильники/Выкл. 5 будильник", "", false);
        row("Действия/На сегодня", "Ctrl+D", false);
        row("Действия/Свернуть", "", true);
        row("Действия/Выход", "", true);
        row("База данных/Комплексный поиск", "", false);
        row("Сервис/Контакты/Импорт из версий 1.0-2.0", "", false);
        row("Сервис/Контакты/Экспорт в *.csv файл", "", false);
        row("Сервис/Заметки/Экспорт в *.txt файлы", "", false);
        row("Сервис/Календарь/Редактировать список категорий", "", false);
        row("Сервис/Календарь/Редактировать список мест", "", false);
        row("Сервис/Календарь/Удалить прошедшие события (Автоудаление)", "", false);
        row("Настройки", "", false);
        row("Окно/Контакты", "", true);
        row("Окно/Часы и будильник", "", true);
        row("Помощь/Помощь...", "", true);
        row("Помощь/О программе", "", true);
    }
    void mainMenuItemsAndShortcuts() {
        QFETCH(QString, path);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        ProgramFixture program;

        QAction* item = MenuItem(program.main(), path.split(QLatin1Char('/')));
        QVERIFY2(item != nullptr, qPrintable(path));
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
        QCOMPARE(item->isEnabled(), enabled);
    }

    void menuBarHoldsTheMenusInOrder() {
        ProgramFixture program;
        QStringList titles;
        for (QAction* action : program.main().menuBar()->actions()) {
            titles << action->text();
        }
        QCOMPARE(titles,
                 QStringList({"Действия", "База данных", "Сервис", "Настройки", "Окно", "Помощь"}));
        QVERIFY(program.main().windowTitle().startsWith(QStringLiteral("Tavimo Plendra 2.2DB")));
    }

    void newRecordCommandsOpenTheirEditor() {
        ProgramFixture program;
        TForm1& main = program.main();
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(program.windows().noteEditor().isVisible());
    }

    void pageNewButtonOffersTheOtherKinds() {
        ProgramFixture program;
        auto& button = Control<QToolButton>(program.main(), QStringLiteral("ToolButton13"));
        // The contacts page has no editor of its own yet: the button only drops down.
        QCOMPARE(button.popupMode(), QToolButton::InstantPopup);
        QStringList offered;
        QStringList usable;
        QMenu* kinds = button.defaultAction()->menu();
        for (QAction* kind : kinds->actions()) {
            offered << kind->text();
            if (kind->isEnabled()) {
                usable << kind->text();
            }
        }
        QCOMPARE(offered,
                 QStringList({"Контакт", "Заметка", "Запись календаря", "Ссылка", "Дело"}));
        QCOMPARE(usable, QStringList({"Заметка", "Ссылка", "Дело"}));

        kinds->actions().at(1)->trigger();
        QVERIFY(program.windows().noteEditor().isVisible());
    }

    void listContextMenusCarryTheirShortcuts() {
        ProgramFixture program;
        auto& menu = Control<QMenu>(program.main(), QStringLiteral("CalListPop"));
        QStringList items;
        for (QAction* action : menu.actions()) {
            items << action->text() + QLatin1Char(' ') +
                         action->shortcut().toString(QKeySequence::PortableText);
        }
        QCOMPARE(items,
                 QStringList({"Удалить Del", "Редактировать Ctrl+E", "Сигнал вкл.\\откл. Ctrl+S"}));
    }

    void minimizeAfterLoginWhenLine2IsMin_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::newRow("to the tray") << true;
        QTest::newRow("no tray: minimized with its task-bar button") << false;
    }
    void minimizeAfterLoginWhenLine2IsMin() {
        QFETCH(bool, trayAvailable);
        LoggedOutProgram start({{2, "min"}});
        TForm1& main = start.program.main();
        main.SetTrayAvailableQuery([trayAvailable] { return trayAvailable; });
        main.show();

        QVERIFY(start.program.LogIn(kUser, kPassword));
        auto& minimizeTimer = Control<QTimer>(main, QStringLiteral("MinimizeT"));
        QVERIFY(minimizeTimer.isActive());
        QVERIFY(main.isVisible() && !main.isMinimized());

        if (trayAvailable) {
            QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 2000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(main.isMinimized(), 2000);
            QVERIFY(main.isVisible());
        }
        QVERIFY(!minimizeTimer.isActive());
    }

    void windowStateLine2_data() {
        QTest::addColumn<QString>("line2");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("max") << "max" << true;
        QTest::newRow("nor") << "nor" << false;
        QTest::newRow("other text changes nothing") << "big" << true;
    }
    void windowStateLine2() {
        QFETCH(QString, line2);
        QFETCH(bool, maximized);
        LoadedMainWindow program;
        TForm1& main = program.main();
        main.showMaximized();
        program.Set(2, line2.toStdString());

        main.ApplyStartupSettings();

        QCOMPARE(main.isMaximized(), maximized);
        QVERIFY(!Control<QTimer>(main, QStringLiteral("MinimizeT")).isActive());
    }

    void closeButtonFollowsLine3_data() {
        QTest::addColumn<QString>("line3");
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("ends");
        QTest::newRow("0 ends the program") << "0" << true << true;
        QTest::newRow("1 hides to the tray") << "1" << true << false;
        QTest::newRow("any other text hides to the tray") << "yes" << true << false;
        QTest::newRow("1 without a tray minimizes") << "1" << false << false;
    }
    void closeButtonFollowsLine3() {
        QFETCH(QString, line3);
        QFETCH(bool, trayAvailable);
        QFETCH(bool, ends);
        LoadedMainWindow program;
        TForm1& main = program.main();
        main.SetTrayAvailableQuery([trayAvailable] { return trayAvailable; });
        program.Set(3, line3.toStdString());
        main.ApplyStartupSettings();
        main.show();
        QSignalSpy ended(&main, &TForm1::programEnded);

        QCOMPARE(main.close(), ends);

        QCOMPARE(main.CloseMinimizes(), !ends);
        QCOMPARE(ended.count(), ends ? 1 : 0);
        if (!ends) {
            QCOMPARE(main.isVisible(), !trayAvailable);
            QCOMPARE(main.isMinimized(), !trayAvailable);
        }
    }

    void exitCommandsEndTheProgramWhateverLine3() {
        LoadedMainWindow program;
        TForm1& main = program.main();
        program.Set(3, "1");
        main.ApplyStartupSettings();
        QVERIFY(main.CloseMinimizes());
        QSignalSpy ended(&main, &TForm1::programEnded);

        MenuItem(main, {"Действия", "Выход"})->trigger();
        QCOMPARE(ended.count(), 1);
        TrayItem(main, QStringLiteral("TrayQuit"))->trigger();
        QCOMPARE(ended.count(), 2);
        QCOMPARE(TrayItem(main, QStringLiteral("TrayQuit"))->text(), QStringLiteral("Выключить"));
    }

    void trayMinimizeAndRestore() {
        ProgramFixture program;
        TForm1& main = program.main();
        main.SetTrayAvailableQuery([] { return true; });
        main.show();

        // The title bar's minimize button goes to the tray as well.
        main.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 1000);

        emit Control<QSystemTrayIcon>(main, QStringLiteral("TrayIcon1"))
            .activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(main.isVisible());
        QVERIFY(!main.isMinimized());

        TrayItem(main, QStringLiteral("TrayMinimize"))->trigger();
        QVERIFY(!main.isVisible());
        TrayItem(main, QStringLiteral("TrayRestore"))->trigger();
        QVERIFY(main.isVisible());
        QVERIFY(!TrayItem(main, QStringLiteral("TrayToday"))->isEnabled());
    }

    void headerSettingsReachTheLists() {
        LoadedMainWindow program;
        TForm1& main = program.main();
        program.Set(4, "111");
        program.Set(6, "133");
        program.Set(8, "clYellow");
        program.Set(24, "77");
        program.Set(26, "$00123456");
        program.Set(36, "222");
        program.Set(44, "55");
        program.Set(47, "clNavy");

        QVERIFY(main.ApplyHeaderSettings());

        QCOMPARE(View(main, "ContactsView").columnWidth(0), 111);
        QCOMPARE(View(main, "ContactsView").columnWidth(2), 133);
        QCOMPARE(Colour(View(main, "ContactsView"), QPalette::Base), QColor(Qt::yellow));
        QCOMPARE(View(main, "CalendarView").columnWidth(9), 77);
        QCOMPARE(Colour(View(main, "CalendarView"), QPalette::Base), QColor(0x56, 0x34, 0x12));
        QCOMPARE(View(main, "LinkView").columnWidth(2), 222);
        QCOMPARE(View(main, "TodoView").columnWidth(4), 55);
        QCOMPARE(Colour(View(main, "TodoView"), QPalette::Base), QColor(0, 0, 0x80));
        QVERIFY(program.program.services.messages.boxes().empty());
    }

    void conversionErrorStopsTheLaterSteps_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("width") << 5 << "abc"
                               << "\"abc\" не является целым числом.";
        QTest::newRow("colour") << 8 << "clBlu"
                                << "\"clBlu\" не является цветом.";
    }
    void conversionErrorStopsTheLaterSteps() {
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(QString, message);
        LoadedMainWindow program;
        TForm1& main = program.main();
        QTableView& contacts = View(main, "ContactsView");
        QTableView& links = View(main, "LinkView");
        const QColor textBefore = Colour(contacts, QPalette::Text);
        const int linkWidthBefore = links.columnWidth(0);
        program.Set(4, "111");
        program.Set(6, "133");
        program.Set(7, "clRed");
        program.Set(34, "250");
        program.Set(std::size_t(line), value.toStdString());

        main.ApplyStartupSettings();

        QCOMPARE(program.program.services.messages.texts(), QStringList({message}));
        QCOMPARE(program.program.services.messages.boxes().front().kind,
                 ScriptedMessages::Kind::Error);
        // Lines before the bad one are applied, the ones after it are not.
        QCOMPARE(contacts.columnWidth(0), 111);
        QCOMPARE(links.columnWidth(0), linkWidthBefore);
        if (line == 5) {
            QVERIFY(contacts.columnWidth(2) != 133);
            QCOMPARE(Colour(contacts, QPalette::Text), textBefore);
        } else {
            QCOMPARE(contacts.columnWidth(2), 133);
            QCOMPARE(Colour(contacts, QPalette::Text), QColor(Qt::red));
        }
        // Nor does the rest of the start-up settings run.
        QCOMPARE(ShownPage(main), QStringLiteral("TabPersonal"));
    }

    void gridFlagLine9() {
        LoadedMainWindow program;
        TForm1& main = program.main();
        QTableView& contacts = View(main, "ContactsView");
        QVERIFY(contacts.showGrid());
        const std::pair<const char*, bool> steps[] = {{"0", false}, {"2", false}, {"1", true},
                                                      {"2", true},  {"-5", true}, {"0", false}};
        for (const auto& [flag, grid] : steps) {
            program.Set(9, flag);
            QVERIFY(main.ApplyHeaderSettings());
            QVERIFY2(contacts.showGrid() == grid, flag);
        }
    }

    void alarmClock3FieldsTakeLines56And57() {
        LoadedMainWindow program;
        TForm1& main = program.main();
        program.Set(56, "clRed");
        program.Set(57, "$00FF0000");
        const QColor otherTextBefore =
            Colour(Control<QLineEdit>(main, QStringLiteral("H2")), QPalette::Text);

        QVERIFY(main.ApplyHeaderSettings());

        for (const char* name : {"H3", "M3", "C3"}) {
            const auto& field = Control<QLineEdit>(main, QString::fromLatin1(name));
            QCOMPARE(Colour(field, QPalette::Text), QColor(Qt::red));
            QCOMPARE(Colour(field, QPalette::Base), QColor(Qt::blue));
        }
        QCOMPARE(Colour(Control<QLineEdit>(main, QStringLiteral("H2")), QPalette::Text),
                 otherTextBefore);
        QVERIFY(Colour(Control<QLineEdit>(main, QStringLiteral("C4")), QPalette::Base) !=
                QColor(Qt::blue));
    }

    void monthCalendarShowsTodayAndTakesItsColours() {
        LoadedMainWindow program;
        TForm1& main = program.main();
        program.Set(28, "clCream");
        program.Set(29, "clMaroon");

        main.ApplyStartupSettings();

        auto& calendar = Control<QCalendarWidget>(main, QStringLiteral("MainCalendar"));
        QCOMPARE(calendar.selectedDate(), QDate(2026, 12, 21));
        QCOMPARE(calendar.verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
        QCOMPARE(Colour(calendar, QPalette::Base), QColor(0xFF, 0xFB, 0xF0));
        QCOMPARE(calendar.weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(0x80, 0, 0));
    }

    void screenColours_data() {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QColor>("colour");
        const QColor fallback(1, 2, 3);
        const QPalette system = QGuiApplication::palette();
        QTest::newRow("plain is $00BBGGRR") << quint32(0x00336699) << QColor(0x99, 0x66, 0x33);
        QTest::newRow("clWindow") << quint32(0x80000005) << system.color(QPalette::Base);
        QTest::newRow("clHighlight") << quint32(0x8000000D) << system.color(QPalette::Highlight);
        QTest::newRow("clBtnText") << quint32(0x80000012) << system.color(QPalette::ButtonText);
        QTest::newRow("clDefault") << quint32(0x20000000) << fallback;
        QTest::newRow("clNone") << quint32(0x1FFFFFFF) << fallback;
        QTest::newRow("unknown system colour 25") << quint32(0x80000019) << fallback;
    }
    void screenColours() {
        QFETCH(quint32, value);
        QFETCH(QColor, colour);
        QCOMPARE(ScreenColour(value, QColor(1, 2, 3)), colour);
    }

    void everyProgramPictureDraws() {
        const char* const names[] = {
            "new",       "edit",       "delete",   "export", "import",       "search",
            "contacts",  "notes",      "calendar", "links",  "tasks",        "clock",
            "converter", "today",      "settings", "groups", "all-contacts", "categories",
            "places",    "autodelete", "signal",   "done",   "program"};
        for (const char* name : names) {
            QVERIFY2(!ProgramIcon(QString::fromLatin1(name)).pixmap(24).isNull(), name);
        }
        QVERIFY(ProgramIcon(QStringLiteral("no-such-picture")).pixmap(24).isNull());
    }

    void tickShowsTheClockTime() {
        ProgramFixture program;
        program.services.clock.Set(QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7)));
        auto& time = Control<QLabel>(program.main(), QStringLiteral("CHo"));
        QVERIFY(Control<QTimer>(program.main(), QStringLiteral("Timer1")).isActive());
        QTRY_COMPARE_WITH_TIMEOUT(time.text(), QStringLiteral("9:05:07"), 2000);
    }

    void savedChangesReachTheUserFile() {
        LoadedMainWindow program;
        program.Set(0, "4");
        QVERIFY(program.main().SaveDatabase());

        DatabaseText reread;
        const LoadReport report = LoadDatabase(reread, ToCp1251(kUser), ToCp1251(kPassword),
                                               FileSystemPath(program.program.folder.path()));
        QCOMPARE(report.outcome, LoadOutcome::Loaded);
        QCOMPARE(reread.line(0), std::string("4"));
    }

    void nothingIsSavedWithoutALoadedUser() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(kUser, kPassword));
        const QByteArray before = program.folder.read(QStringLiteral("db/") + kUser + ".tdb");
        QCOMPARE(program.main().LoadDatabase(kUser, QStringLiteral("wrong")),
                 TForm1::LoginResult::WrongPassword);
        program.services.messages.clear();

        QVERIFY(!program.main().SaveDatabase());

        QCOMPARE(program.services.messages.texts(), QStringList({"Ошибка!"}));
        QCOMPARE(program.folder.read(QStringLiteral("db/") + kUser + ".tdb"), before);
    }

    void helpAboutAndConverterOpen() {
        ProgramFixture program;
        TForm1& main = program.main();

        MenuItem(main, {"Помощь", "Помощь..."})->trigger();
        QCOMPARE(program.services.shell.opened,
                 QStringList({QDir(program.folder.path()).filePath("help/index.html")}));

        MenuItem(main, {"Помощь", "О программе"})->trigger();
        QVERIFY(program.windows().about().isVisible());

        MainToolButton(main, QStringLiteral("Ковертер"))->trigger();
        QVERIFY(program.windows().converter().isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
