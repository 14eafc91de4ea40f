// Shows every window of the program on a demo account and saves a picture of each into the
// folder given as the only argument. scripts/screenshots runs it under a virtual X display.

#include "alarms/alarms_form.h"
#include "alarms/alarms_form2.h"
#include "alarms/fast_tray_alarm.h"
#include "app/about.h"
#include "app/enter.h"
#include "app/fast_tray_note.h"
#include "app/main_form.h"
#include "app/renewal_info.h"
#include "app/sendmail.h"
#include "app/settings.h"
#include "calendar/editcateg.h"
#include "calendar/editplaces.h"
#include "calendar/newcalend.h"
#include "contacts/editgroups.h"
#include "contacts/ext_search.h"
#include "contacts/newcontact.h"
#include "converter/converter.h"
#include "import/contact_csv_importer.h"
#include "import/contact_importer.h"
#include "overviews/today.h"
#include "overviews/today2.h"
#include "overviews/view31.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "search/complexsearch.h"
#include "storage/reg_form.h"
#include "support/program_fixture.h"
#include "widgets/cp1251.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace plendra;
using namespace plendra::test;

namespace {

// Set once in main before the first picture is taken; both saving functions build their paths from
// it.
QString outputFolder;
// Failures are counted instead of ending the run, so one unsaved picture does not cost the rest of
// the tour. The count decides the exit status.
int failures = 0;

// Lets the window lay itself out and paint, then saves it as name.png.
void Snap(QWidget& window, const QString& name) {
    window.raise();
    window.activateWindow();
    // Ten rounds of about 20 ms give the window some 200 ms. A single pass would miss work that is
    // queued only later, such as delayed layouts, timers and the repaints they cause.
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
    // grab renders the widget itself, without its frame and without other windows lying over it.
    // Open menus are windows of their own, which is why they need SnapScreen.
    const QPixmap picture = window.grab();
    const QString path = QDir(outputFolder).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s %dx%d\n", qPrintable(name), picture.width(), picture.height());
}

// Saves the part of the screen around window, with the menus open over it, as name.png.
void SnapScreen(QWidget& window, const QRect& area, const QString& name) {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
    QScreen* screen = window.screen();
    // Window 0 means the whole screen, so whatever lies on top is captured, menus included. The
    // callers pass global coordinates, which equal the screen's own when its corner is at 0,0.
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = QDir(outputFolder).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s %dx%d\n", qPrintable(name), picture.width(), picture.height());
}

// Opens the main menu's title menu, and in it the submenu submenu when given, and saves the
// screen around them.
void SnapMenu(TForm1& main, int title, int submenu, const QString& name) {
    // Both title and submenu are positions counted from 0 in the action lists, where separators
    // count too. A negative submenu means that only the title menu is shown.
    QMenuBar* bar = main.menuBar();
    QAction* titleAction = bar->actions().at(title);
    QMenu* menu = titleAction->menu();
    const QRect titleArea = bar->actionGeometry(titleAction);
    // popup returns at once, while exec would wait here until the menu is closed and no picture
    // could be taken.
    menu->popup(bar->mapToGlobal(titleArea.bottomLeft()));
    QRect area = menu->geometry();
    if (submenu >= 0) {
        QAction* item = menu->actions().at(submenu);
        menu->setActiveAction(item);
        QApplication::processEvents();
        // Making the item active lets the menu open its submenu by itself, which happens after a
        // short delay of the style. If it is still closed after the wait, it is opened by hand at
        // the item's top right corner.
        QTest::qWait(400);
        QMenu* inner = item->menu();
        if (!inner->isVisible()) {
            inner->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
        }
        QApplication::processEvents();
        // A menu is a top-level window, so both rectangles are in global coordinates and can be
        // joined into one area.
        area = area.united(inner->geometry());
    }
    SnapScreen(main, area.adjusted(-2, -2, 2, 2), name);
    menu->hide();
    QApplication::processEvents();
}

// Events are processed after hiding so that the window is really gone from the screen before the
// next one opens.
void SnapAndHide(QWidget& window, const QString& name) {
    Snap(window, name);
    window.hide();
    QApplication::processEvents();
}

// A window of the tour: how it is opened, and the name of its picture.
struct TourStop {
    QWidget* window;
    const char* name;
    std::function<void()> open;
};

QStringList Contact(const QString& surname, const QString& name, const QString& patronymic,
                    const QString& telephone, const QString& mobile, const QString& email,
                    const QString& organisation, const QString& birthDate, const QString& group) {
    // A contact is 23 lines known by position. Indexes that are not assigned below, such as 6 and
    // 8, stay empty, and the address, site, remark, post and postcode are the same for each demo
    // contact.
    QStringList fields(23);
    fields[0] = QStringLiteral("6");
    fields[1] = surname;
    fields[2] = name;
    fields[3] = patronymic;
    fields[4] = telephone;
    fields[5] = mobile;
    fields[7] = QStringLiteral("г. Тверь, ул. Советская, д. 12, кв. 4");
    fields[9] = email;
    fields[10] = QStringLiteral("www.example.org");
    fields[11] = QStringLiteral("Познакомились на конференции");
    fields[12] = organisation;
    fields[13] = QStringLiteral("инженер");
    fields[18] = QStringLiteral("170100");
    fields[19] = birthDate;
    fields[22] = group;
    return fields;
}

// The date goes in twice, as the entry's own date and as that of its next signal, always in 2026.
// Times are full hours: from 15 and to 16 give 15:00 to 16:00.
QStringList Entry(const QString& text, const QString& day, const QString& month,
                  const QString& category, const QString& place, const QString& from,
                  const QString& to, const QString& repeat) {
    return {day,
            month,
            QStringLiteral("2026"),
            category,
            place,
            text,
            from,
            "00",
            to,
            "00",
            repeat,
            "",
            "",
            "1",
            day,
            month,
            QStringLiteral("2026")};
}

// One counter runs through all kinds, so the order of the calls sets the numbers: contacts 1 to 5,
// notes 6 to 8, calendar entries 9 to 12, links 13 to 15, tasks 16 to 19. The tour opens 1, 6, 9,
// 13 and 16, the first of each kind. A record added in the middle shifts the later numbers, and
// main must then follow.
void FillDemoDatabase(ProgramFixture& program) {
    int number = 1;
    const auto add = [&](RecordKind kind, const QStringList& fields) {
        program.AddRecord(kind, number++, fields);
    };
    add(RecordKind::Contact,
        Contact("Смирнова", "Ольга", "Петровна", "+7 4822 55-10-20", "+7 905 123-45-67",
                "olga@example.org", "Бюро переводов", "14.03.1985", "Работа"));
    add(RecordKind::Contact,
        Contact("Кузнецов", "Андрей", "Ильич", "+7 495 700-11-22", "+7 916 222-33-44",
                "andrey@example.org", "Мостострой", "02.07.1979", "Друзья"));
    // Both searches of the tour depend on this contact: one looks for Волкова, the other for Мари,
    // which also occurs in the shopping note and in the birthday entry. Renaming her would change
    // those pictures.
    add(RecordKind::Contact, Contact("Волкова", "Мария", "Сергеевна", "+7 812 300-40-50", "",
                                     "maria@example.org", "Гимназия № 3", "23.12.1990", "Семья"));
    // This contact has no patronymic, e-mail, birth date or group, so the list also shows how
    // empty cells look.
    add(RecordKind::Contact, Contact("Орлов", "Дмитрий", "", "+7 4822 33-44-55", "+7 903 765-43-21",
                                     "", "Автосервис", "", ""));
    add(RecordKind::Contact, Contact("Белова", "Наталья", "Андреевна", "+7 343 210-09-08", "",
                                     "nata@example.org", "", "08.05.1968", "Работа"));

    // In each of the three notes the first line equals the count of text lines after the title: 3,
    // 2 and 1. Keep them in step when a note is edited.
    add(RecordKind::Note, {"3", "Список покупок", "хлеб, молоко, сыр", "яблоки — 1 кг",
                           "подарок Марии к дню рождения"});
    add(RecordKind::Note,
        {"2", "Идеи для отпуска", "Карелия: байдарки в июле", "Казань: Кремль и набережная"});
    add(RecordKind::Note, {"1", "Пароль от Wi-Fi на даче", "спросить у соседа"});

    // This entry falls on 21.12.2026, where the fixture's clock stands, so the today window has a
    // calendar entry to show.
    add(RecordKind::Calendar,
        Entry("Планёрка отдела", "21", "12", "Встреча", "Офис", "10", "11", "n"));
    add(RecordKind::Calendar,
        Entry("Стоматолог", "23", "12", "Дело", "Поликлиника", "15", "16", "n"));
    add(RecordKind::Calendar,
        Entry("День рождения Марии Волковой", "23", "12", "День рождения", "", "00", "00", "y"));
    add(RecordKind::Calendar,
        Entry("Новогодний вечер", "31", "12", "Встреча", "Дом", "20", "23", "n"));

    add(RecordKind::Link, {"Прогноз погоды", "http://", "weather.example.org", "на неделю"});
    add(RecordKind::Link, {"Расписание электричек", "http://", "trains.example.org", ""});
    add(RecordKind::Link, {"Почта", "mailto:", "olga@example.org", "написать Ольге"});

    add(RecordKind::Task, {"1.Высокий", "Сдать годовой отчёт", "24", "12", "2026", "0"});
    add(RecordKind::Task, {"2.Средний", "Купить ёлку", "27", "12", "2026", "0"});
    add(RecordKind::Task, {"3.Низкий", "Разобрать фотографии", "15", "1", "2027", "0"});
    add(RecordKind::Task, {"2.Средний", "Оплатить интернет", "18", "12", "2026", "1"});
}

// Writes the lines as a legacy file: Windows-1251, CR LF after every line.
void WriteLegacyFile(const QString& path, const QStringList& lines) {
    // QFile does not create folders, so the parent, such as calend/daily, is made first. mkpath
    // also succeeds when the folder is already there.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The file is opened without the Text flag, so the line ends are written exactly as given.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    for (const QString& line : lines) {
        // fromStdString copies the Windows-1251 bytes unchanged, without decoding them as UTF-8.
        // An empty list writes nothing and leaves a file of zero length.
        file.write(QByteArray::fromStdString(ToCp1251(line)) + "\r\n");
    }
}

// The folders of an earlier release that the all-in-one and next-31-days windows read, below
// the current directory.
void FillLegacyFolders(const QString& current) {
    const QDir base(current);
    // Builds the twelve lines of a legacy calendar file. Here the date is one line, as in
    // 21.12.2026, and the times are written as 10:00, unlike the separate parts of a database
    // record. No call below gives a weekDay, so the last line stays empty.
    const auto entry = [](const QString& date, const QString& category, const QString& place,
                          const QString& text, const QString& from, const QString& to,
                          const QString& weekDay = {}) {
        return QStringList{date, category, place, text, from, to, "", "9", "00", "", "Да", weekDay};
    };
    // list.tpc names the entries, and each name must have a file of the same name with the ending
    // .tpp beside it. The name is not the text shown: Новый год holds Новогодний вечер.
    WriteLegacyFile(base.filePath("calend/list.tpc"), {"Планёрка", "Стоматолог", "Новый год"});
    WriteLegacyFile(base.filePath("calend/Планёрка.tpp"),
                    entry("21.12.2026", "Встреча", "Офис", "Планёрка отдела", "10:00", "11:00"));
    WriteLegacyFile(base.filePath("calend/Стоматолог.tpp"),
                    entry("23.12.2026", "Дело", "Поликлиника", "Стоматолог", "15:00", "16:00"));
    WriteLegacyFile(base.filePath("calend/Новый год.tpp"),
                    entry("31.12.2026", "Встреча", "Дом", "Новогодний вечер", "20:00", "23:00"));
    // The subfolder tells how an entry repeats, while one-off entries lie directly in calend. The
    // daily entry therefore has no date.
    WriteLegacyFile(base.filePath("calend/daily/list.tpc"), {"Зарядка"});
    WriteLegacyFile(base.filePath("calend/daily/Зарядка.tpp"),
                    entry("", "Дело", "Дом", "Зарядка", "7:00", "7:20"));
    // Nothing repeats weekly in the demo, but the list file is still written, as an empty one.
    WriteLegacyFile(base.filePath("calend/weekly/list.tpc"), {});
    WriteLegacyFile(base.filePath("calend/monthly/list.tpc"), {"Квартплата"});
    // Its date lies in January but shares the day of the month, 21, with the fixture's today.
    WriteLegacyFile(base.filePath("calend/monthly/Квартплата.tpp"),
                    entry("21.1.2026", "Дело", "", "Оплатить квартплату", "", ""));
    // A yearly entry keeps the original year, here the birth date given to Мария Волкова in the
    // contacts.
    WriteLegacyFile(base.filePath("calend/yearly/list.tpc"), {"Мария"});
    WriteLegacyFile(base.filePath("calend/yearly/Мария.tpp"),
                    entry("23.12.1990", "День рождения", "", "День рождения Марии", "", ""));
    // Tasks follow the same scheme of a list and one file per name, with the ending .tpt. Each
    // file has nine lines, and the due date takes the last three.
    WriteLegacyFile(base.filePath("todo/list.tpc"), {"Банк", "Отчёт", "Ёлка"});
    WriteLegacyFile(base.filePath("todo/Банк.tpt"),
                    {"Нет", "2.Средний", "Позвонить в банк", "", "", "", "21", "12", "2026"});
    WriteLegacyFile(base.filePath("todo/Отчёт.tpt"),
                    {"Нет", "1.Высокий", "Сдать годовой отчёт", "", "", "", "24", "12", "2026"});
    WriteLegacyFile(base.filePath("todo/Ёлка.tpt"),
                    {"Нет", "2.Средний", "Купить ёлку", "", "", "", "27", "12", "2026"});
}

}  // namespace

int main(int argc, char* argv[]) {
    // QApplication must exist before the first widget or pixmap. It also takes Qt's own options,
    // such as -platform, out of argc and argv, so the count is checked only afterwards.
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot_tour FOLDER\n");
        // The exit status is 2 for a wrong call, 1 when the setup or any file fails, and 0 when
        // everything was saved.
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputFolder);

    ProgramFixture program;
    ProgramWindows& windows = program.Windows();
    const QString user = QStringLiteral("Ольга");
    const QString password = QStringLiteral("пароль");
    if (!program.CreateUser(user, password)) {
        return 1;
    }

    TForm22& login = windows.Login();
    login.show();
    // The account was created just above, so the list is read again to make it selectable at index
    // 0.
    login.ReloadUsers();
    Control<QComboBox>(login, QStringLiteral("users")).setCurrentIndex(0);
    Snap(login, QStringLiteral("login"));
    // Index -1 clears the choice, so the login window does not keep the user picked for the
    // picture.
    Control<QComboBox>(login, QStringLiteral("users")).setCurrentIndex(-1);
    login.hide();
    // The window is never shown here; grab can render a hidden widget as well.
    SnapAndHide(windows.NewUser(), QStringLiteral("new-user"));
    if (!program.LogIn(user, password)) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    TForm1& main = program.Main();
    // Menu pictures are copied from the screen, so a see-through main window would let its
    // background into them.
    main.setWindowOpacity(1.0);
    FillDemoDatabase(program);
    // These files have to be in place before the all-in-one and next-days windows are opened
    // further down.
    FillLegacyFolders(program.services.paths.CurrentDirectory());

    const char* pages[] = {"main-contacts", "main-notes", "main-calendar",
                           "main-links",    "main-tasks", "main-clock"};
    // The names above stand in page order, and the limit of 6 must match their count.
    for (int page = 0; page < 6; ++page) {
        main.ShowPage(page);
        Snap(main, QString::fromLatin1(pages[page]));
    }
    // The contacts page must be in front again, because the list menu below is opened over a row
    // of it.
    main.ShowPage(0);
    SnapMenu(main, 0, 0, QStringLiteral("menu-actions"));
    SnapMenu(main, 2, 2, QStringLiteral("menu-service"));
    {
        auto& contacts = Control<ReportView>(main, QStringLiteral("ContactsView"));
        contacts.selectRow(1);
        const QPoint at = contacts.visualRect(contacts.model()->index(1, 1)).center();
        // Emitting the signal stands in for a right click. The handler has to open its menu
        // without blocking, since the picture is taken only after this line returns.
        emit contacts.customContextMenuRequested(at);
        auto* listMenu = contacts.findChild<QMenu*>();
        // The area joins the menu with the clicked point, mapped through the viewport because item
        // views count positions from there. It reaches 40 pixels further left and 30 further up,
        // so part of the list shows beside the menu.
        SnapScreen(main,
                   listMenu->geometry()
                       .united(QRect(contacts.viewport()->mapToGlobal(at), QSize(1, 1)))
                       .adjusted(-40, -30, 2, 2),
                   QStringLiteral("menu-contacts-list"));
        listMenu->hide();
        auto* tray = main.findChild<QMenu*>(QStringLiteral("TrayMenu"));
        // The menu is opened at a point of the main window, 600 to the right and 200 down from its
        // corner, so no tray icon is needed.
        tray->popup(main.mapToGlobal(QPoint(600, 200)));
        SnapScreen(main, tray->geometry().adjusted(-2, -2, 2, 2), QStringLiteral("menu-tray"));
        tray->hide();
    }

    // Each window is opened, photographed and closed in turn; the main window, which a window
    // working on its records disables, is enabled again after each.
    const auto show = [](QWidget& window) { return [&window] { window.show(); }; };
    // The window addresses are taken while this array is built, but each open runs only when the
    // loop reaches its stop. The lambdas refer to windows and main, which outlive the array.
    const TourStop stops[] = {
        {&windows.ContactEditor(), "contact-editor",
         [&] { windows.ContactEditor().OpenContactEditor(1); }},
        {&windows.NoteEditor(), "note-editor", [&] { windows.NoteEditor().OpenNoteEditor(6); }},
        {&windows.CalendarEditor(), "calendar-editor",
         [&] { windows.CalendarEditor().OpenCalendarEntry(9); }},
        {&windows.LinkEditor(), "link-editor",
         [&] { main.OpenRecordEditor(RecordKind::Link, 13); }},
        {&windows.TaskEditor(), "task-editor",
         [&] { main.OpenRecordEditor(RecordKind::Task, 16); }},
        {&windows.PlacesEditor(), "places", [&] { windows.PlacesEditor().Open(); }},
        {&windows.CategoriesEditor(), "categories", [&] { windows.CategoriesEditor().Open(); }},
        {&windows.GroupsEditor(), "groups", [&] { windows.GroupsEditor().Open(); }},
        {&windows.Today(), "today",
         [&] {
             windows.Today().OpenWindow();
             // Opening the window does not fill the list, so the filter button is clicked to get
             // rows into the picture.
             Control<QPushButton>(windows.Today(), QStringLiteral("Button2")).click();
         }},
        {&windows.AllInOne(), "all-in-one", show(windows.AllInOne())},
        {&windows.NextDays(), "next-days", show(windows.NextDays())},
        {&windows.ComplexSearch(), "complex-search",
         [&] {
             windows.ComplexSearch().OpenWindow();
             Control<QLineEdit>(windows.ComplexSearch(), QStringLiteral("Search"))
                 .setText(QStringLiteral("Мари"));
             // A check box counts as visible only inside a shown window, so this has to follow
             // OpenWindow. Visible kinds are ticked and hidden ones unticked before the search
             // starts.
             for (QCheckBox* kind : windows.ComplexSearch().findChildren<QCheckBox*>()) {
                 kind->setChecked(kind->isVisible());
             }
             windows.ComplexSearch().StartSearch();
         }},
        {&windows.ContactSearch(), "contact-search",
         [&] {
             windows.ContactSearch().Open();
             Control<QLineEdit>(windows.ContactSearch(), QStringLiteral("SearchT"))
                 .setText(QStringLiteral("Волкова"));
             Control<QPushButton>(windows.ContactSearch(), QStringLiteral("Button1")).click();
         }},
        {&windows.Converter(), "converter",
         [&] {
             // A sum typed into the roubles field shows every currency converted; the length
             // page is photographed on the way.
             windows.Converter().show();
             auto* pages = windows.Converter().findChild<QTabWidget*>();
             pages->setCurrentIndex(1);
             Snap(windows.Converter(), QStringLiteral("converter-length"));
             // The money page must be in front before the field can take the focus and the keys.
             pages->setCurrentIndex(0);
             auto& roubles = Control<QLineEdit>(windows.Converter(), QStringLiteral("monr"));
             roubles.setFocus();
             // Real key events are sent because setText would cause neither key presses nor
             // textEdited, which a field that converts while typing may listen to.
             QTest::keyClicks(&roubles, QStringLiteral("1000"));
         }},
        {&windows.QuickNote(), "quick-note", show(windows.QuickNote())},
        {&windows.QuickAlarm(), "quick-alarm", show(windows.QuickAlarm())},
        {&windows.Notification(), "notification",
         [&] {
             windows.Notification().Notify({NotificationKind::AlarmClock,
                                            "al1",
                                            {ToCp1251(QStringLiteral("Пора на планёрку"))}});
         }},
        {&windows.SecondAlarm(), "second-alarm", show(windows.SecondAlarm())},
        {&windows.ContactImport(), "contact-import", show(windows.ContactImport())},
        {&windows.CsvImport(), "csv-import", show(windows.CsvImport())},
        {&windows.Settings(), "settings",
         [&] {
             // Triggering the menu's action runs the same code as a user's choice, not a bare
             // show.
             main.findChild<QAction*>(QStringLiteral("Settings"))->trigger();
             auto& pages = Control<QTabWidget>(windows.Settings(), QStringLiteral("PageControl1"));
             // The loop begins at 1 because the first page is left for the stop's own picture,
             // named settings. Page 1 is saved as settings-2, page 2 as settings-3, and then the
             // first page is put back.
             for (int page = 1; page < pages.count(); ++page) {
                 pages.setCurrentIndex(page);
                 Snap(windows.Settings(), QStringLiteral("settings-%1").arg(page + 1));
             }
             pages.setCurrentIndex(0);
         }},
        {&windows.Mail(), "mail", show(windows.Mail())},
        {&windows.About(), "about", show(windows.About())},
        {&windows.UpdateInformation(), "update-information", show(windows.UpdateInformation())},
    };
    // The order matters: open first, then the picture and the hiding, so that only one window of
    // the tour is up at a time.
    for (const TourStop& stop : stops) {
        stop.open();
        SnapAndHide(*stop.window, QString::fromLatin1(stop.name));
        main.setEnabled(true);
    }

    // Legacy files that could not be written count here too, not just pictures.
    return failures == 0 ? 0 : 1;
}
