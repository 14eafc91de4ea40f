#include "app/settings.h"
#include "alarms/clock_page.h"
#include "app/main_form.h"
#include "storage/header_block.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

// The tests depend on each one starting from the same fresh database. For example, one test saves
// a.wav as the alarm sound, and a later one expects the alarm field to show the standard melody
// again. Literal values such as the link width 175 and the contact width 130 come from that
// starting database.
class SettingsTest : public LoggedInTest {
    Q_OBJECT

    TForm2& Window() { return Program().Windows().Settings(); }

    // Opens the window by the main menu's "Настройки".
    TForm2& Open() {
        // Menu texts can carry a mnemonic mark, so it is stripped before the comparison.
        for (QAction* action : Main().menuBar()->actions()) {
            if (WithoutMnemonic(action->text()) == QStringLiteral("Настройки")) {
                action->trigger();
            }
        }
        // Aborts the whole run rather than failing one check, because every later step would act
        // on a hidden window. A test that expects the window to stay closed therefore cannot use
        // this helper.
        if (!Window().isVisible()) {
            qFatal("the settings window did not open");
        }
        return Window();
    }

    template <typename T>
    T& In(const QString& name) {
        return Control<T>(Window(), name);
    }
    void Press(const QString& button) {
        QTest::mouseClick(&In<QPushButton>(button), Qt::LeftButton);
    }
    // Clicks 4 pixels from the left edge at half height, where the indicator of a check box or
    // radio button sits. A click in the centre, as Press does, could land on empty space beside a
    // short label and toggle nothing.
    void Click(const QString& control) {
        QAbstractButton& button = In<QAbstractButton>(control);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, button.height() / 2));
    }
    // Replaces the text by key events rather than setText, so the field's input filter takes part.
    // An empty text leaves the field empty.
    void Retype(const QString& field, const QString& text) {
        QLineEdit& edit = In<QLineEdit>(field);
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        Type(edit, text);
    }
    std::string Line(std::size_t line) { return Main().Database().Line(line); }
    // Changes the open database, not the controls. Call it before Open, since the controls take
    // their values from the header when the window is shown.
    void Set(std::size_t line, const QString& value) {
        Program().EditDatabase([&](DatabaseText& text) { text.SetLine(line, ToCp1251(value)); });
    }
    // The header is the first 63 lines, so the text given must have at least that many.
    Lines Header(const Lines& text) { return Lines(text.begin(), text.begin() + 63); }
    QTableView& View(const QString& name) { return Control<QTableView>(Main(), name); }
    QTimer& Timer1() { return Main().TickTimer(); }

  private slots:
    void opensFromMenuAndToolbarOnTheGeneralPage() {
        Open();
        QCOMPARE(Window().windowTitle(), QStringLiteral("Настройки"));
        QVERIFY(Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!Window().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!Window().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // The main window is disabled while the settings are open, so each way of closing must
        // enable it again; otherwise the program would stay locked.
        QVERIFY(!Main().isEnabled());
        auto& pages = In<QTabWidget>(QStringLiteral("PageControl1"));
        QStringList titles;
        for (int page = 0; page < pages.count(); ++page) {
            titles << pages.tabText(page);
        }
        QCOMPARE(titles, QStringList({"Общие", "Контакты", "Заметки", "Календарь", "Ссылки", "Дела",
                                      "Сигналы"}));
        QCOMPARE(pages.currentIndex(), 0);
        // Leaves the last page current before closing, so that the check for page 0 after
        // reopening proves that showing resets the page.
        pages.setCurrentIndex(6);
        Window().close();
        QVERIFY(!Window().isVisible());
        QVERIFY(Main().isEnabled());

        QAction* button = nullptr;
        // The toolbar action is found by its tooltip; the pointer stays null if none matches,
        // which the check below catches before it is used.
        for (QAction* action : Control<QToolBar>(Main(), QStringLiteral("ToolBar1")).actions()) {
            if (action->toolTip() == QStringLiteral("Настройки")) {
                button = action;
            }
        }
        QVERIFY(button != nullptr);
        button->trigger();
        QVERIFY(Window().isVisible());
        QCOMPARE(pages.currentIndex(), 0);
        QVERIFY(Messages().Boxes().empty());
    }

    void showingCopiesTheHeaderIntoTheControls() {
        Set(header::kStartPage, "3");
        Set(header::kTodayForm, "1");
        Set(header::kWindowState, "max");
        Set(header::kCloseToTray, "0");
        // The contact widths lie on consecutive lines, one per column, so an offset of 1 is the
        // second column, edited by NameW.
        Set(header::kContactsWidths + 1, "123");
        Set(header::kTasksStoredWidth, "77");
        // Only the signal sound is set. It must appear in CalRingPath, while RingPath, which
        // belongs to the alarm sound, still shows the standard melody.
        Set(header::kSignalSound, "/музыка/звонок.wav");
        Open();
        QVERIFY(In<QRadioButton>("RBLinks").isChecked());
        QVERIFY(!In<QRadioButton>("RBCont").isChecked());
        QVERIFY(In<QRadioButton>("Windmax").isChecked());
        QVERIFY(In<QRadioButton>("TodayAppearanceInOne").isChecked());
        QVERIFY(!In<QCheckBox>("CloseB").isChecked());
        QVERIFY(In<QCheckBox>("ContGrid").isChecked());
        QCOMPARE(In<QLineEdit>("NameW").text(), QStringLiteral("123"));
        QCOMPARE(In<QLineEdit>("TodoNW").text(), QStringLiteral("77"));
        QCOMPARE(In<QLineEdit>("RingPath").text(), QStringLiteral("Стандартная мелодия"));
        QCOMPARE(In<QLineEdit>("CalRingPath").text(), QStringLiteral("/музыка/звонок.wav"));
        QVERIFY(In<QLineEdit>("RingPath").isReadOnly());
        // Hidden, yet loaded and stored.
        QVERIFY(!In<QGroupBox>("TodayAppearance").isVisibleTo(&Window()));
        QVERIFY(!In<QLineEdit>("TodoNW").isVisibleTo(&Window()));
        QVERIFY(!In<QGroupBox>("Greeting").isVisibleTo(&Window()));
    }

    // A change left without "OK" or "Применить" is dropped by the next showing.
    void cancelAfterChangesLeavesTheHeaderAndTheMainWindow() {
        // A copy, so the comparison after the cancel is against the old lines and not against the
        // database itself.
        const Lines before = Main().Database().Lines().Copy();
        const Lines saved = SavedDatabase();
        const int width = View("LinkView").columnWidth(0);
        const QColor background = View("LinkView").palette().color(QPalette::Base);
        Open();
        Click("RBTodo");
        Click("LinkGrid");
        Retype("LinkNameW", "321");
        Program().services.dialogs.colours.push_back(QColor(1, 2, 3));
        Press("CDLinksButton");
        // The tick is stopped by hand so that finding it active afterwards shows that cancelling
        // starts it.
        Timer1().stop();
        Press("CancelButton");

        QVERIFY(!Window().isVisible());
        QVERIFY(Main().isEnabled());
        QVERIFY(Timer1().isActive());
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(SavedDatabase(), saved);
        QCOMPARE(View("LinkView").columnWidth(0), width);
        QCOMPARE(View("LinkView").palette().color(QPalette::Base), background);

        // Showing again reloads the controls from the unchanged header, so the start page and the
        // width 175 return in place of the dropped choices.
        Open();
        QVERIFY(In<QRadioButton>("RBCont").isChecked());
        QCOMPARE(In<QLineEdit>("LinkNameW").text(), QStringLiteral("175"));
    }

    void okStoresSavesAndAppliesEveryKindOfControl() {
        Open();
        Click("RBTodo");
        Click("Windmin");
        Click("NCB3");
        Click("Notnosort");
        Click("LinkGrid");
        Click("ShowLostToDo");
        Click("CloseB");
        Retype("LinkNameW", "250");
        Retype("TodoNW", "61");
        // A colour without a name, and one that has a name.
        Program().services.dialogs.colours = {QColor(0x12, 0x34, 0x56), QColor(255, 0, 0),
                                              QColor(0, 0, 128)};
        Press("CDLinksButton");
        Press("CDLinksTButton");
        Press("CDal3Button");
        QCOMPARE(In<QLabel>("CDLinksSample").palette().color(QPalette::Window),
                 QColor(0x12, 0x34, 0x56));
        QCOMPARE(In<QLabel>("CDLinksSample").palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
        Press("OKButton");

        QVERIFY(!Window().isVisible());
        QVERIFY(Main().isEnabled());
        QVERIFY(Messages().Boxes().empty());
        const Lines saved = SavedDatabase();
        // The file and the memory must agree on the whole header, which also covers lines not
        // checked one by one below.
        QCOMPARE(Header(saved), Header(Main().Database().Lines().Copy()));
        // Start pages count from 0 in the order of the buttons: RBLinks is 3, as the showing test
        // sets it, and RBTodo is 4.
        QCOMPARE(saved[header::kStartPage], "4");
        QCOMPARE(saved[header::kWindowState], "min");
        QCOMPARE(saved[header::kContactBirthday], "3");
        QCOMPARE(saved[header::kSortNotes], "0");
        QCOMPARE(saved[header::kLinksGrid], "0");
        QCOMPARE(saved[header::kReportOverdueTasks], "1");
        QCOMPARE(saved[header::kLinksWidths], "250");
        QCOMPARE(saved[header::kTasksStoredWidth], "61");
        // A colour without a name is stored in hexadecimal with blue first: red 12, green 34, blue
        // 56 becomes $00563412. Writing the bytes in red-first order would swap red and blue when
        // the line is read back.
        QCOMPARE(saved[header::kLinksBackground], "$00563412");
        QCOMPARE(saved[header::kLinksText], "clRed");
        QCOMPARE(saved[header::AlarmBackground(3)], "clNavy");
        QCOMPARE(saved[header::kCloseToTray], "0");
        QVERIFY(!Main().CloseMinimizes());
        for (QLineEdit* field :
             {Main().ClockPage().Alarm(3).hour, Main().ClockPage().Alarm(3).comment}) {
            QCOMPARE(field->palette().color(QPalette::Base), QColor(0, 0, 128));
        }
        // The looks reach the main window.
        QTableView& links = View("LinkView");
        QCOMPARE(links.columnWidth(0), 250);
        QVERIFY(!links.showGrid());
        QCOMPARE(links.palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
        QCOMPARE(links.palette().color(QPalette::Text), QColor(255, 0, 0));
        // The colour dialog opens with the colour held.
        Open();
        // Drops the records of the three earlier colour dialogs, so that the list holds just the
        // one opened next.
        Program().services.dialogs.colourDialogs.clear();
        Press("CDLinksButton");
        QCOMPARE(Program().services.dialogs.colourDialogs,
                 std::vector<QColor>({QColor(0x12, 0x34, 0x56)}));
    }

    // Apply stores and applies as OK does but leaves the window open and the main window disabled.
    // The second press, with nothing changed between, must give an identical file.
    void applyTwiceWritesTheSameHeaderAndKeepsTheWindow() {
        Open();
        Click("CalAutodel");
        Retype("CDate", "90");
        Press("ApplyButton");
        QVERIFY(Window().isVisible());
        QVERIFY(!Main().isEnabled());
        const Lines first = SavedDatabase();
        QCOMPARE(first[header::kAutoDeletePastEntries], "1");
        QCOMPARE(first[header::kCalendarWidths], "90");
        QCOMPARE(View("CalendarView").columnWidth(0), 90);
        Press("ApplyButton");
        QCOMPARE(SavedDatabase(), first);
        QVERIFY(Messages().Boxes().empty());
    }

    // Both sounds get a path but only the signal sound is cleared, so the test also shows that the
    // alarm sound keeps its own line. The field shows a readable name for the standard melody,
    // while the file holds 0.
    void standardSoundIsStoredAsZero() {
        Set(header::kAlarmSound, "/музыка/a.wav");
        Set(header::kSignalSound, "/музыка/b.wav");
        Open();
        Press("CalRingPathClear");
        QCOMPARE(In<QLineEdit>("CalRingPath").text(), QStringLiteral("Стандартная мелодия"));
        Press("OKButton");
        const Lines saved = SavedDatabase();
        QCOMPARE(saved[header::kSignalSound], "0");
        QCOMPARE(saved[header::kAlarmSound], ToCp1251(QStringLiteral("/музыка/a.wav")));
    }

    // Start page 9 matches none of the six buttons, so none is checked, and OK must then keep 9
    // rather than write a default. Likewise an emptied width field keeps the stored 130 instead of
    // storing a blank line.
    void valuesWithoutAControlAndEmptiedWidthsKeepTheirLines() {
        Set(header::kStartPage, "9");
        Open();
        for (const char* button :
             {"RBCont", "RBNote", "RBCalend", "RBLinks", "RBTodo", "RBClock"}) {
            QVERIFY2(!In<QRadioButton>(button).isChecked(), button);
        }
        Retype("SNameW", "");
        Press("OKButton");
        const Lines saved = SavedDatabase();
        QCOMPARE(saved[header::kStartPage], "9");
        QCOMPARE(saved[header::kContactsWidths], "130");
    }

    // Unwanted characters are dropped one by one while the digits around them stay: 1a2-b3. leaves
    // 123. Backspace must still get through the filter, which gives 12.
    void onlyDigitsCanBeTypedIntoANumberField() {
        Open();
        Retype("SNameW", "1a2-b3.");
        QCOMPARE(In<QLineEdit>("SNameW").text(), QStringLiteral("123"));
        QTest::keyClick(&In<QLineEdit>("SNameW"), Qt::Key_Backspace);
        QCOMPARE(In<QLineEdit>("SNameW").text(), QStringLiteral("12"));
    }

    void browseStopsTheTickAndTakesTheChosenFile() {
        Open();
        ScriptedDialogs& dialogs = Program().services.dialogs;
        // The first answer is a cancelled dialog, the next two are chosen files, one for each of
        // the three Browse presses below.
        dialogs.files = {std::nullopt, QStringLiteral("/музыка/звонок.wav"),
                         QStringLiteral("/музыка/новый.wav")};
        QList<bool> tickWhileOpen;
        // Runs while a file dialog is open, the one moment at which the stopped tick can be seen;
        // after each press it is active again.
        dialogs.whileFileDialogOpen = [&] { tickWhileOpen << Timer1().isActive(); };
        // Cancelled: the field stays and the tick goes on.
        Press("RingPathBrowse");
        QCOMPARE(In<QLineEdit>("RingPath").text(), QStringLiteral("Стандартная мелодия"));
        QVERIFY(Timer1().isActive());
        Press("RingPathBrowse");
        QCOMPARE(In<QLineEdit>("RingPath").text(), QStringLiteral("/музыка/звонок.wav"));
        QVERIFY(Timer1().isActive());
        Press("CalRingPathBrowse");
        QCOMPARE(In<QLineEdit>("CalRingPath").text(), QStringLiteral("/музыка/новый.wav"));

        // The alarm sound must exist; the calendar's may be any name.
        QCOMPARE(dialogs.fileDialogs.size(), std::size_t(3));
        QCOMPARE(tickWhileOpen, QList<bool>({false, false, false}));
        QCOMPARE(dialogs.fileDialogs[0].filter, QStringLiteral("Wav (*.wav)"));
        QVERIFY(!dialogs.fileDialogs[1].anyName);
        QVERIFY(dialogs.fileDialogs[2].anyName);
        QCOMPARE(dialogs.fileDialogs[2].filter, QStringLiteral("Wav (*.wav)"));
        Press("OKButton");
        QCOMPARE(SavedDatabase()[header::kAlarmSound],
                 ToCp1251(QStringLiteral("/музыка/звонок.wav")));
    }

    void testPlaysTheSoundUntilStoppedOrHidden() {
        Set(header::kSignalSound, "/music/bell.wav");
        Open();
        FakeSoundPlayer& sound = Program().services.sound;
        Press("RingPathTest");
        // With the standard melody set, the test button plays alarm.wav from the program's folder;
        // a stored path, as for the calendar below, is played as it stands.
        QCOMPARE(sound.playing, QDir(Program().folder.Path()).filePath("alarm.wav"));
        Press("RingPathStop");
        QVERIFY(!sound.playing);
        Press("CalRingPathTest");
        QCOMPARE(sound.playing, QStringLiteral("/music/bell.wav"));
        // Nothing has pressed the calendar's stop button, so the silence that follows comes from
        // the window being closed.
        Press("CancelButton");
        QVERIFY(!sound.playing);
    }

    // The press changes nothing: not the header, not the file, not the main window's looks.
    void aWidthThatIsNoNumberChangesNothing() {
        const Lines before = Main().Database().Lines().Copy();
        const Lines saved = SavedDatabase();
        const int width = View("CalendarView").columnWidth(9);
        Open();
        // A valid change made beside the bad one. The grid must still be shown at the end, which
        // proves that the values are checked before any of them is applied.
        Click("ContGrid");
        // All digits, so it passes the key filter, but it is too large for an integer and is
        // refused only when OK converts it.
        Retype("CStS", "99999999999999999999");
        Press("OKButton");
        QCOMPARE(Messages().Texts(),
                 QStringList({"\"99999999999999999999\" не является целым числом."}));
        QVERIFY(Window().isVisible());
        QCOMPARE(In<QLineEdit>("CStS").text(), QStringLiteral("99999999999999999999"));
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(SavedDatabase(), saved);
        QVERIFY(View("ContactsView").showGrid());
        QCOMPARE(View("CalendarView").columnWidth(9), width);
    }

    void aFailedSaveChangesNothing() {
        const Lines before = Main().Database().Lines().Copy();
        Open();
        Retype("FNameW", "333");
        // A folder where the user's file was: the file cannot be replaced.
        const QString file = Program().folder.File(QStringLiteral("db/") + User() + ".tdb");
        // The file has to go first, as a folder cannot be created at a path that a file occupies.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file + "/inside"));
        Press("ApplyButton");
        QCOMPARE(Messages().Texts(),
                 QStringList{QStringLiteral("Ошибка!\nНе удалось записать файл %1. На месте "
                                            "файла находится папка.")
                                 .arg(file)});
        QVERIFY(Window().isVisible());
        // The database in memory keeps its old lines too, so it never holds settings that the file
        // lacks.
        QCOMPARE(Main().Database().Lines(), before);
        QVERIFY(View("ContactsView").columnWidth(2) != 333);
    }

    // The character 鐘 does not exist in CP1251, the encoding of the stored lines. Browsing accepts
    // the path, and OK then refuses it, naming just that character and leaving the header as it
    // was.
    void aSoundPathTheFileCannotHoldIsRefused() {
        const Lines before = Main().Database().Lines().Copy();
        Open();
        Program().services.dialogs.files = {QStringLiteral("/music/鐘.wav")};
        Press("CalRingPathBrowse");
        Press("OKButton");
        QCOMPARE(Messages().Texts(),
                 QStringList({"Текст содержит символы, которые нельзя сохранить: 鐘."}));
        QVERIFY(Window().isVisible());
        QCOMPARE(Main().Database().Lines(), before);
    }

    void aHeaderLineThatCannotBeReadKeepsTheWindowClosed_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The constants are cast to int because test data must match the column's declared type
        // exactly; the test casts back to an index.
        QTest::newRow("colour") << int(header::kNoteBackground) << "clBeige"
                                << "\"clBeige\" не является цветом.";
        QTest::newRow("check box") << int(header::kAutoDeletePastEntries) << "да"
                                   << "\"да\" не является целым числом.";
    }
    void aHeaderLineThatCannotBeReadKeepsTheWindowClosed() {
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Set(std::size_t(line), value);
        // Triggers the menu directly, since Open would abort the run when the window stays hidden.
        for (QAction* action : Main().menuBar()->actions()) {
            if (WithoutMnemonic(action->text()) == QStringLiteral("Настройки")) {
                action->trigger();
            }
        }
        QCOMPARE(Messages().Texts(), QStringList({message}));
        // Keeps the event loop running until the window is hidden, so a close that happens only
        // after the trigger returns is also accepted.
        QTRY_VERIFY(!Window().isVisible());
        QVERIFY(Main().isEnabled());
    }
};

PLENDRA_TEST_MAIN(SettingsTest)
#include "settings_test.moc"
