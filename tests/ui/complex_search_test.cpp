/*
 * Drives the search window through its named widgets and checks which records it lists, what it
 * reports and which editor a double click opens. Records go into the database first, then kinds
 * are ticked and a query is submitted, and the tests read the result rows, the count label and the
 * recorded message boxes. Ticks, query and rows persist between searches, so later steps build on
 * the state that earlier ones leave, and moving a step changes what the checks after it see.
 */
#include "app/main_form.h"
#include "calendar/newcalend.h"
#include "contacts/newcontact.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "search/complexsearch.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

// Result rows are read by column: 0 is the kind, 1 the title and 2 the record number. The numbers
// given to AddRecord are therefore what ties a row to its record.
class ComplexSearchTest : public LoggedInTest {
    Q_OBJECT

    TSearchForm& Window() { return Program().Windows().ComplexSearch(); }
    ReportView& Results() { return Control<ReportView>(Window(), QStringLiteral("MView")); }
    QString Found() { return Control<QLabel>(Window(), QStringLiteral("Found")).text(); }
    QCheckBox& Box(const char* name) {
        return Control<QCheckBox>(Window(), QString::fromLatin1(name));
    }
    // Replaces the whole query and submits it, leaving the ticks alone, so callers choose the
    // kinds first. A refused query keeps the earlier rows, which means that row checks after a
    // refusal look at the previous search.
    void SearchFor(const QString& query) {
        Control<QLineEdit>(Window(), QStringLiteral("Search")).setText(query);
        Control<QPushButton>(Window(), QStringLiteral("Button1")).click();
    }
    // The word молоко stands in one record of each of three kinds, in lower case and at the end of
    // its field, so a query with a capital letter or a trailing space misses them. The note's
    // first field counts its text lines: 2 for хлеб and молоко.
    void AddSamples() {
        Program().AddRecord(RecordKind::Task, 31,
                            {"1.Высокий", "Купить молоко", "1", "2", "2027", "0"});
        Program().AddRecord(RecordKind::Note, 32, {"2", "Покупки", "хлеб", "молоко"});
        Program().AddRecord(RecordKind::Link, 33, {"Магазин", "http://", "milk.example", "молоко"});
    }

  private slots:
    void queryBoxesAndResultsAreKept() {
        AddSamples();
        Window().OpenWindow();
        QVERIFY(Main().isEnabled());
        for (const char* box : {"InCont", "InNotes", "InLinks", "InCalend", "InTodo"}) {
            QVERIFY2(!Box(box).isChecked(), box);
        }
        // With no kind ticked nothing is found, as the window says; no box does.
        QCOMPARE(Found(), QString());
        SearchFor(QStringLiteral("молоко"));
        QCOMPARE(Results().RowCount(), 0);
        QCOMPARE(Found(), QStringLiteral("Ничего не найдено."));
        QVERIFY(Messages().Texts().isEmpty());

        Box("InTodo").setChecked(true);
        Box("InNotes").setChecked(true);
        Box("InLinks").setChecked(true);
        SearchFor(QStringLiteral("молоко"));
        // Rows come by kind, notes before links before tasks, whatever the order of ticking or
        // numbering: 31 was added first and has the lowest number, yet comes last.
        QCOMPARE(Column(Results(), 0), QStringList({"Заметка", "Ссылка", "Задача"}));
        QCOMPARE(Column(Results(), 1), QStringList({"Покупки", "Магазин", "Купить молоко"}));
        QCOMPARE(Column(Results(), 2), QStringList({"32", "33", "31"}));
        QCOMPARE(Found(), QStringLiteral("Найдено записей: 3."));

        // An empty query is refused and the results stay, counted.
        SearchFor(QString());
        QCOMPARE(Messages().Texts(), QStringList({"Задан пустой поисковый запрос!"}));
        QCOMPARE(Results().RowCount(), 3);
        QCOMPARE(Found(), QStringLiteral("Найдено записей: 3."));
        // So does a query the database cannot hold.
        Messages().Clear();
        // The Cyrillic word alone was accepted above, so 日 is what gets this query refused.
        SearchFor(QStringLiteral("молоко 日"));
        QCOMPARE(Messages().Texts(),
                 QStringList({"Запрос содержит символы, которых не может быть в базе данных."}));
        QCOMPARE(Results().RowCount(), 3);

        // The spaces typed belong to the query.
        SearchFor(QStringLiteral("молоко "));
        QCOMPARE(Results().RowCount(), 0);
        SearchFor(QStringLiteral("Молоко"));
        QCOMPARE(Results().RowCount(), 0);

        // Only note 32 has this word, in its text and not its caption, so the single row also
        // shows that note text is searched.
        SearchFor(QStringLiteral("хлеб"));
        Window().hide();
        Window().OpenWindow();
        QCOMPARE(Control<QLineEdit>(Window(), QStringLiteral("Search")).text(),
                 QStringLiteral("хлеб"));
        QVERIFY(Box("InTodo").isChecked() && !Box("InCont").isChecked());
        QCOMPARE(Column(Results(), 2), QStringList({"32"}));
    }

    void aNoteCountThatIsNoNumberStopsTheSearchWithItsError() {
        AddSamples();
        Window().OpenWindow();
        Box("InTodo").setChecked(true);
        SearchFor(QStringLiteral("молоко"));
        QCOMPARE(Results().RowCount(), 1);
        // The count is a word where a number is expected. The text contains the query, so the note
        // would be a hit if its count could be read.
        Program().AddRecord(RecordKind::Note, 34, {"много", "Сломанная", "молоко"});
        // Tasks alone do not read the count; with notes the search stops, the results stay.
        SearchFor(QStringLiteral("молоко"));
        QVERIFY(Messages().Texts().isEmpty());
        Box("InNotes").setChecked(true);
        SearchFor(QStringLiteral("молоко"));
        QCOMPARE(Messages().Texts(), QStringList({"\"много\" не является целым числом."}));
        QCOMPARE(Messages().Boxes().front().kind, ScriptedMessages::Kind::Error);
        QCOMPARE(Column(Results(), 2), QStringList({"31"}));
    }

    void doubleClickOpensTheRecordInItsEditor() {
        AddSamples();
        Window().OpenWindow();
        Box("InNotes").setChecked(true);
        Box("InLinks").setChecked(true);
        Box("InTodo").setChecked(true);
        SearchFor(QStringLiteral("молоко"));

        DoubleClickRow(Results(), 0);
        TForm4& notes = Program().Windows().NoteEditor();
        QVERIFY(notes.isVisible());
        QCOMPARE(Control<QLineEdit>(notes, QStringLiteral("Caption")).text(),
                 QStringLiteral("Покупки"));
        QCOMPARE(Control<QLineEdit>(notes, QStringLiteral("nomer")).text(), QStringLiteral("32"));

        // While an editor is open, another record does not replace what is typed there.
        DoubleClickRow(Results(), 2);
        QVERIFY(!Program().Windows().TaskEditor().isVisible());
        QCOMPARE(Control<QLineEdit>(notes, QStringLiteral("Caption")).text(),
                 QStringLiteral("Покупки"));
        // Closing the note editor lifts the block just checked; without this the link row below
        // would not open.
        EditorControls(notes).Cancel();

        DoubleClickRow(Results(), 1);
        TForm8& links = Program().Windows().LinkEditor();
        QVERIFY(links.isVisible());
        QCOMPARE(Control<QLineEdit>(links, QStringLiteral("Name")).text(),
                 QStringLiteral("Магазин"));
        EditorControls(links).Cancel();

        DoubleClickRow(Results(), 2);
        TForm9& tasks = Program().Windows().TaskEditor();
        QVERIFY(tasks.isVisible());
        QCOMPARE(Control<QLineEdit>(tasks, QStringLiteral("Comm")).text(),
                 QStringLiteral("Купить молоко"));
        EditorControls(tasks).Cancel();

        // The capital in Молоков keeps the three samples out of the hits although their kinds are
        // still ticked, so the contact is row 0. Its title joins surname and name, fields 1 and 2.
        QStringList contact(23);
        contact[0] = "6";
        contact[1] = "Молоков";
        contact[2] = "Иван";
        Program().AddRecord(RecordKind::Contact, 34, contact);
        Box("InCont").setChecked(true);
        SearchFor(QStringLiteral("Молоков"));
        QCOMPARE(Column(Results(), 1), QStringList({"Молоков Иван"}));
        DoubleClickRow(Results(), 0);
        TForm3& contacts = Program().Windows().ContactEditor();
        QVERIFY(contacts.isVisible());
        QCOMPARE(Control<QLineEdit>(contacts, QStringLiteral("SName")).text(),
                 QStringLiteral("Молоков"));
        EditorControls(contacts, QStringLiteral("Button3")).Cancel();

        // Five kinds are ticked by now, but к чаю occurs only in this entry, in the sixth of its
        // 17 fields, so one row comes back.
        Program().AddRecord(RecordKind::Calendar, 35,
                            {"21", "12", "2026", "", "", "Молоко к чаю", "", "", "", "", "n", "",
                             "", "0", "21", "12", "2026"});
        Box("InCalend").setChecked(true);
        SearchFor(QStringLiteral("к чаю"));
        QCOMPARE(Column(Results(), 0), QStringList({"Календарь"}));
        DoubleClickRow(Results(), 0);
        TForm5& entries = Program().Windows().CalendarEditor();
        QVERIFY(entries.isVisible());
        QCOMPARE(Control<QLineEdit>(entries, QStringLiteral("Text")).text(),
                 QStringLiteral("Молоко к чаю"));
        QCOMPARE(Control<QLineEdit>(entries, QStringLiteral("nomer")).text(), QStringLiteral("35"));
        EditorControls(entries).Cancel();
    }

    void recordsSharingANumberGiveOneRowThatOpensTheFirst() {
        Program().AddRecord(RecordKind::Task, 40, {"1.Высокий", "Первая", "1", "2", "2027", "0"});
        Program().AddRecord(RecordKind::Task, 40, {"1.Высокий", "Вторая", "1", "2", "2027", "0"});
        Window().OpenWindow();
        Box("InTodo").setChecked(true);
        // The query fits only the second record, yet row and editor show Первая: a hit is carried
        // by its number, and looking up 40 gives the first record that has it.
        SearchFor(QStringLiteral("Вторая"));
        QCOMPARE(Column(Results(), 1), QStringList({"Первая"}));
        QCOMPARE(Column(Results(), 2), QStringList({"40"}));
        DoubleClickRow(Results(), 0);
        TForm9& tasks = Program().Windows().TaskEditor();
        QCOMPARE(Control<QLineEdit>(tasks, QStringLiteral("Comm")).text(),
                 QStringLiteral("Первая"));
        EditorControls(tasks).Cancel();
    }
};

PLENDRA_TEST_MAIN(ComplexSearchTest)
#include "complex_search_test.moc"
