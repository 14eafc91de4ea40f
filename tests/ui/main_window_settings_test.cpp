/*
 * Runs the real main window against a database whose header lines are set by number, and checks
 * what its widgets show afterwards. There are two routes. LoggedOutProgram takes header lines and
 * records up front and the test then logs in; LoadedMainWindow begins with a user already loaded,
 * so the test changes lines with Set and then calls ApplyStartupSettings or ApplyHeaderSettings
 * itself. Message boxes land in a scripted service, where their texts can be compared. A function
 * ending in _data fills the table for the slot of the same name, which Qt Test runs once per row.
 */
#include "alarms/clock_page.h"
#include "app/colour_mapping.h"
#include "app/enter.h"
#include "calendar/calendar_page.h"
#include "main_window_program.h"
#include "storage/header_block.h"
#include "support/locale.h"
#include "support/test_environment.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

// How the header block's settings reach the main window at login and when applied.
class MainWindowSettingsTest : public QObject {
    Q_OBJECT

  private slots:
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
    // The page is checked before login as well, so a row that ends on TabPersonal shows that the
    // page was left alone. A number out of range is no error: login succeeds and no message box
    // appears.
    void startPageFollowsHeaderLine0() {
        QFETCH(QString, line0);
        LoggedOutProgram start({{0, line0.toStdString()}});
        ProgramFixture& program = start.program;
        QCOMPARE(ShownPage(program.Main()), QStringLiteral("TabPersonal"));

        QVERIFY(program.LogIn(kUser, kPassword));

        QFETCH(QString, page);
        QCOMPARE(ShownPage(program.Main()), page);
        QFETCH(QString, stateName);
        QCOMPARE(StateName(program.Main()), stateName);
        QVERIFY(program.services.messages.Boxes().empty());
    }
    // "Автоудаление" (line 33) removes the past one-off entries at login; "Показывать при
    // запуске" of the tasks (line 49) reports the open tasks due before today.
    void loginDeletesPastEntriesAndReportsOverdueTasksAsTicked_data() {
        // The entries column lists record numbers, not days. Record 3 is dated 1.12, record 1 is
        // 20.12 and record 2 is 21.12, so date order gives 3, 1, 2. Auto-delete drops only record
        // 1: record 3 is older but repeats, and record 2 is dated today.
        QTest::addColumn<QString>("line33");
        QTest::addColumn<QString>("line49");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("neither") << "0"
                                 << "0" << QStringList{"3", "1", "2"} << QStringList{};
        QTest::newRow("auto-delete") << "1"
                                     << "0" << QStringList{"3", "2"} << QStringList{};
        QTest::newRow("overdue tasks")
            << "0"
            << "1" << QStringList{"3", "1", "2"} << QStringList{"Просроченных дел: 2."};
    }
    void loginDeletesPastEntriesAndReportsOverdueTasksAsTicked() {
        QFETCH(QString, line33);
        QFETCH(QString, line49);
        // The fixture's today is 21.12.2026.
        const auto entry = [](const char* day, const char* repeat) {
            // The date stands twice in the record, in fields 0 to 2 and again in fields 14 to 16,
            // and both copies get the same day here. Field 10 holds the repeat mark, "n" for a
            // one-off entry.
            return QStringList{day, "12",   "2026", "", "",  "Запись", "",   "",    "",
                               "",  repeat, "",     "", "0", day,      "12", "2026"};
        };
        // Fields 2 to 4 hold the due date and the last field is "1" for a task that is done.
        const auto task = [](const char* day, const char* month, const char* done) {
            return QStringList{"2.Средний", "Дело", day, month, "2026", done};
        };
        // Tasks 11 and 12 are open and due before today, which makes the 2 in the expected
        // message. Task 13 is past but done, and task 14 is due today, so neither counts.
        LoggedOutProgram start({{header::kAutoDeletePastEntries, line33.toStdString()},
                                {header::kReportOverdueTasks, line49.toStdString()}},
                               {{RecordKind::Calendar, 1, entry("20", "n")},
                                {RecordKind::Calendar, 2, entry("21", "n")},
                                {RecordKind::Calendar, 3, entry("1", "d")},
                                {RecordKind::Task, 11, task("20", "12", "0")},
                                {RecordKind::Task, 12, task("1", "1", "0")},
                                {RecordKind::Task, 13, task("1", "12", "1")},
                                {RecordKind::Task, 14, task("21", "12", "0")}});
        ProgramFixture& program = start.program;
        QVERIFY(program.LogIn(kUser, kPassword));
        // The report waits until the login window is gone.
        QTRY_VERIFY(!program.Windows().Login().isVisible());

        QFETCH(QStringList, messages);
        QCOMPARE(program.services.messages.Texts(), messages);
        QFETCH(QStringList, entries);  // in date order
        QCOMPARE(Column(program.Main().CalendarPage().ViewWithRows(), 10), entries);
        // The file is read back and compared with the lines in memory, so a deletion made only in
        // the window and never saved would fail here. The rows that delete nothing must match as
        // well.
        QCOMPARE(program.SavedDatabase(kUser, kPassword), program.Main().Database().Lines());
    }
    // With nothing past to remove, the auto-delete writes nothing.
    void loginAutoDeleteSavesOnlyWhatItRemoves() {
        // The only entry is a one-off dated 21.12.2026, the fixture's today. Today is not past, so
        // the ticked auto-delete finds nothing to remove.
        LoggedOutProgram start({{header::kAutoDeletePastEntries, "1"}},
                               {{RecordKind::Calendar,
                                 2,
                                 {"21", "12", "2026", "", "", "Запись", "", "", "", "", "n", "", "",
                                  "0", "21", "12", "2026"}}});
        ProgramFixture& program = start.program;
        // Raw bytes are compared instead of decoded lines, so a save that stored the same content
        // in different bytes would be noticed too.
        const QByteArray before = program.folder.Read("db/" + kUser + ".tdb");
        QVERIFY(program.LogIn(kUser, kPassword));
        QCOMPARE(program.folder.Read("db/" + kUser + ".tdb"), before);
    }
    // The default locale is made US English before the page is built, because a new widget takes
    // over the default. A US week starts on Sunday, so finding Monday shows that the page sets the
    // calendar's locale itself.
    void monthCalendarSpeaksRussianWhateverTheSystemLocale() {
        ProgramFixture program;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QWidget tab;
        // Declared after tab and therefore destroyed before it, so the page never outlives the
        // widget it was built on.
        const CalendarPage page(&tab, program.Main(), program.Main(), program.Main());
        // Comes before the comparisons because a failing QCOMPARE leaves the function at once, and
        // the default locale is shared by the tests that follow in this process.
        PinRussianLocale();
        QCOMPARE(page.Calendar().locale(), RussianLocale());
        QCOMPARE(page.Calendar().firstDayOfWeek(), Qt::Monday);
    }
    void minimizeAfterLoginWhenLine2IsMin_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::newRow("to the tray") << true;
        QTest::newRow("no tray: minimized with its task-bar button") << false;
    }
    void minimizeAfterLoginWhenLine2IsMin() {
        QFETCH(bool, trayAvailable);
        LoggedOutProgram start({{2, "min"}});
        TForm1& main = start.program.Main();
        // Replacing the query before login makes the outcome independent of whether the desktop
        // running the test has a tray.
        main.SetTrayAvailableQuery([trayAvailable] { return trayAvailable; });
        main.show();

        QVERIFY(start.program.LogIn(kUser, kPassword));
        // Login only starts this timer. Right afterwards the window is still on the screen, and it
        // goes away when the timer fires, which is why the checks below wait up to 2 seconds.
        auto& minimizeTimer = Control<QTimer>(main, QStringLiteral("MinimizeT"));
        QVERIFY(minimizeTimer.isActive());
        QVERIFY(main.isVisible() && !main.isMinimized());

        if (trayAvailable) {
            QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 2000);
        } else {
            // Without a tray the window must stay reachable from the task bar. Qt counts a
            // minimized window as visible, so isVisible tells this case from the hidden one above.
            QTRY_VERIFY_WITH_TIMEOUT(main.isMinimized(), 2000);
            QVERIFY(main.isVisible());
        }
        // The timer has stopped after its work; if it kept running, it would minimize the window
        // again after the user restored it.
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
        TForm1& main = program.Main();
        // Starting maximized gives the rows something to show: "nor" has to undo the state, while
        // the unknown text "big" has to leave it as it is.
        main.showMaximized();
        program.Set(2, line2.toStdString());

        main.ApplyStartupSettings();

        QCOMPARE(main.isMaximized(), maximized);
        // None of these texts may start the delayed minimizing that "min" brings about.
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
        TForm1& main = program.Main();
        main.SetTrayAvailableQuery([trayAvailable] { return trayAvailable; });
        program.Set(3, line3.toStdString());
        main.ApplyStartupSettings();
        main.show();
        QSignalSpy ended(&main, &TForm1::ProgramEnded);

        // close() returns false when the window refuses the close event, so a window that hides or
        // minimizes instead reports that it was not closed.
        QCOMPARE(main.close(), ends);

        QCOMPARE(main.CloseMinimizes(), !ends);
        QCOMPARE(ended.count(), ends ? 1 : 0);
        if (!ends) {
            // With a tray both expectations are false, as the window is hidden. Without one both
            // are true: it is minimized and still counts as visible.
            QCOMPARE(main.isVisible(), !trayAvailable);
            QCOMPARE(main.isMinimized(), !trayAvailable);
        }
    }
    void headerSettingsReachTheLists() {
        LoadedMainWindow program;
        TForm1& main = program.Main();
        // The widths all differ, as do the colours, so a value that landed in the wrong list or
        // column could not pass by chance.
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
        // No header line sets the number column: it keeps the default of every column.
        QCOMPARE(View(main, "ContactsView").columnWidth(3), 100);
        QCOMPARE(Colour(View(main, "ContactsView"), QPalette::Base), QColor(Qt::yellow));
        QCOMPARE(View(main, "CalendarView").columnWidth(9), 77);
        // The text "$00123456" holds blue, green and red from high byte to low, so 0x56 is the red
        // part and 0x12 the blue one.
        QCOMPARE(Colour(View(main, "CalendarView"), QPalette::Base), QColor(0x56, 0x34, 0x12));
        QCOMPARE(View(main, "LinkView").columnWidth(2), 222);
        QCOMPARE(View(main, "TodoView").columnWidth(4), 55);
        QCOMPARE(Colour(View(main, "TodoView"), QPalette::Base), QColor(0, 0, 0x80));
        QVERIFY(program.program.services.messages.Boxes().empty());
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
        TForm1& main = program.Main();
        QTableView& contacts = View(main, "ContactsView");
        QTableView& links = View(main, "LinkView");
        // Remembered so that the checks can tell a value left alone from one that was set. The
        // text colour matters in the width row and the link width in both rows.
        const QColor textBefore = Colour(contacts, QPalette::Text);
        const int linkWidthBefore = links.columnWidth(0);
        program.Set(4, "111");
        program.Set(6, "133");
        program.Set(7, "clRed");
        program.Set(34, "250");
        // Written last, yet its place in the header and not the order of the Set calls decides
        // which settings still get through.
        program.Set(std::size_t(line), value.toStdString());

        main.ApplyStartupSettings();

        QCOMPARE(program.program.services.messages.Texts(), QStringList({message}));
        QCOMPARE(program.program.services.messages.Boxes().front().kind,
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
        TForm1& main = program.Main();
        QTableView& contacts = View(main, "ContactsView");
        QVERIFY(contacts.showGrid());
        // The steps share one window, so each starts from the state the previous one left. "0"
        // turns the grid off and "1" turns it on; "2" and "-5" keep it, which is why "2" is tried
        // once with the grid off and once with it on.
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
        TForm1& main = program.Main();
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
        TForm1& main = program.Main();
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
        // The slot below passes the same colour as its fallback, so the two must be changed
        // together. Its odd values make it unlikely to match a real palette colour.
        const QColor fallback(1, 2, 3);
        const QPalette system = QGuiApplication::palette();
        // The bytes are reversed on the way: 0x00336699 has 0x33 for blue, 0x66 for green and 0x99
        // for red. Values with the top bit set carry a system colour's index in the low byte, such
        // as 0x19 for 25.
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
    void savedChangesReachTheUserFile() {
        LoadedMainWindow program;
        QVERIFY(program.Main().ChangeDatabase([](DatabaseText& text) -> Result<void> {
            text.SetLine(0, "4");
            return {};
        }));

        DatabaseText reread;
        // A second DatabaseText is loaded straight from the program's folder, past the main
        // window, so the "4" can only have come from the file.
        const LoadReport report = LoadDatabase(reread, ToCp1251(kUser), ToCp1251(kPassword),
                                               FileSystemPath(program.program.folder.Path()),
                                               ProgramFixture::kTestVerifierIterations);
        QCOMPARE(report.outcome, LoadOutcome::Loaded);
        QCOMPARE(reread.Line(0), std::string("4"));
    }
    void nothingIsSavedWithoutALoadedUser() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(kUser, kPassword));
        const QByteArray before = program.folder.Read(QStringLiteral("db/") + kUser + ".tdb");
        QCOMPARE(program.Main().LoadDatabase(kUser, QStringLiteral("wrong")),
                 TForm1::LoginResult::WrongPassword);
        // Drops whatever the failed login reported, so that the comparison below sees only what
        // ChangeDatabase says.
        program.services.messages.Clear();

        // The change itself does nothing and reports success, so the refusal must come from
        // ChangeDatabase, because the wrong password left no user loaded.
        QVERIFY(!program.Main().ChangeDatabase([](DatabaseText&) -> Result<void> { return {}; }));

        QCOMPARE(program.services.messages.Texts(), QStringList({"Ошибка!"}));
        QCOMPARE(program.folder.Read(QStringLiteral("db/") + kUser + ".tdb"), before);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing when linking.
PLENDRA_TEST_MAIN(MainWindowSettingsTest)
#include "main_window_settings_test.moc"
