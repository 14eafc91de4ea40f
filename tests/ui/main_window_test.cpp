/*
 * Drives the main window as a user would, by triggering menu items, toolbar buttons and tray items
 * found by their texts or object names, and checks the page, window or signal that results. The
 * window comes from a ProgramFixture without a login, except in the exit test, which needs a
 * loaded database to set a header line. The outside world is replaced: the test answers whether a
 * tray exists, sets the clock and reads from the shell service which files were opened. Effects
 * that come through a timer or the window system are awaited with a time limit.
 */
#include "app/about.h"
#include "converter/converter.h"
#include "main_window_program.h"
#include "overviews/today.h"
#include "records/newnote.h"
#include "search/complexsearch.h"
#include "support/test_environment.h"
#include "widgets/icons.h"

#include <QLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

// The main window's frame: pages, menus, toolbars, the tray and how the program ends.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // The wording differs between the places that name a page, so each has its own column. The
    // clock is "Часы и будильник" in the menu but "Часы" on the button, and the tasks page calls
    // itself "Задачи" although both commands say "Дела".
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
        TForm1& main = program.Main();

        MenuItem(main, {"Окно", menuItem})->trigger();
        QCOMPARE(ShownPage(main), page);
        QCOMPARE(StateName(main), stateName);

        // Leaves the page first, so that the button has to do the switching. From contacts it goes
        // to the clock, from any other page to contacts: in the notes row the menu shows TabNote,
        // this line moves to contacts and the button must come back.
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
        // The path is also the row's name, so a failure names the menu item. The slot splits it at
        // "/", which means that no menu text in these rows may contain a slash.
        const auto row = [](const char* path, const char* shortcut, bool enabled) {
            QTest::newRow(path) << QString::fromUtf8(path) << QString::fromUtf8(shortcut)
                                << enabled;
        };
        // Items whose windows belong to parts still to come are shown but disabled.
        row("Действия/Новое/Контакт", "Ctrl+Alt+C", true);
        row("Действия/Новое/Заметка", "Ctrl+Alt+W", true);
        row("Действия/Новое/Запись календаря", "Ctrl+Alt+N", true);
        row("Действия/Новое/Ссылка", "Ctrl+Alt+L", true);
        row("Действия/Новое/Дело", "Ctrl+Alt+D", true);
        row("Действия/Будильники/Установить", "", true);
        row("Действия/Будильники/Выкл. 1 будильник", "", true);
        row("Действия/Будильники/Выкл. 3 будильник", "", true);
        row("Действия/Будильники/Выкл. 5 будильник", "", true);
        row("Действия/На сегодня", "Ctrl+D", true);
        row("Действия/Свернуть", "", true);
        row("Действия/Выход", "Ctrl+Q", true);
        row("База данных/Комплексный поиск", "", true);
        row("Сервис/Контакты/Импорт из версий 1.0-2.0", "", true);
        row("Сервис/Контакты/Импорт из *.csv файла", "", true);
        row("Сервис/\"Все-в-одном\"", "", true);
        row("Сервис/Календарь/Показать события на ближайшие 31 день", "", true);
        row("Сервис/Контакты/Экспорт в *.csv файл", "", true);
        // The one row that expects a disabled item. The flag has to change together with the
        // item's state in the program.
        row("Сервис/Заметки/Экспорт в *.txt файлы", "", false);
        row("Сервис/Календарь/Редактировать список категорий", "", true);
        row("Сервис/Календарь/Редактировать список мест", "", true);
        row("Сервис/Календарь/Удалить прошедшие события (Автоудаление)", "", true);
        row("Настройки", "", true);
        row("Окно/Контакты", "", true);
        row("Окно/Часы и будильник", "", true);
        row("Помощь/Помощь...", "F1", true);
        row("Помощь/О программе", "", true);
    }
    void mainMenuItemsAndShortcuts() {
        QFETCH(QString, path);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        ProgramFixture program;

        QAction* item = MenuItem(program.Main(), path.split(QLatin1Char('/')));
        QVERIFY2(item != nullptr, qPrintable(path));
        // PortableText writes key names the same way whatever the language or platform, so the
        // table can say "Ctrl+Alt+C". An item without a shortcut gives an empty text, which
        // matches the rows with "".
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
        QCOMPARE(item->isEnabled(), enabled);
    }
    void menuBarHoldsTheMenusInOrder() {
        ProgramFixture program;
        QStringList titles;
        for (QAction* action : program.Main().menuBar()->actions()) {
            titles << WithoutMnemonic(action->text());
        }
        // Comparing whole lists checks the order and also catches an added or missing menu.
        QCOMPARE(titles,
                 QStringList({"Действия", "База данных", "Сервис", "Настройки", "Окно", "Помощь"}));
        // Only the beginning of the title is fixed here; whatever follows it is left open.
        QVERIFY(program.Main().windowTitle().startsWith(QStringLiteral("Tavimo Plendra 2.2DB")));
    }
    void newRecordCommandsOpenTheirEditor() {
        ProgramFixture program;
        TForm1& main = program.Main();
        main.show();
        main.activateWindow();
        // Qt matches a window's shortcuts only while that window is active, so a key sent earlier
        // could be lost and the editor would not open.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // Covers the whole way from a key press to an open editor, where the menu table only
        // compares the shortcut's text.
        QTest::keyClick(&main, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(program.Windows().NoteEditor().isVisible());
    }
    void pageNewButtonOffersTheOtherKinds() {
        ProgramFixture program;
        auto& button = Control<QToolButton>(program.Main(), QStringLiteral("ToolButton13"));
        // The button opens the page's own editor and drops down the other kinds.
        QCOMPARE(button.popupMode(), QToolButton::MenuButtonPopup);
        QStringList offered;
        QStringList usable;
        // The drop-down list hangs on the button's default action, not on the button itself.
        QMenu* kinds = button.defaultAction()->menu();
        for (QAction* kind : kinds->actions()) {
            offered << WithoutMnemonic(kind->text());
            if (kind->isEnabled()) {
                usable << WithoutMnemonic(kind->text());
            }
        }
        QCOMPARE(offered,
                 QStringList({"Контакт", "Заметка", "Запись календаря", "Ссылка", "Дело"}));
        // Kept apart from the list of offered kinds so that a kind which is present but disabled
        // fails here and not in the comparison above.
        QCOMPARE(usable, QStringList({"Контакт", "Заметка", "Запись календаря", "Ссылка", "Дело"}));

        // Index 1 is the note, by the order just checked.
        kinds->actions().at(1)->trigger();
        QVERIFY(program.Windows().NoteEditor().isVisible());
    }
    // "-" marks a command that is shown disabled because its window is still to come.
    void pageToolbarsAndListMenus_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("contacts") << "TabContact"
                                  << "ContactsView"
                                  << QStringList({"Новый", "Редактировать", "Удалить",
                                                  "Импорт контактов из версий 1.0 - 2.0",
                                                  "Экспорт контактов в *.csv файл",
                                                  "Расширенный поиск",
                                                  "Редактировать список групп"})
                                  << QStringList({"Перейти на веб-адрес контакта",
                                                  "Отправить письмо на e-mail контакта",
                                                  "Редактировать Ctrl+E", "Удалить Del"});
        QTest::newRow("notes") << "TabNote"
                               << "NoteShow"
                               << QStringList({"Новый", "Редактировать", "Удалить",
                                               "Экспорт заметок в *.txt файлы"})
                               << QStringList({"Удалить Del", "Редактировать Ctrl+E"});
        QTest::newRow("calendar") << "TabCalendar"
                                  << "CalendarView"
                                  << QStringList({"Новый", "Редактировать", "Удалить",
                                                  "Редактирование списка категорий",
                                                  "Редактирование списка мест", "Автоудаление"})
                                  << QStringList({"Удалить Del", "Редактировать Ctrl+E",
                                                  "Сигнал вкл.\\откл. Ctrl+S"});
        QTest::newRow("links") << "TabLinks"
                               << "LinkView"
                               << QStringList({"Новый", "Редактировать", "Удалить",
                                               "Экспорт ссылок в *.url файлы"})
                               << QStringList({"Удалить Del", "Редактировать Ctrl+E"});
        QTest::newRow("tasks") << "TabTodo"
                               << "TodoView" << QStringList({"Новый", "Редактировать", "Удалить"})
                               << QStringList({"Удалить Del", "Редактировать Ctrl+E",
                                               "Поменять значение Ctrl+S"});
    }
    void pageToolbarsAndListMenus() {
        QFETCH(QString, tab);
        QFETCH(QString, list);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, menu);
        ProgramFixture program;
        // Puts the enabled state into the text, so that a single list comparison covers wording,
        // order and usability. An enabled "Удалить" stays as it is; a disabled one becomes
        // "-Удалить" and no longer matches the plain entry.
        const auto marked = [](const QAction* action, const QString& text) {
            return (action->isEnabled() ? QString() : QStringLiteral("-")) + text;
        };

        QStringList shownButtons;
        // The search goes through all levels below the tab, because the toolbar lies inside the
        // page's scroll area and is not a direct child.
        for (QToolBar* toolbar : Control<QWidget>(program.Main(), tab).findChildren<QToolBar*>()) {
            for (QAction* action : toolbar->actions()) {
                // Leaves out separators, hidden actions and actions without a hint. The last
                // condition drops actions that place some other widget on the toolbar, since only
                // real buttons are listed in the table.
                if (action->isVisible() && !action->isSeparator() && !action->toolTip().isEmpty() &&
                    toolbar->widgetForAction(action)->inherits("QToolButton")) {
                    shownButtons << marked(action, action->toolTip());
                }
            }
        }
        QCOMPARE(shownButtons, buttons);

        // Only a direct child of the list counts as its context menu; a menu belonging to a widget
        // deeper inside the view must not be picked up instead.
        auto* listMenu =
            View(program.Main(), list).findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(listMenu != nullptr);
        QStringList shownMenu;
        for (QAction* action : listMenu->actions()) {
            if (!action->isSeparator()) {
                // The shortcut is joined to the text with a space, so "Удалить" with the Delete
                // key becomes "Удалить Del", as the table writes it. Items without a shortcut keep
                // their bare text.
                const QString shortcut = action->shortcut().toString(QKeySequence::PortableText);
                shownMenu << marked(action, shortcut.isEmpty()
                                                ? WithoutMnemonic(action->text())
                                                : WithoutMnemonic(action->text()) + ' ' + shortcut);
            }
        }
        QCOMPARE(shownMenu, menu);
    }
    void pagesAreLaidOutAlike() {
        ProgramFixture program;
        TForm1& main = program.Main();
        main.show();
        // The focus checks further down need an active window, as no widget has the keyboard focus
        // in an inactive one.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // What a page shows lies in the scroll area the page holds.
        const auto content = [](QWidget& tab) {
            return Control<QScrollArea>(tab, QStringLiteral("ScrollingContent")).widget();
        };
        // The clock page supplies the margins that the other pages are measured against, which is
        // why it is missing from the table below.
        const QMargins margins = content(Control<QWidget>(main, QStringLiteral("TabClock")))
                                     ->layout()
                                     ->contentsMargins();
        // Without this check, pages that all had zero margins would agree with each other and
        // pass.
        QVERIFY(!margins.isNull());
        const std::pair<int, const char*> pages[] = {{TForm1::kContactsPage, "ContactsView"},
                                                     {TForm1::kNotesPage, "NoteShow"},
                                                     {TForm1::kCalendarPage, "CalendarView"},
                                                     {TForm1::kLinksPage, "LinkView"},
                                                     {TForm1::kTasksPage, "TodoView"}};
        for (const auto& [page, listName] : pages) {
            main.ShowPage(page);
            // Taken after ShowPage, so the current widget of MainField is the page just switched
            // to.
            QWidget* tab = content(
                *Control<QStackedWidget>(main, QStringLiteral("MainField")).currentWidget());
            QVERIFY2(tab->layout()->contentsMargins() == margins, listName);
            // The toolbar has to be the first item of the page's layout. Any other widget there
            // makes the cast give null, and the next line reports the page by its list name.
            auto* toolbar = qobject_cast<QToolBar*>(tab->layout()->itemAt(0)->widget());
            QVERIFY2(toolbar != nullptr, listName);
            QCOMPARE(toolbar->iconSize(), QSize(24, 24));

            // The keyboard starts on the list; Shift+Tab reaches the page's toolbar.
            QWidget& list = Control<QWidget>(main, QString::fromLatin1(listName));
            QVERIFY2(list.hasFocus(), listName);
            // Walks backwards as Shift+Tab would, passing over widgets that take no focus or are
            // disabled. The focus chain is a ring, so the loop ends as soon as it meets an enabled
            // widget that can take the focus.
            QWidget* before = list.previousInFocusChain();
            while (before->focusPolicy() == Qt::NoFocus || !before->isEnabled()) {
                before = before->previousInFocusChain();
            }
            if (page != TForm1::kCalendarPage) {  // there the month calendar comes between
                // Accepts a button lying directly on the toolbar, or a widget whose container lies
                // directly on the page's content.
                QVERIFY2(before->parentWidget() == toolbar ||
                             before->parentWidget()->parentWidget() == tab,
                         listName);
            }
        }
    }
    void disabledButtonsLookFaint() {
        // The search picture is dark; the style's greying alone left it looking usable.
        const QIcon icon = ProgramIcon(QStringLiteral("search"));
        // Adds up the alpha of every pixel as a measure of how strongly a picture shows. A fully
        // opaque image of 24 by 24 pixels gives 576 * 255 = 146880, and a blank one gives 0. Both
        // pictures are requested in the same size, so their sums can be compared.
        const auto opacity = [](const QPixmap& pixmap) {
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    sum += qAlpha(image.pixel(x, y));
                }
            }
            return sum;
        };
        const qint64 normal = opacity(icon.pixmap(24, QIcon::Normal));
        const qint64 disabled = opacity(icon.pixmap(24, QIcon::Disabled));
        // Tells a picture that did not draw at all from one that is merely not faint enough; the
        // next check would fail for both.
        QVERIFY(normal > 0);
        // The disabled picture must keep less than half of the opacity: with a normal sum of
        // 10000, anything from 5000 up fails.
        QVERIFY(disabled * 2 < normal);
    }
    void exitCommandsEndTheProgramWhateverLine3() {
        LoadedMainWindow program;
        TForm1& main = program.Main();
        program.Set(3, "1");
        main.ApplyStartupSettings();
        QVERIFY(main.CloseMinimizes());
        QSignalSpy ended(&main, &TForm1::ProgramEnded);

        MenuItem(main, {"Действия", "Выход"})->trigger();
        // The signal does not destroy the window, which belongs to the fixture, so the tray's
        // command can be tried on the same window and brings the count to 2.
        QCOMPARE(ended.count(), 1);
        TrayItem(main, QStringLiteral("TrayQuit"))->trigger();
        QCOMPARE(ended.count(), 2);
        QCOMPARE(WithoutMnemonic(TrayItem(main, QStringLiteral("TrayQuit"))->text()),
                 QStringLiteral("Выключить"));
    }
    void trayMinimizeAndRestore() {
        ProgramFixture program;
        TForm1& main = program.Main();
        // Answers that a tray exists, so the test takes the same path on a desktop without one.
        main.SetTrayAvailableQuery([] { return true; });
        main.show();
        QStringList trayItems;
        for (QAction* item : Control<QMenu>(main, QStringLiteral("TrayMenu")).actions()) {
            // The alarm items are there but hidden.
            if (!item->isSeparator() && item->isVisible()) {
                trayItems << WithoutMnemonic(item->text());
            }
        }
        QCOMPARE(trayItems, QStringList({"На сегодня", "Восстановить", "Свернуть", "Выключить"}));
        QVERIFY(Control<QSystemTrayIcon>(main, QStringLiteral("TrayIcon1")).toolTip().isEmpty());

        // The title bar's minimize button goes to the tray as well.
        main.setWindowState(Qt::WindowMinimized);
        // The window learns of the changed state through an event, so the hiding is awaited here,
        // while the tray commands further down take effect before trigger returns.
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 1000);

        // The double click is imitated by emitting the icon's own signal, because the test cannot
        // reach the icon drawn by the desktop.
        emit Control<QSystemTrayIcon>(main, QStringLiteral("TrayIcon1"))
            .activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(main.isVisible());
        // The window must come back ready for use; one that was shown but still minimized would
        // also pass the visibility check.
        QVERIFY(!main.isMinimized());

        TrayItem(main, QStringLiteral("TrayMinimize"))->trigger();
        QVERIFY(!main.isVisible());
        TrayItem(main, QStringLiteral("TrayRestore"))->trigger();
        QVERIFY(main.isVisible());
        TrayItem(main, QStringLiteral("TrayToday"))->trigger();
        QVERIFY(program.Windows().Today().isVisible());
    }
    // A tray that starts after the program gets the icon then; before, the window never goes
    // where no icon leads back to it.
    void trayIconAppearsWhenTheTrayDoes() {
        ProgramFixture program;
        TForm1& main = program.Main();
        auto& icon = Control<QSystemTrayIcon>(main, QStringLiteral("TrayIcon1"));
        bool available = false;
        // Captures the flag by reference, so setting it to true later changes the answer without
        // installing a new query.
        main.SetTrayAvailableQuery([&available] { return available; });
        // Hidden by hand to set up a program that started before the tray did.
        icon.hide();
        main.show();

        // With no tray, the command falls back to ordinary minimizing. Hiding the window would
        // leave the user without a way to bring it back.
        TrayItem(main, QStringLiteral("TrayMinimize"))->trigger();
        QVERIFY(main.isVisible());
        QVERIFY(main.isMinimized());
        QVERIFY(!icon.isVisible());
        main.showNormal();

        available = true;
        // Nothing is triggered between the change of the flag and this line, so the window has to
        // notice the tray by itself within 3 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(icon.isVisible(), 3000);
        // Hidden once more to check that minimizing to the tray shows the icon itself and does not
        // count on its being there.
        icon.hide();
        TrayItem(main, QStringLiteral("TrayMinimize"))->trigger();
        QVERIFY(!main.isVisible());
        QVERIFY(icon.isVisible());
    }
    // The maximized state has to survive both ways into the tray and both ways back. The window
    // system may apply a state late, so it is awaited after each restore and also before the first
    // step.
    void restoringFromTheTrayKeepsTheWindowMaximized() {
        ProgramFixture program;
        TForm1& main = program.Main();
        main.SetTrayAvailableQuery([] { return true; });
        main.showMaximized();
        QTRY_VERIFY(main.isMaximized());

        TrayItem(main, QStringLiteral("TrayMinimize"))->trigger();
        QVERIFY(!main.isVisible());
        TrayItem(main, QStringLiteral("TrayRestore"))->trigger();
        QVERIFY(main.isVisible());
        QTRY_VERIFY(main.isMaximized());

        // The title bar's minimize button, then a double click on the icon.
        main.setWindowState(main.windowState() | Qt::WindowMinimized);
        // The minimized flag was added to the current state, as a real title bar does; setting it
        // alone would have cleared the maximized flag and with it the thing being tested.
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 1000);
        emit Control<QSystemTrayIcon>(main, QStringLiteral("TrayIcon1"))
            .activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(main.isVisible());
        QTRY_VERIFY(main.isMaximized());
        // Qt can hold the maximized and minimized flags at once, so being maximized does not by
        // itself mean that the window is open on the screen.
        QVERIFY(!main.isMinimized());

        // A window restored to normal size comes back normal.
        main.showNormal();
        // Goes through the tray again after the return to normal size, so a maximized state
        // remembered from the earlier rounds would show up here.
        TrayItem(main, QStringLiteral("TrayMinimize"))->trigger();
        TrayItem(main, QStringLiteral("TrayRestore"))->trigger();
        QVERIFY(!main.isMaximized());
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
        // Shows that an unknown name gives a null pixmap, without which the loop above could not
        // detect a missing picture.
        QVERIFY(ProgramIcon(QStringLiteral("no-such-picture")).pixmap(24).isNull());
    }
    void tickShowsTheClockTime() {
        ProgramFixture program;
        // Hour, minute and second are all below ten, so the expected "9:5:7" also fixes that the
        // label shows no leading zeros.
        program.services.clock.Set(QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7)));
        auto& time = Control<QLabel>(program.Main(), QStringLiteral("CHo"));
        QVERIFY(Control<QTimer>(program.Main(), QStringLiteral("Timer1")).isActive());
        // The label changes when the running timer next ticks, so the comparison is repeated for
        // up to 2 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(time.text(), QStringLiteral("9:5:7"), 2000);
    }
    void helpAboutAndConverterOpen() {
        ProgramFixture program;
        TForm1& main = program.Main();

        MenuItem(main, {"Помощь", "Помощь..."})->trigger();
        // Help is looked up in the program's own folder, in help/index.html. It must arrive as an
        // opened file, and the shell's other list, checked next, has to stay empty.
        QCOMPARE(program.services.shell.openedFiles,
                 QStringList({QDir(program.folder.Path()).filePath("help/index.html")}));
        QVERIFY(program.services.shell.opened.isEmpty());

        MenuItem(main, {"Помощь", "О программе"})->trigger();
        QVERIFY(program.Windows().About().isVisible());

        // The Today window and the complex search leave the main window usable.
        MainToolButton(main, QStringLiteral("На сегодня"))->trigger();
        QVERIFY(program.Windows().Today().isVisible());
        // Hidden so that the menu command has to open the window again; otherwise the check below
        // would see the one left by the toolbar button.
        program.Windows().Today().hide();
        MenuItem(main, {"Действия", "На сегодня"})->trigger();
        QVERIFY(program.Windows().Today().isVisible());
        MenuItem(main, {"База данных", "Комплексный поиск"})->trigger();
        QVERIFY(program.Windows().ComplexSearch().isVisible());
        // Checked while the Today window and the search are both open: a modal window that
        // disabled the main one would fail here.
        QVERIFY(main.isEnabled());

        MainToolButton(main, QStringLiteral("Ковертер"))->trigger();
        QVERIFY(program.Windows().Converter().isVisible());
        // The settings button is only checked for being enabled and is not triggered.
        QVERIFY(MainToolButton(main, QStringLiteral("Настройки"))->isEnabled());
    }
};

PLENDRA_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
