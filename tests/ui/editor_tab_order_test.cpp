/*
 * Walks the focus chain of each record editor once round and checks that it ends with the save
 * button followed by the cancel button. The walk starts at the widget that has the focus when the
 * editor opens, so the test depends on that being a field.
 */
#include "app/main_form.h"
#include "calendar/newcalend.h"
#include "contacts/newcontact.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

// Lets RecordKind be a column of the test data. The macro specialises a Qt template and has to
// stand outside any namespace.
Q_DECLARE_METATYPE(plendra::RecordKind)

class EditorTabOrderTest : public LoggedInTest {
    Q_OBJECT

  private slots:
    void tabReachesTheButtonsAfterEveryField_data() {
        QTest::addColumn<RecordKind>("kind");
        QTest::newRow("contact") << RecordKind::Contact;
        QTest::newRow("note") << RecordKind::Note;
        QTest::newRow("calendar") << RecordKind::Calendar;
        QTest::newRow("link") << RecordKind::Link;
        QTest::newRow("task") << RecordKind::Task;
    }

    void tabReachesTheButtonsAfterEveryField() {
        QFETCH(RecordKind, kind);
        Main().OpenNewRecordEditor(kind);
        ProgramWindows& windows = Program().Windows();
        QWidget* const editors[] = {&windows.ContactEditor(), &windows.NoteEditor(),
                                    &windows.CalendarEditor(), &windows.LinkEditor(),
                                    &windows.TaskEditor()};
        QWidget* editor = nullptr;
        // Opening by kind does not hand back the editor, so it is recognised by being the visible
        // one.
        for (QWidget* candidate : editors) {
            if (candidate->isVisible()) {
                editor = candidate;
            }
        }
        QVERIFY(editor != nullptr);
        QWidget* first = editor->focusWidget();
        QVERIFY(first != nullptr);
        QVERIFY(qobject_cast<QPushButton*>(first) == nullptr);

        // The widgets Tab visits from the first field, once round.
        QStringList visited;
        QWidget* widget = first;
        do {
            // The chain holds every widget of the window, also labels and containers, so those Tab
            // would skip are filtered out. The loop tests at its end because the chain is a ring
            // and the first widget has to be counted.
            if (widget->isVisible() && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus) != 0 && editor->isAncestorOf(widget)) {
                const auto* button = qobject_cast<QPushButton*>(widget);
                visited << (button != nullptr
                                ? WithoutMnemonic(button->text())
                                : widget->objectName() + ":" + widget->metaObject()->className());
            }
            widget = widget->nextInFocusChain();
        } while (widget != first);

        QVERIFY2(visited.size() > 2, qPrintable(visited.join(',')));
        // With six stops, save must be at index 4 and cancel at 5. A missing button gives -1,
        // which would equal size - 2 for a single stop; the size check above rules that out.
        const int save = visited.indexOf(QStringLiteral("Сохранить"));
        QVERIFY2(save == visited.size() - 2, qPrintable(visited.join(',')));
        // The shared beginning matches both "Отмена" and "Отменить".
        QVERIFY2(visited.last().startsWith(QStringLiteral("Отмен")), qPrintable(visited.join(',')));
        editor->close();
    }
};

PLENDRA_TEST_MAIN(EditorTabOrderTest)
#include "editor_tab_order_test.moc"
