/*
 * Exercises contacts end to end: the editor, the list with its group filter, the groups editor,
 * the contact search, the CSV export and the commands that open a web address or a letter. A test
 * puts settings and records into the database, works the widgets by name, then compares places
 * that have to agree, such as the text in memory, the user's file, the number counter and the list
 * on screen. Saved blocks go to the end of the text, which is why checks read its last lines.
 * Answers to questions must be queued before the step that asks them.
 */
#include "app/main_form.h"
#include "app/program_windows.h"
#include "calendar/calendar_page.h"
#include "calendar/newcalend.h"
#include "contacts/contact_offers.h"
#include "contacts/contacts_page.h"
#include "contacts/editgroups.h"
#include "contacts/ext_search.h"
#include "contacts/newcontact.h"
#include "records/links_page.h"
#include "records/newlink.h"
#include "storage/header_block.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// Gives a test the contact editor's widgets by short names. It holds references into the program's
// form, so the fixture must outlive it. It can be made before the form is opened or, as in the
// search test, afterwards.
struct ContactEditor : EditorControls {
    // The base is constructed first, so window can already be searched for groups and number. form
    // is the same window under its own type, which OpenForNew needs.
    explicit ContactEditor(ProgramFixture& program)
        : EditorControls(program.Windows().ContactEditor(), QStringLiteral("Button3")),
          form(program.Windows().ContactEditor()),
          groups(Control<QComboBox>(window, QStringLiteral("GroupsBox"))),
          number(Control<QLineEdit>(window, QStringLiteral("number"))) {}

    QLineEdit& Field(const char* name) {
        return Control<QLineEdit>(window, QString::fromLatin1(name));
    }
    QRadioButton& Button(const char* name) {
        return Control<QRadioButton>(window, QString::fromLatin1(name));
    }
    // Sets the two names without which the editor refuses to save. The other fields may stay
    // empty.
    void Fill(const QString& surname, const QString& name) {
        Field("SName").setText(surname);
        Field("Name").setText(name);
    }

    TForm3& form;
    QComboBox& groups;
    QLineEdit& number;
};

// The 24 lines of a contact block between its number and closing tag, all but these empty.
QStringList ContactFields(const QString& code, const QString& surname, const QString& name,
                          const QString& telephone = {}, const QString& group = {}) {
    QStringList fields(23);
    // The code is the block line whose text the list shows beside the name: 7 preselects Rmtel and
    // points at fields[5], 11 is stored for Remail and points at fields[9].
    fields[0] = code;
    fields[1] = surname;
    fields[2] = name;
    fields[4] = telephone;
    fields[22] = group;
    return fields;
}

}  // namespace

// The tests rely on a fresh database: no contacts, three groups and the counter at 0. The first
// contact saved gets number 1 even when records 8 and 9 exist, because records added through the
// fixture do not advance the counter.
class ContactsTest : public LoggedInTest {
    Q_OBJECT

    ReportView& List() { return Main().ContactsPage().ViewWithRows(); }
    QComboBox& GroupsList() { return Control<QComboBox>(Main(), QStringLiteral("GroupsList")); }
    // Sets one line of the database header. For the link and the birthday of a new contact, 0
    // writes the record at once, 1 opens its editor, 2 asks first and 3 does nothing. Call it
    // before the save that is to act on it.
    void SetHeader(std::size_t line, const char* value) {
        Program().EditDatabase([&](DatabaseText& text) { text.SetLine(line, value); });
    }
    // Reads the counter file itself, line end included, so a number advanced only in memory would
    // not pass.
    QByteArray Counter() { return Program().folder.Read(QStringLiteral("db/counter.tpc")); }
    void Press(const char* button) {
        Control<QAction>(Main(), QString::fromLatin1(button)).trigger();
    }

  private slots:

    void newContactIsCheckedSavedAndListedBySurname() {
        SetHeader(header::kContactWebAddress, "3");
        SetHeader(header::kContactBirthday, "3");
        Program().AddRecord(RecordKind::Contact, 5, ContactFields("6", "Яковлев", "Яков", "111"));
        ContactEditor editor(Program());
        Press("ToolButton13");
        QVERIFY(editor.window.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(editor.window.windowTitle(),
                 QStringLiteral("Новый контакт/редактировать контакт"));
        QVERIFY(editor.Button("Rtel").isChecked());
        QCOMPARE(editor.groups.count(), 3);
        QCOMPARE(editor.groups.currentIndex(), -1);

        // One save for each rule: the first lacks the name, the second has a day 32 that fits the
        // length of a date but is none. Both must keep the typed text, since the third save relies
        // on the surname and name still being there.
        editor.Field("SName").setText(QStringLiteral("Иванов"));
        editor.Save();
        editor.Field("Name").setText(QStringLiteral("Иван"));
        editor.Field("Birth").setText(QStringLiteral("32.01.2000"));
        editor.Save();
        QCOMPARE(Messages().Texts(),
                 (QStringList{"Не введены имя или фамилия!", "Дата рождения задана неправильно."}));
        QVERIFY(editor.window.isVisible());

        editor.Field("Birth").clear();
        editor.Field("Email").setText(QStringLiteral("ivan@example.org"));
        editor.Button("Remail").setChecked(true);
        editor.groups.setCurrentIndex(2);
        // Read after the two refused saves, so the 0 expected below also shows that a refused save
        // takes no number.
        const QByteArray counterBefore = Counter();
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        QVERIFY(Main().isEnabled());

        // Number 1, code 11, surname and name, then six empty fields, the e-mail, twelve empty
        // fields and the group. Adding or moving a contact field shifts these runs.
        QStringList expected{"<contact>", "1", "11", "Иванов", "Иван"};
        expected << QStringList(6) << "ivan@example.org" << QStringList(12) << "Работа"
                 << "</contact>";
        QCOMPARE(Program().LastLines(26), expected);
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        // One number for the contact and one each for the link and the birthday not written.
        QCOMPARE(counterBefore, QByteArray("0\r\n"));
        QCOMPARE(Counter(), QByteArray("3\r\n"));
        QCOMPARE(Column(List(), 0), (QStringList{"Иванов", "Яковлев"}));
        QCOMPARE(List().Row(0).cells, (QStringList{"Иванов", "Иван", "ivan@example.org", "1"}));

        // Closing reset the editor for the next contact; the main menu opens it too.
        Control<QAction>(Main(), QStringLiteral("NewContact")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(editor.Button("Rtel").isChecked());
        QVERIFY(editor.Field("Email").text().isEmpty());
        // edit holds the editor's mode: 0 for a new record, 1 while an existing one is being
        // changed.
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
        editor.Cancel();
        QVERIFY(Main().isEnabled());
    }

    void keyFiltersAndTheBirthDateLength() {
        ContactEditor editor(Program());
        editor.form.OpenForNew();
        // The text goes in as typed input because the filters act on keys. Tel drops the space,
        // the letter and #, while MTel lets # and * through and Index keeps digits only.
        Type(editor.Field("Tel"), QStringLiteral("(495) 12-3a#4"));
        QCOMPARE(editor.Field("Tel").text(), QStringLiteral("(495)12-34"));
        Type(editor.Field("MTel"), QStringLiteral("#*(9)-1x"));
        QCOMPARE(editor.Field("MTel").text(), QStringLiteral("#*(9)-1"));
        Type(editor.Field("Index"), QStringLiteral("12-34a5"));
        QCOMPARE(editor.Field("Index").text(), QStringLiteral("12345"));
        // The first ten characters are a whole date. The digits 12 after them are refused although
        // digits are accepted earlier, so the length is limited as well as the characters.
        Type(editor.Field("Birth"), QStringLiteral("05.03.1980/12"));
        QCOMPARE(editor.Field("Birth").text(), QStringLiteral("05.03.1980"));
        Type(editor.Field("ICQ"), QStringLiteral("any text"));
        QCOMPARE(editor.Field("ICQ").text(), QStringLiteral("any text"));
        editor.Cancel();
    }

    void editingPreselectsTheGroupAndSavesUnderANewNumberWithoutOffers() {
        // With 0 a new contact would get a link and a calendar entry, and this record has both a
        // web address and a birth date. The unchanged text size below therefore shows that editing
        // offers neither.
        SetHeader(header::kContactWebAddress, "0");
        SetHeader(header::kContactBirthday, "0");
        QStringList fields = ContactFields("7", "Петров", "Пётр", "222", "Друзья");
        fields[5] = QStringLiteral("+7 900");
        fields[10] = QStringLiteral("petrov.example");
        fields[19] = QStringLiteral("01.02.1990");
        Program().AddRecord(RecordKind::Contact, 8, fields);
        Program().AddRecord(RecordKind::Contact, 9, ContactFields("6", "Сидоров", "Сидор"));
        ContactEditor editor(Program());

        List().SelectRow(0);
        Press("ToolButton15");
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QCOMPARE(editor.number.text(), QStringLiteral("8"));
        QVERIFY(editor.Button("Rmtel").isChecked());
        QCOMPARE(editor.Field("SName").text(), QStringLiteral("Петров"));
        QCOMPARE(editor.Field("MTel").text(), QStringLiteral("+7 900"));
        QCOMPARE(editor.Field("WWWAddress").text(), QStringLiteral("petrov.example"));
        QCOMPARE(editor.Field("Birth").text(), QStringLiteral("01.02.1990"));
        QCOMPARE(editor.groups.currentText(), QStringLiteral("Друзья"));

        const std::size_t size = Main().Database().Size();
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        // An edited contact is not changed in place: block 8 is removed and a new one is appended
        // under the next number, 1. Whatever holds on to the old number no longer finds the
        // contact.
        QVERIFY(Program().RecordBlock(RecordKind::Contact, 8).isEmpty());
        // Same size: the block moved to the end with a new number; no link, no birthday.
        QCOMPARE(Main().Database().Size(), size);
        QStringList expected{"<contact>", "1"};
        expected << fields << "</contact>";
        QCOMPARE(Program().LastLines(26), expected);
        QCOMPARE(Counter(), QByteArray("1\r\n"));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        QVERIFY(!Program().Windows().LinkEditor().isVisible());
    }

    void aFailedSaveKeepsTheEditorAndTheText() {
        ContactEditor editor(Program());
        const Lines before = Main().Database().Lines().Copy();
        // The user's file cannot be replaced: a folder stands in its place.
        const QString file = Program().folder.File(QStringLiteral("db/") + User() + ".tdb");
        // The file has to go first, since mkdir fails while something of that name exists. A
        // folder blocks the write without relying on file permissions, which would not stop a
        // privileged user.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
        editor.form.OpenForNew();
        editor.Fill(QStringLiteral("Иванов"), QStringLiteral("Иван"));
        editor.Save();
        QCOMPARE(Messages().Texts(),
                 QStringList{QStringLiteral("Ошибка!\nНе удалось записать файл %1. На месте "
                                            "файла находится папка.")
                                 .arg(file)});
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.Field("SName").text(), QStringLiteral("Иванов"));
        // The contact must not stay in memory when the file was not written, or the text and the
        // file would disagree.
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(List().RowCount(), 0);
        editor.Cancel();
    }

    // Qt Test runs the test below once per row, and QFETCH finds the columns by name and needs the
    // same types. The setting applies to both link and birthday; answers are the replies to queue
    // for the questions.
    void newContactOffersItsLinkAndBirthday_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("questions");
        const QStringList both{"Сохранить ссылку контакта в \"ссылки\"?",
                               "Сохранить дату рождения контакта в календарь?"};
        QTest::newRow("1 opens the editors") << "1" << QList<bool>{} << true << QStringList{};
        QTest::newRow("2 asks, Yes") << "2" << QList<bool>{true, true} << true << both;
        QTest::newRow("2 asks, No") << "2" << QList<bool>{false, false} << false << both;
        QTest::newRow("3 does nothing") << "3" << QList<bool>{} << false << QStringList{};
    }
    void newContactOffersItsLinkAndBirthday() {
        QFETCH(QString, setting);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, opened);
        QFETCH(QStringList, questions);
        SetHeader(header::kContactWebAddress, setting.toLatin1().constData());
        SetHeader(header::kContactBirthday, setting.toLatin1().constData());
        // The questions come up during Save, so the answers have to be queued before it, link
        // first and birthday second.
        for (const bool answer : answers) {
            Messages().AnswerNext(answer);
        }
        ContactEditor editor(Program());
        editor.form.OpenForNew();
        editor.Fill(QStringLiteral("Иванов"), QStringLiteral("Иван"));
        editor.Field("WWWAddress").setText(QStringLiteral("ivanov.example"));
        editor.Field("Birth").setText(QStringLiteral("05.03.1980"));
        const std::size_t size = Main().Database().Size();
        editor.Save();

        QVERIFY(!editor.window.isVisible());
        // Only the contact's 26 lines are written in each of the four rows. Where editors open,
        // the link and the birthday are proposals that wait for their own save.
        QCOMPARE(Main().Database().Size(), size + 26);
        QCOMPARE(Messages().Texts(), questions);
        if (!questions.isEmpty()) {
            QCOMPARE(Messages().Boxes().at(0).caption, QStringLiteral("Ссылка"));
            QCOMPARE(Messages().Boxes().at(1).caption, QStringLiteral("Дата рождения"));
        }
        TForm8& link = Program().Windows().LinkEditor();
        QCOMPARE(link.isVisible(), opened);
        QCOMPARE(Program().Windows().CalendarEditor().isVisible(), opened);
        if (opened) {
            QCOMPARE(Control<QLineEdit>(link, QStringLiteral("edit")).text(), QStringLiteral("0"));
            QCOMPARE(Control<QLineEdit>(link, QStringLiteral("Name")).text(),
                     QStringLiteral("Иванов Иван"));
            QCOMPARE(Control<QComboBox>(link, QStringLiteral("Pref")).currentIndex(), 0);
            QCOMPARE(Control<QLineEdit>(link, QStringLiteral("Url")).text(),
                     QStringLiteral("ivanov.example"));
            QCOMPARE(Control<QLineEdit>(link, QStringLiteral("Text")).text(),
                     QStringLiteral("Ссылка контакта"));
            // The link editor keeps the main window disabled while it is open.
            QVERIFY(!Main().isEnabled());
            // The birthday in the next year, yearly, signal off; the editor's own new-entry
            // opening puts the current time into start and end.
            TForm5& entry = Program().Windows().CalendarEditor();
            QVERIFY(entry.isVisible());
            QCOMPARE(Control<QLineEdit>(entry, QStringLiteral("edit")).text(), QStringLiteral("0"));
            const auto field = [&](const char* name) {
                return Control<QLineEdit>(entry, QString::fromLatin1(name)).text();
            };
            // Day and month come from the birth date 05.03.1980. The year 2027 and the start time
            // 10:0 below depend on the clock the program reads during the test, so another test
            // date or time changes these constants.
            QCOMPARE(field("DD") + "." + field("DM") + "." + field("DY"),
                     QStringLiteral("05.03.2027"));
            QCOMPARE(field("Text"), QStringLiteral("День рождения: Иванов Иван"));
            QCOMPARE(field("SigH") + ":" + field("SigM"), QStringLiteral("12:00"));
            QCOMPARE(field("TSH") + ":" + field("TSM"), QStringLiteral("10:0"));
            QVERIFY(Control<QRadioButton>(entry, QStringLiteral("RepYear")).isChecked());
            QVERIFY(!Control<QCheckBox>(entry, QStringLiteral("Onsig")).isChecked());
            // Both editors are closed here so that the check after this block can expect an
            // enabled main window in each row, whether or not editors were opened.
            entry.close();
            link.close();
        }
        QVERIFY(Main().isEnabled());
    }

    void writtenAtOnceTheLinkFollowsTheContact() {
        SetHeader(header::kContactWebAddress, "0");
        SetHeader(header::kContactBirthday, "3");
        ContactEditor editor(Program());
        editor.form.OpenForNew();
        editor.Fill(QStringLiteral("Иванов"), QStringLiteral("Иван"));
        editor.Field("WWWAddress").setText(QStringLiteral("ivanov.example"));
        editor.Save();
        // The link is appended after the contact and takes the next number: contact 1, link 2. Its
        // 7 lines follow the contact's 26, so index 1 of the last 33 lines is the contact's
        // number. value() returns an empty string instead of asserting if there are fewer lines.
        QCOMPARE(Program().LastLines(7),
                 (QStringList{"<link>", "2", "Иванов Иван", "http://", "ivanov.example",
                              "Ссылка контакта", "</link>"}));
        QCOMPARE(Program().LastLines(33).value(1), QStringLiteral("1"));
        QCOMPARE(Column(Main().LinksPage().ViewWithRows(), 0), QStringList{"Иванов Иван"});
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        QVERIFY(Messages().Texts().isEmpty());
    }

    // The entry written with the contact is in the calendar list at once, and the contacts
    // list shows the contact.
    void writtenAtOnceTheBirthdayIsInTheCalendarList() {
        // The two settings work separately: here the link is off and the birthday is written at
        // once, the reverse of the test above.
        SetHeader(header::kContactWebAddress, "3");
        SetHeader(header::kContactBirthday, "0");
        ContactEditor editor(Program());
        editor.form.OpenForNew();
        editor.Fill(QStringLiteral("Иванов"), QStringLiteral("Иван"));
        editor.Field("Birth").setText(QStringLiteral("05.03.1980"));
        editor.Save();
        QCOMPARE(Column(Main().CalendarPage().ViewWithRows(), 3),
                 QStringList{"День рождения: Иванов Иван"});
        QCOMPARE(Column(List(), 0), QStringList{"Иванов"});
        QVERIFY(Messages().Texts().isEmpty());
    }

    void groupFilterAndAllContacts() {
        Program().AddRecord(RecordKind::Contact, 1, ContactFields("6", "Б", "1", "", "Работа"));
        Program().AddRecord(RecordKind::Contact, 2, ContactFields("6", "А", "2", "", ""));
        Program().AddRecord(RecordKind::Contact, 3, ContactFields("6", "В", "3", "", "Работа"));
        QCOMPARE(GroupsList().count(), 3);
        QCOMPARE(GroupsList().currentIndex(), -1);
        QCOMPARE(Column(List(), 0), (QStringList{"А", "Б", "В"}));

        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test
        // emits it itself. Работа keeps contacts 1 and 3, Семья keeps none.
        emit GroupsList().activated(GroupsList().findText(QStringLiteral("Работа")));
        QCOMPARE(Column(List(), 3), (QStringList{"1", "3"}));
        emit GroupsList().activated(GroupsList().findText(QStringLiteral("Семья")));
        QCOMPARE(List().RowCount(), 0);
        // An empty group name is a filter of its own: it selects the contacts without a group,
        // here 2, and does not lift the filter. Button14 does that.
        Main().ContactsPage().FilterByGroup(QString());
        QCOMPARE(Column(List(), 3), QStringList{"2"});

        Control<QPushButton>(Main(), QStringLiteral("Button14")).click();
        QCOMPARE(List().RowCount(), 3);
        QCOMPARE(GroupsList().currentIndex(), -1);
    }

    void groupsEditorRewritesTheListInItsOrder() {
        TForm23& groups = Program().Windows().GroupsEditor();
        auto& text = Control<QPlainTextEdit>(groups, QStringLiteral("Main"));
        Press("ToolButton63");
        QVERIFY(groups.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(text.toPlainText(), QStringLiteral("Семья\nДрузья\nРабота"));

        // Drops Друзья and swaps the other two, so that both the removal and the new order can be
        // seen afterwards.
        text.setPlainText(QStringLiteral("Работа\nСемья"));
        Control<QPushButton>(groups, QStringLiteral("Button1")).click();
        QVERIFY(!groups.isVisible());
        QVERIFY(Main().isEnabled());
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        // The filter shows the new names only once the list is filled again.
        QCOMPARE(GroupsList().itemText(0), QStringLiteral("Семья"));
        Main().ContactsPage().Fill();
        QCOMPARE(GroupsList().itemText(0), QStringLiteral("Работа"));
        QCOMPARE(GroupsList().itemText(1), QStringLiteral("Семья"));
        ContactEditor editor(Program());
        editor.form.OpenForNew();
        QCOMPARE(editor.groups.itemText(0), QStringLiteral("Работа"));
        QCOMPARE(editor.groups.count(), 2);
        editor.Cancel();

        // A name that would be taken for a tag is refused and the editor stays.
        groups.Open();
        text.setPlainText(QStringLiteral("<contact>"));
        Control<QPushButton>(groups, QStringLiteral("Button1")).click();
        QCOMPARE(Messages().Texts(),
                 QStringList{"Поле не может совпадать со служебной строкой <contact>."});
        QVERIFY(groups.isVisible());

        // Cancel changes nothing; an empty box empties the list.
        Messages().AnswerNext(true);  // "Закрыть без сохранения?"
        Control<QPushButton>(groups, QStringLiteral("Button2")).click();
        QVERIFY(!groups.isVisible());
        QVERIFY(text.toPlainText().isEmpty());
        groups.Open();
        text.clear();
        Control<QPushButton>(groups, QStringLiteral("Button1")).click();
        // The copy is local so that both iterators belong to one container. A closing tag directly
        // after the opening one means that an empty box stores no line at all, rather than one
        // empty name.
        const Lines lines = Main().Database().Lines().Copy();
        const auto open = std::find(lines.begin(), lines.end(), "<groups>");
        QVERIFY(open != lines.end());
        QCOMPARE(*(open + 1), std::string("</groups>"));
        groups.Open();
        QVERIFY(text.toPlainText().isEmpty());
        groups.close();
    }

    void extendedSearchFindsAndOpensContacts() {
        Program().AddRecord(RecordKind::Contact, 1, ContactFields("6", "Иванов", "Иван", "123"));
        Program().AddRecord(RecordKind::Contact, 2, ContactFields("6", "Сиванов", "Сидор", "124"));
        Program().AddRecord(RecordKind::Contact, 3, ContactFields("6", "Ивашов", "Пётр", "5123"));
        TForm18& search = Program().Windows().ContactSearch();
        auto& query = Control<QLineEdit>(search, QStringLiteral("SearchT"));
        auto& whole = Control<QCheckBox>(search, QStringLiteral("Full"));
        auto& results = Control<ReportView>(search, QStringLiteral("ContactsView"));
        const auto find = [&] { Control<QPushButton>(search, QStringLiteral("Button1")).click(); };

        Press("ToolButton53");
        QVERIFY(search.isVisible());
        QVERIFY(!Main().isEnabled());
        QVERIFY(Control<QRadioButton>(search, QStringLiteral("Fam")).isChecked());
        query.setText(QStringLiteral("Ив"));
        find();
        // The query has to match the start of the surname, letter case included. Сиванов has ив
        // only in the middle, and the lower-case query below finds nothing, so neither a substring
        // nor a match that ignores case is enough.
        QCOMPARE(Column(results, 2), (QStringList{"1", "3"}));
        QCOMPARE(results.Row(0).cells, (QStringList{"Иванов", "Иван", "1"}));
        query.setText(QStringLiteral("ив"));
        find();
        QCOMPARE(results.RowCount(), 0);

        Control<QRadioButton>(search, QStringLiteral("Tel")).setChecked(true);
        // The offset counts lines within the block: the telephone is fields[4], after the tag and
        // the number, hence 6. Matching from the start holds here too, as 12 leaves out 5123.
        QCOMPARE(search.SearchFieldOffset(), std::size_t(6));
        query.setText(QStringLiteral("12"));
        find();
        QCOMPARE(Column(results, 2), (QStringList{"1", "2"}));
        whole.setChecked(true);
        query.setText(QStringLiteral("124"));
        find();
        QCOMPARE(Column(results, 2), QStringList{"2"});

        // A double click opens the found contact in the contact editor.
        results.show();
        DoubleClickRow(results, 0);
        ContactEditor editor(Program());
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.number.text(), QStringLiteral("2"));
        QCOMPARE(editor.Field("SName").text(), QStringLiteral("Сиванов"));
        editor.Cancel();

        // Reopening: the field choice is back on the surname and the results are gone, the
        // query and "Целиком" stay.
        Control<QPushButton>(search, QStringLiteral("Button2")).click();
        QVERIFY(!search.isVisible());
        QVERIFY(Main().isEnabled());
        search.Open();
        QVERIFY(Control<QRadioButton>(search, QStringLiteral("Fam")).isChecked());
        QCOMPARE(results.RowCount(), 0);
        QCOMPARE(query.text(), QStringLiteral("124"));
        QVERIFY(whole.isChecked());
        search.OpenSelected();
        QCOMPARE(Messages().Texts(), QStringList{"Ни один контакт не выбран."});
        search.close();
    }

    void exportWritesTheCsvFileAndSaysWhere() {
        Program().AddRecord(RecordKind::Contact, 1,
                            ContactFields("6", "Иванов;мл.", "Иван", "123", "Работа"));
        // The toolbar and the menu each export once, hence two equal messages. The file below has
        // a single contact line, so the second run replaced the first and did not append to it.
        Press("ToolButton39");
        Control<QAction>(Main(), QStringLiteral("ExportContacts")).trigger();
        QCOMPARE(Messages().Texts(),
                 QStringList(2, "Контакты экспортированы. Файл находится в \"export/contacts\""));
        // Surname to group: after the telephone 17 empty fields, then the group.
        const QString expected = QStringLiteral("Иванов;мл.;Иван;;123") + QString(18, u';') +
                                 QStringLiteral("Работа\r\n");
        QCOMPARE(FromCp1251(Program()
                                .folder.Read(QStringLiteral("export/contacts/exported.csv"))
                                .toStdString()),
                 expected);
    }

    void webAddressAndMailOpenOnTheDesktop() {
        QStringList fields = ContactFields("6", "Иванов", "Иван");
        fields[9] = QStringLiteral("ivan@example.org");
        fields[10] = QStringLiteral("ivanov.example");
        Program().AddRecord(RecordKind::Contact, 1, fields);
        Program().AddRecord(RecordKind::Contact, 2, ContactFields("6", "Яковлев", "Яков"));
        QStringList crafted = ContactFields("6", "Юрьев", "Юрий");
        crafted[9] = QStringLiteral("yuri@example.org?attach=/etc/passwd&cc=x");
        Program().AddRecord(RecordKind::Contact, 3, crafted);
        ListCommand(List(), QStringLiteral("Перейти на веб-адрес контакта")).trigger();
        QCOMPARE(Messages().Texts(), QStringList{"Ни один контакт не выбран."});

        // By surname the rows are Иванов, Юрьев, Яковлев. Row 2 has neither address, so its two
        // commands add nothing to the opened list, while row 1 has an e-mail with more behind the
        // address.
        List().SelectRow(0);
        ListCommand(List(), QStringLiteral("Перейти на веб-адрес контакта")).trigger();
        ListCommand(List(), QStringLiteral("Отправить письмо на e-mail контакта")).trigger();
        List().SelectRow(2);
        ListCommand(List(), QStringLiteral("Перейти на веб-адрес контакта")).trigger();
        ListCommand(List(), QStringLiteral("Отправить письмо на e-mail контакта")).trigger();
        // The stored address is one address, never headers of the letter.
        List().SelectRow(1);
        ListCommand(List(), QStringLiteral("Отправить письмо на e-mail контакта")).trigger();
        QCOMPARE(Program().services.shell.opened,
                 (QStringList{"http://ivanov.example", "mailto:ivan@example.org",
                              "mailto:yuri@example.org%3Fattach%3D%2Fetc%2Fpasswd%26cc%3Dx"}));
    }
};

PLENDRA_TEST_MAIN(ContactsTest)
#include "contacts_test.moc"
