/*
 * Opens each window of a table twice and sends it real key events, Enter the first time and Escape
 * the second. The table pairs a way to open a window with the texts of its buttons, and a test row
 * carries just an index into it. Activated opens the window and waits until it is active, Button
 * finds a button by its text and TypingTarget picks the widget that gets the keys. That order
 * matters, because both searches look at visible widgets and focus needs an active window.
 */
#include "alarms/alarms_form2.h"
#include "alarms/fast_tray_alarm.h"
#include "app/fast_tray_note.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "calendar/editcateg.h"
#include "calendar/editplaces.h"
#include "calendar/newcalend.h"
#include "contacts/editgroups.h"
#include "contacts/ext_search.h"
#include "contacts/newcontact.h"
#include "import/contact_csv_importer.h"
#include "overviews/today.h"
#include "overviews/today2.h"
#include "overviews/view31.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "search/complexsearch.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace plendra;
using namespace plendra::test;

namespace {

// A window with buttons, how it is opened, the text of its default button and of its cancel
// button (none: Escape closes the window).
struct KeyedWindow {
    const char* name;
    // Called twice for a row, so it must work again after the window was closed. The reference is
    // to a window the program keeps, not to a new one.
    std::function<QWidget&(ProgramFixture&)> open;
    // Written without the mnemonic mark, since Button strips it from the real text before
    // comparing.
    QString defaultButton;
    QString cancelButton;
};

QWidget& Shown(QWidget& window) {
    window.show();
    return window;
}

// The main window opens the editor by kind, and the caller names the window that belongs to that
// kind. With a mismatched pair, the window returned would be one that was never opened.
QWidget& Editor(ProgramFixture& program, RecordKind kind, QWidget& editor) {
    program.Main().OpenNewRecordEditor(kind);
    return editor;
}

const std::vector<KeyedWindow>& KeyedWindows() {
    // Built on the first call and kept, so references to its rows stay valid in the tests. The
    // lambdas capture nothing and get the program as an argument, so the table does not depend on
    // any one fixture.
    static const std::vector<KeyedWindow> windows = {
        {"settings",
         [](ProgramFixture& p) -> QWidget& {
             // The return type of these lambdas is spelled out because a deduced one would be a
             // value, and widgets cannot be copied.
             p.Main().findChild<QAction*>(QStringLiteral("Settings"))->trigger();
             return p.Windows().Settings();
         },
         "OK", "Отмена"},
        {"contact editor",
         [](ProgramFixture& p) -> QWidget& {
             return Editor(p, RecordKind::Contact, p.Windows().ContactEditor());
         },
         "Сохранить", "Отмена"},
        {"note editor",
         [](ProgramFixture& p) -> QWidget& {
             return Editor(p, RecordKind::Note, p.Windows().NoteEditor());
         },
         "Сохранить", "Отменить"},
        {"calendar entry editor",
         [](ProgramFixture& p) -> QWidget& {
             return Editor(p, RecordKind::Calendar, p.Windows().CalendarEditor());
         },
         "Сохранить", "Отменить"},
        {"link editor",
         [](ProgramFixture& p) -> QWidget& {
             return Editor(p, RecordKind::Link, p.Windows().LinkEditor());
         },
         "Сохранить", "Отмена"},
        {"task editor",
         [](ProgramFixture& p) -> QWidget& {
             return Editor(p, RecordKind::Task, p.Windows().TaskEditor());
         },
         "Сохранить", "Отмена"},
        {"places",
         [](ProgramFixture& p) -> QWidget& {
             p.Windows().PlacesEditor().Open();
             return p.Windows().PlacesEditor();
         },
         "Сохранить", "Отменить"},
        {"categories",
         [](ProgramFixture& p) -> QWidget& {
             p.Windows().CategoriesEditor().Open();
             return p.Windows().CategoriesEditor();
         },
         "Сохранить", "Отменить"},
        {"groups",
         [](ProgramFixture& p) -> QWidget& {
             p.Windows().GroupsEditor().Open();
             return p.Windows().GroupsEditor();
         },
         "Сохранить", "Отменить"},
        {"quick alarm",
         [](ProgramFixture& p) -> QWidget& { return Shown(p.Windows().QuickAlarm()); }, "Сохранить",
         "Отмена"},
        {"extended contact search",
         [](ProgramFixture& p) -> QWidget& {
             p.Windows().ContactSearch().Open();
             return p.Windows().ContactSearch();
         },
         "Поиск",
         {}},
        {"complex search",
         [](ProgramFixture& p) -> QWidget& {
             p.Windows().ComplexSearch().OpenWindow();
             return p.Windows().ComplexSearch();
         },
         "Начать поиск",
         {}},
        {"today",
         [](ProgramFixture& p) -> QWidget& {
             p.Windows().Today().OpenWindow();
             return p.Windows().Today();
         },
         "Фильтровать все",
         {}},
        {"all in one",
         [](ProgramFixture& p) -> QWidget& { return Shown(p.Windows().AllInOne()); },
         "ОК",
         {}},
        {"next 31 days",
         [](ProgramFixture& p) -> QWidget& { return Shown(p.Windows().NextDays()); },
         "OK",
         {}},
        {"csv import",
         [](ProgramFixture& p) -> QWidget& { return Shown(p.Windows().CsvImport()); },
         "Открыть файл и импортировать",
         {}},
        {"quick note",
         [](ProgramFixture& p) -> QWidget& { return Shown(p.Windows().QuickNote()); },
         "OK",
         {}},
        {"second alarm",
         [](ProgramFixture& p) -> QWidget& { return Shown(p.Windows().SecondAlarm()); },
         "OK",
         {}},
    };
    return windows;
}

QPushButton* Button(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        // Hidden buttons are passed over, so a window must be showing before it is searched. No
        // match gives null, which the test reports with the text it looked for.
        if (WithoutMnemonic(button->text()) == text && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

// Where the user types: the first one-line field, else what has the focus (a memo; never a
// button, which would take Enter for itself).
QWidget* TypingTarget(QWidget& window) {
    // The first in the order of the window's children, not in Tab order. Read-only and disabled
    // fields are skipped, as nobody could type there.
    for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
        if (field->isVisible() && field->isEnabled() && !field->isReadOnly()) {
            return field;
        }
    }
    QWidget* focus = QApplication::focusWidget();
    // The focus widget is that of the whole application, so it counts only if it lies inside this
    // window.
    if (focus != nullptr && window.isAncestorOf(focus) && !qobject_cast<QPushButton*>(focus)) {
        return focus;
    }
    // With neither a field nor a usable focus, the keys go to the window itself, which handles
    // Enter and Escape as well.
    return &window;
}

QWidget* Activated(ProgramFixture& program, const KeyedWindow& row) {
    QWidget& window = row.open(program);
    window.raise();
    window.activateWindow();
    // Activation is up to the window system and may come later or not at all. A null result lets
    // the test fail at its own QVERIFY, a macro that cannot be used in a function returning a
    // value.
    if (!QTest::qWaitForWindowActive(&window)) {
        return nullptr;
    }
    return &window;
}

}  // namespace

// Every window with buttons answers the keys as a dialog does: Enter in a field presses the
// default button, Escape presses "Отмена"/"Отменить" (or closes a window that has none).
class DialogKeysTest : public LoggedInTest {
    Q_OBJECT

  private slots:
    void enterAndEscape_data() {
        // An index is enough for the data table and, unlike KeyedWindow, is a type the meta-object
        // system already knows.
        QTest::addColumn<int>("row");
        for (std::size_t row = 0; row < KeyedWindows().size(); ++row) {
            QTest::newRow(KeyedWindows()[row].name) << int(row);
        }
    }

    void enterAndEscape() {
        QFETCH(int, row);
        const KeyedWindow& keyed = KeyedWindows().at(std::size_t(row));

        QWidget* window = Activated(Program(), keyed);
        QVERIFY(window != nullptr);
        QPushButton* defaultButton = Button(*window, keyed.defaultButton);
        QVERIFY2(defaultButton != nullptr, qPrintable(keyed.defaultButton));
        QVERIFY(defaultButton->isDefault());
        // Watches the default button alone, so a key that triggered some other button would leave
        // the count at 0.
        QSignalSpy pressed(defaultButton, &QPushButton::clicked);
        QWidget* target = TypingTarget(*window);
        target->setFocus();
        // A read-only memo takes the other branch: it has no use for Enter, so there the key must
        // press the default button as in a field.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(target); memo && !memo->isReadOnly()) {
            // A memo keeps Enter for a new line; the button is one Tab away.
            const int lines = memo->blockCount();
            QTest::keyClick(memo, Qt::Key_Return);
            QCOMPARE(memo->blockCount(), lines + 1);
            QCOMPARE(pressed.count(), 0);
            // Tab must leave the memo and not put a tab character into it, and the default button
            // must be the next stop.
            QTest::keyClick(memo, Qt::Key_Tab);
            QVERIFY(defaultButton->hasFocus());
            QTest::keyClick(defaultButton, Qt::Key_Return);
            QCOMPARE(pressed.count(), 1);
        } else {
            QTest::keyClick(target, Qt::Key_Return);
            QCOMPARE(pressed.count(), 1);
            // The Enter of the number pad is a key code of its own. If the first press closed the
            // window, this one has nothing to press and the count stays 1; if the window is still
            // open, the count must be 2.
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(pressed.count() == 2 || !window->isVisible());
        }
        window->close();
        QVERIFY(!window->isVisible());
        // Set by hand so that the second half starts from the same state whatever Enter did. The
        // check at the end then judges what Escape left behind.
        Main().setEnabled(true);

        window = Activated(Program(), keyed);
        QVERIFY(window != nullptr);
        QPushButton* cancel =
            keyed.cancelButton.isEmpty() ? nullptr : Button(*window, keyed.cancelButton);
        QVERIFY(keyed.cancelButton.isEmpty() || cancel != nullptr);
        // A counter and not a spy, because a window without a cancel button has nothing to attach
        // a spy to; its count simply stays 0.
        int cancelled = 0;
        if (cancel != nullptr) {
            connect(cancel, &QPushButton::clicked, this, [&cancelled] { ++cancelled; });
        }
        QTest::keyClick(TypingTarget(*window), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        // Escape must go through the cancel button once, and not merely hide the window, so that
        // whatever the button does on a click happens here too.
        QCOMPARE(cancelled, cancel != nullptr ? 1 : 0);
        QVERIFY(Main().isEnabled());
    }
};

PLENDRA_TEST_MAIN(DialogKeysTest)
#include "dialog_keys_test.moc"
