// The program by the keyboard alone: mnemonics, the main window's keys, Enter on lists and
// buttons, and Escape in the editors.

#include "app/main_form.h"
#include "app/program_windows.h"
#include "calendar/editcateg.h"
#include "calendar/editplaces.h"
#include "calendar/newcalend.h"
#include "contacts/contacts_page.h"
#include "contacts/editgroups.h"
#include "contacts/newcontact.h"
#include "records/links_page.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "records/notes_page.h"
#include "records/tasks_page.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace plendra;
using namespace plendra::test;

namespace {

// The letter a text marks as its mnemonic, lower case; none without one.
std::optional<QChar> Mnemonic(const QString& text) {
    // Looks at a character together with the next, so a lone & at the end marks nothing and an
    // empty text never enters the loop.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == u'&') {
            if (text[at + 1] != u'&') {
                return text[at + 1].toLower();
            }
            // Together with the loop's own step this passes both signs of "&&", which stands for a
            // plain ampersand. In "A && &B" the pair at 2 and 3 is skipped, and the sign at 5
            // yields "b".
            ++at;
        }
    }
    return std::nullopt;
}

// What is wrong with the mnemonics of texts that show together: two with one letter, or one
// without a letter while a letter of its own is still free.
QStringList MnemonicFaults(const QString& where, const QStringList& texts,
                           const QSet<QChar>& takenBeside = {}) {
    QStringList faults;
    // Starts with the letters that are in use beside these texts, so a clash with one of them is a
    // fault too.
    QSet<QChar> taken = takenBeside;
    // This pass has to finish before the next one: whether a letter is free depends on all the
    // texts, also on those further down the list. Of two texts with one letter the later is
    // reported.
    for (const QString& text : texts) {
        if (const std::optional<QChar> letter = Mnemonic(text)) {
            if (taken.contains(*letter)) {
                faults << where + ": " + text + " shares its letter";
            }
            taken.insert(*letter);
        }
    }
    for (const QString& text : texts) {
        if (Mnemonic(text)) {
            continue;
        }
        // One free letter is enough for a fault, and the break keeps it to one per text. "Фон"
        // passes only if ф, о and н are all taken; a text without letters or digits passes too.
        for (const QChar character : text) {
            if (character.isLetterOrNumber() && !taken.contains(character.toLower())) {
                faults << where + ": " + text + " has none";
                break;
            }
        }
    }
    return faults;
}

}  // namespace

// Sends key events to the windows of a logged-in program and reads the outcome from what they lead
// to: visible editors, stored records and files, signals, and the calls the fixture's shell has
// noted down.
class KeyboardTest : public LoggedInTest {
    Q_OBJECT

    ProgramWindows& Windows() { return Program().Windows(); }

    // Shortcuts work only in the active window, so tests that press keys in the main window call
    // this first. A QVERIFY that fails here marks the test as failed but returns only from this
    // helper; the caller runs on.
    void ShowMainWindow() {
        Main().show();
        Main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Main()));
    }

  private slots:
    // Every button and menu item has Alt and a letter of its own among those that show with it.
    // The settings' sound page has more colour buttons than letters in "Фон" and "Текст": there
    // the check allows none where every letter is taken.
    void buttonsAndMenuItemsHaveMnemonicsOfTheirOwn() {
        // Collects the faults of all windows and checks them once at the end, so one run names
        // every clash.
        QStringList faults;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName().isEmpty()) {
                continue;  // not one of the program's windows
            }
            QStringList outside;
            QMap<QWidget*, QStringList> pages;
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (qobject_cast<QToolButton*>(button) != nullptr || button->text().isEmpty()) {
                    continue;
                }
                QWidget* page = nullptr;
                // Climbs from the button towards its window. The widget directly below a stacked
                // widget is the page; with nested stacks the innermost page counts. A button that
                // meets no stack on the way belongs to the texts that show on every page.
                for (QWidget* widget = button; widget != window; widget = widget->parentWidget()) {
                    if (qobject_cast<QStackedWidget*>(widget->parentWidget()) != nullptr) {
                        page = widget;
                        break;
                    }
                }
                (page != nullptr ? pages[page] : outside) << button->text();
            }
            // The menu bar's letters open its menus wherever the focus is in the window.
            QSet<QChar> always;
            for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
                for (QAction* item : bar->actions()) {
                    if (const std::optional<QChar> letter = Mnemonic(item->text())) {
                        always.insert(*letter);
                    }
                }
            }
            // These buttons are checked before their own letters join the set; the other way round
            // each of them would clash with itself.
            faults << MnemonicFaults(window->objectName(), outside, always);
            for (const QString& text : outside) {
                if (const std::optional<QChar> letter = Mnemonic(text)) {
                    always.insert(*letter);
                }
            }
            // Only one page of a stack shows at a time, so two pages may use the same letter, but
            // neither may use one from the menu bar or from a button outside the pages.
            for (auto page = pages.begin(); page != pages.end(); ++page) {
                faults << MnemonicFaults(window->objectName() + "/" + page.key()->objectName(),
                                         *page, always);
            }
            QList<QList<QAction*>> menus;
            for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
                menus << bar->actions();
            }
            for (QMenu* menu : window->findChildren<QMenu*>()) {
                menus << menu->actions();
            }
            // Each menu is judged by itself, without the letters of the buttons, since an open
            // menu takes the letter keys for its own items. Separators have no text to mark.
            for (const QList<QAction*>& actions : menus) {
                QStringList texts;
                for (QAction* action : actions) {
                    if (!action->isSeparator()) {
                        texts << action->text();
                    }
                }
                faults << MnemonicFaults(window->objectName() + " menu", texts);
            }
        }
        // The list of faults is the failure message, one to a line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // Alt and the letter press the button.
        TForm3& editor = Windows().ContactEditor();
        editor.OpenForNew();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        auto& cancel = Control<QPushButton>(editor, QStringLiteral("Button2"));
        // Has to be connected before the key is sent, since a spy records only what is emitted
        // after its creation.
        QSignalSpy pressed(&cancel, &QPushButton::clicked);
        // Qt names a letter's key by its capital.
        const QChar letter = *Mnemonic(cancel.text());
        // The event goes to the window and not to the button, so the press has to find the button
        // by its mnemonic. Mnemonic returns lower case, hence toUpper: a Cyrillic "о", U+043E,
        // becomes key code U+041E. sendKeyEvent takes the text beside the key, where keyClick
        // would derive it from the key.
        QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key(letter.toUpper().unicode()),
                            QString(letter), Qt::AltModifier);
        // A mnemonic presses its button as a click that shows.
        QTRY_COMPARE(pressed.count(), 1);
    }

    void f1OpensTheHelpAndCtrlQEndsTheProgram() {
        ShowMainWindow();
        QTest::keyClick(&Main(), Qt::Key_F1);
        // The fixture's shell notes the file down, so the test can read what F1 asked for. Only
        // the end of the path is compared, as the folder before it depends on where the program
        // lies.
        QCOMPARE(Program().services.shell.openedFiles.size(), 1);
        QVERIFY(Program().services.shell.openedFiles.first().endsWith("help/index.html"));
        QSignalSpy ended(&Main(), &TForm1::ProgramEnded);
        QTest::keyClick(&Main(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(ended.count(), 1);
    }

    // Enter on a row does what a double click on it does.
    void enterOnARowDoesWhatItsDoubleClickDoes() {
        // Makes 23 empty fields, so the three assignments below have places to go to and the rest
        // stay empty.
        QStringList contact(23);
        contact[0] = "6";
        contact[1] = "Иванов";
        contact[2] = "Иван";
        Program().AddRecord(RecordKind::Contact, 5, contact);
        Program().AddRecord(RecordKind::Note, 6, {"1", "Заметка", "текст"});
        Program().AddRecord(RecordKind::Link, 7, {"Сайт", "http://", "example.org", ""});
        Program().AddRecord(RecordKind::Task, 8, {"1.Высокий", "Дело", "1", "1", "2027", "0"});
        ShowMainWindow();
        // The lists and the checks are functions because they have to be evaluated late: the list
        // once its page is shown, the check after the key. Contacts and notes open their editor, a
        // link is opened with its two address fields joined, and a task turns its flag. In a
        // task's block two lines precede the six fields, so index 7 is the last field, stored
        // above as "0".
        const struct {
            const char* name;
            int page;
            std::function<ReportView&()> list;
            std::function<bool()> done;
        } rows[] = {
            {"contacts", TForm1::kContactsPage,
             [&]() -> ReportView& { return Main().ContactsPage().ViewWithRows(); },
             [&] { return Windows().ContactEditor().isVisible(); }},
            {"notes", TForm1::kNotesPage,
             [&]() -> ReportView& { return Main().NotesPage().ViewWithRows(); },
             [&] { return Windows().NoteEditor().isVisible(); }},
            {"links", TForm1::kLinksPage,
             [&]() -> ReportView& { return Main().LinksPage().ViewWithRows(); },
             [&] { return Program().services.shell.opened == QStringList{"http://example.org"}; }},
            {"tasks", TForm1::kTasksPage,
             [&]() -> ReportView& { return Main().TasksPage().ViewWithRows(); },
             [&] { return Program().RecordBlock(RecordKind::Task, 8).value(7) == "1"; }},
        };
        for (const auto& row : rows) {
            Main().ShowPage(row.page);
            ReportView& list = row.list();
            // Enter acts on the selected row, so without this the key would have no record to work
            // on.
            list.SelectRow(0);
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_Return);
            QVERIFY2(row.done(), row.name);
            // Closes both editors whichever row is running; for a hidden one this does nothing.
            // The main window then has to become active again before the next row sends its key.
            for (QWidget* editor : {static_cast<QWidget*>(&Windows().ContactEditor()),
                                    static_cast<QWidget*>(&Windows().NoteEditor())}) {
                editor->close();
            }
            Main().activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&Main()));
        }
    }

    // The main window's pages are no dialog, yet Enter presses their focused button.
    void enterPressesTheFocusedButtonOfTheClockPage() {
        ShowMainWindow();
        Main().ShowPage(TForm1::kClockPage);
        Control<QLineEdit>(Main(), QStringLiteral("H1")).setText(QStringLiteral("7"));
        Control<QLineEdit>(Main(), QStringLiteral("M1")).setText(QStringLiteral("30"));
        // Outside a QDialog a QPushButton is not auto-default, and by itself it then answers Space
        // but not Enter. The key press below therefore depends on the main window's own handling.
        auto& set = Control<QPushButton>(Main(), QStringLiteral("Button3"));
        set.setFocus();
        QTest::keyClick(&set, Qt::Key_Return);
        QVERIFY(
            Program().folder.Read(QStringLiteral("alarms/alarm1.al")).startsWith("7\r\n30\r\n"));
    }

    // An editor whose fields changed asks before Escape, its close box or its cancel button
    // throws them away; No keeps it open as it is, Yes closes it. One left as it opened closes
    // without a question.
    void editorsAskBeforeThrowingChangesAway() {
        // Each function opens its editor afresh and returns the same window each time, so a
        // reference from the first opening still holds after the second.
        const std::pair<const char*, std::function<QWidget&()>> editors[] = {
            {"contact",
             [&]() -> QWidget& {
                 Windows().ContactEditor().OpenForNew();
                 return Windows().ContactEditor();
             }},
            {"note",
             [&]() -> QWidget& {
                 Windows().NoteEditor().OpenForNew();
                 return Windows().NoteEditor();
             }},
            {"calendar entry",
             [&]() -> QWidget& {
                 Windows().CalendarEditor().OpenForNew();
                 return Windows().CalendarEditor();
             }},
            {"link",
             [&]() -> QWidget& {
                 Windows().LinkEditor().OpenForNew();
                 return Windows().LinkEditor();
             }},
            {"task",
             [&]() -> QWidget& {
                 Windows().TaskEditor().OpenForNew();
                 return Windows().TaskEditor();
             }},
            {"groups",
             [&]() -> QWidget& {
                 Windows().GroupsEditor().Open();
                 return Windows().GroupsEditor();
             }},
            {"categories",
             [&]() -> QWidget& {
                 Windows().CategoriesEditor().Open();
                 return Windows().CategoriesEditor();
             }},
            {"places",
             [&]() -> QWidget& {
                 Windows().PlacesEditor().Open();
                 return Windows().PlacesEditor();
             }},
        };
        // All three ways have to lead to the same question. Button2 is the cancel button in each
        // of the eight editors.
        const std::pair<const char*, std::function<void(QWidget&)>> closings[] = {
            {"Escape", [](QWidget& editor) { QTest::keyClick(&editor, Qt::Key_Escape); }},
            {"close box", [](QWidget& editor) { editor.close(); }},
            {"cancel",
             [](QWidget& editor) {
                 Control<QPushButton>(editor, QStringLiteral("Button2")).click();
             }},
        };
        // Eight editors times three ways to close make 24 rounds, and each round opens its editor
        // twice: once to leave it as it is, once to change it.
        for (const auto& [name, open] : editors) {
            for (const auto& [how, closeBy] : closings) {
                const QString what = QStringLiteral("%1, %2").arg(name, how);
                QWidget& editor = open();
                QVERIFY(QTest::qWaitForWindowActive(&editor));
                closeBy(editor);
                QVERIFY2(!editor.isVisible(), qPrintable(what + ": unchanged"));
                // An unchanged editor has to close without a box. This also relies on the Clear
                // that ends the previous round.
                QVERIFY2(Messages().Boxes().empty(), qPrintable(what));

                open();
                QVERIFY(QTest::qWaitForWindowActive(&editor));
                // The first field that takes text.
                if (auto* memo = editor.findChild<QPlainTextEdit*>()) {
                    // Appending makes the text differ from the one the editor opened with,
                    // whatever that was: an empty field becomes "7".
                    memo->setPlainText(memo->toPlainText() + "7");
                } else {
                    // Editors without a memo get the change in a line field. Hidden and disabled
                    // fields are passed over, since a user could not type there.
                    const QList<QLineEdit*> lines = editor.findChildren<QLineEdit*>();
                    const auto line = std::find_if(
                        lines.begin(), lines.end(),
                        [](QLineEdit* field) { return field->isVisible() && field->isEnabled(); });
                    // Has to stand before the iterator is used: with no usable field it equals
                    // end() and must not be dereferenced.
                    QVERIFY2(line != lines.end(), qPrintable(what));
                    (*line)->setText((*line)->text() + "7");
                }
                // No answer has been set, so the question gets a "No" and the editor has to stay.
                closeBy(editor);
                QVERIFY2(editor.isVisible(), qPrintable(what + ": No"));
                QCOMPARE(Messages().Boxes().size(), std::size_t(1));
                QCOMPARE(Messages().Boxes().front().caption, QStringLiteral("Предупреждение"));
                QCOMPARE(Messages().Boxes().front().text,
                         QStringLiteral("Закрыть без сохранения?"));
                // Set before the close, because the question is answered while closeBy runs. The
                // text changed earlier is still in the field, so the question comes up again.
                Messages().AnswerNext(true);
                closeBy(editor);
                QVERIFY2(!editor.isVisible(), qPrintable(what + ": Yes"));
                // The main window is locked while an editor is open, so a close that forgot to
                // unlock it would leave the program unusable.
                QVERIFY(Main().isEnabled());
                // Removes both questions of this round, or the next round's check for no boxes
                // would fail.
                Messages().Clear();
            }
        }
    }
};

PLENDRA_TEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
