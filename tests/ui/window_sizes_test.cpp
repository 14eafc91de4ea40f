// Every window of the program on a small screen at twice the scale: a 1600 x 1000 screen shows
// 800 x 500 of the program's units. No window may be larger than the screen's available area or
// placed off it.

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
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <utility>
#include <vector>

using namespace plendra;
using namespace plendra::test;

// Depends on the screen that main below sets up. On another screen or scale the same checks would
// say nothing about 800 x 500.
class WindowSizesTest : public LoggedInTest {
    Q_OBJECT

  private slots:
    void everyWindowFitsTheScreenAtTwiceTheScale() {
        ProgramWindows& windows = Program().Windows();
        // Makes an opening for windows that need no more than show(). The window is looked up
        // while the table is being built but shown only when the loop calls the function, so the
        // widget has to live until then.
        const auto shown = [](QWidget& window) {
            return [&window]() -> QWidget& {
                window.show();
                return window;
            };
        };
        // Windows with an opening method of their own are opened through it, so that they are
        // measured in the state it leaves them in. The names serve the failure message.
        const std::vector<std::pair<const char*, std::function<QWidget&()>>> openings = {
            {"main window", shown(windows.Main())},
            {"settings", shown(windows.Settings())},
            {"contact editor",
             [&]() -> QWidget& {
                 windows.ContactEditor().OpenForNew();
                 return windows.ContactEditor();
             }},
            {"note editor",
             [&]() -> QWidget& {
                 windows.NoteEditor().OpenForNew();
                 return windows.NoteEditor();
             }},
            {"calendar entry editor",
             [&]() -> QWidget& {
                 windows.CalendarEditor().OpenForNew();
                 return windows.CalendarEditor();
             }},
            {"places editor",
             [&]() -> QWidget& {
                 windows.PlacesEditor().Open();
                 return windows.PlacesEditor();
             }},
            {"categories editor",
             [&]() -> QWidget& {
                 windows.CategoriesEditor().Open();
                 return windows.CategoriesEditor();
             }},
            {"link editor",
             [&]() -> QWidget& {
                 windows.LinkEditor().OpenForNew();
                 return windows.LinkEditor();
             }},
            {"about", shown(windows.About())},
            {"task editor",
             [&]() -> QWidget& {
                 windows.TaskEditor().OpenForNew();
                 return windows.TaskEditor();
             }},
            {"import from earlier releases", shown(windows.ContactImport())},
            {"CSV import", shown(windows.CsvImport())},
            {"notification", shown(windows.Notification())},
            {"second alarm window", shown(windows.SecondAlarm())},
            {"today",
             [&]() -> QWidget& {
                 windows.Today().OpenWindow();
                 return windows.Today();
             }},
            {"quick note", shown(windows.QuickNote())},
            {"all-in-one", shown(windows.AllInOne())},
            {"quick alarm", shown(windows.QuickAlarm())},
            {"extended contact search",
             [&]() -> QWidget& {
                 windows.ContactSearch().Open();
                 return windows.ContactSearch();
             }},
            {"converter", shown(windows.Converter())},
            {"update information", shown(windows.UpdateInformation())},
            {"next 31 days", shown(windows.NextDays())},
            {"login", shown(windows.Login())},
            {"groups editor",
             [&]() -> QWidget& {
                 windows.GroupsEditor().Open();
                 return windows.GroupsEditor();
             }},
            {"e-mail", shown(windows.Mail())},
            {"complex search",
             [&]() -> QWidget& {
                 windows.ComplexSearch().OpenWindow();
                 return windows.ComplexSearch();
             }},
            {"new user", shown(windows.NewUser())},
        };
        // Misfits are collected and reported together at the end, so one run names all the windows
        // concerned and not just the first.
        QStringList misfits;
        for (const auto& [name, open] : openings) {
            QWidget& window = open();
            // Lets the pending show, resize and layout events run; before that the sizes read
            // below may not be the final ones.
            QCoreApplication::processEvents();
            const QRect available = window.screen()->availableGeometry();
            // The frame includes the title bar and borders, which must fit on the screen too.
            const QRect frame = window.frameGeometry();
            // A window made smaller than its layout needs would cut its controls off.
            const QSize needed =
                window.layout() != nullptr ? window.layout()->totalMinimumSize() : QSize();
            // contains demands that the whole frame lie inside, so it catches a window that is too
            // large as well as one placed partly off the screen: 700 wide at x = 150 ends at 850,
            // past 800. The layout's need is compared with the inner size, without the frame.
            if (!available.contains(frame) || needed.width() > window.width() ||
                needed.height() > window.height()) {
                misfits << QStringLiteral("%1 at %2,%3 is %4 x %5, needs %6 x %7")
                               .arg(QString::fromUtf8(name))
                               .arg(frame.x())
                               .arg(frame.y())
                               .arg(frame.width())
                               .arg(frame.height())
                               .arg(needed.width())
                               .arg(needed.height());
            }
            // Content may scroll up and down on this screen, but no window is so wide that its
            // content needs scrolling sideways.
            for (const QScrollArea* area :
                 window.findChildren<QScrollArea*>(QStringLiteral("ScrollingContent"))) {
                // The bar's maximum is the width by which the content exceeds the visible part:
                // 780 in 760 gives 20, and 0 means that it fits. Areas that are not visible are
                // passed over.
                if (area->isVisible() && area->horizontalScrollBar()->maximum() > 0) {
                    misfits << QStringLiteral("%1 scrolls sideways").arg(QString::fromUtf8(name));
                }
            }
            // The main window stays open under the others. The rest are hidden after measuring, so
            // that they do not pile up behind the next one.
            if (&window != &windows.Main()) {
                window.hide();
            }
        }
        // An empty list passes; otherwise the message holds each misfit with its position, frame
        // size and needed size.
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
    }
};

// A screen of 1600 x 1000 pixels shown at twice the scale, as a high-resolution desktop is.
int main(int argc, char* argv[]) {
    // Declared first and so destroyed last: the folder with the screen description is removed only
    // after the application is gone.
    QTemporaryDir configFolder;
    const QString config = configFolder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    // Without the description the test would run on some other screen, so a failed open or write
    // (-1) ends the program with an error before any window is made.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600,)"
                   R"( "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
        return 1;
    }
    // Closing writes out what is still buffered, so that the platform plugin reads the complete
    // description.
    file.close();
    // Comes before the two variables below, so that their values hold whatever it sets.
    plendra::test::PinTestEnvironment();
    // Qt reads the platform and the scale while QApplication is constructed; set later, neither
    // would take effect.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    // The described screen has a pixel ratio of 1, so the doubling comes from here alone: 1600 / 2
    // = 800 and 1000 / 2 = 500.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    WindowSizesTest test;
    // qExec returns the number of failed tests, so the exit code is 0 when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "window_sizes_test.moc"
