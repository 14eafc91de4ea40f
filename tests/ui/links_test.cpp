/*
 * Checks links from the editor through the database to the list, the shell and the exported
 * shortcut files. Tests fill the editor and save, then read the last block of the database, which
 * holds the number, name, prefix, address and comment between its tags. Saving an edited link
 * removes its old block and appends one with a new number. The prefix and the address are stored
 * apart and joined wherever the link is shown, opened or exported. The prefix choice outlives the
 * closing of the editor, so a test that depends on it has to set it.
 */
#include "app/main_form.h"
#include "records/links_page.h"
#include "records/newlink.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// The editor window with its controls looked up once by name. The base class is constructed first
// and supplies the window that the lookups use. The members are references, so the object must not
// outlive the program fixture.
struct LinkEditor : EditorControls {
    explicit LinkEditor(ProgramFixture& program)
        : EditorControls(program.Windows().LinkEditor()),
          form(program.Windows().LinkEditor()),
          name(Control<QLineEdit>(window, QStringLiteral("Name"))),
          pref(Control<QComboBox>(window, QStringLiteral("Pref"))),
          url(Control<QLineEdit>(window, QStringLiteral("Url"))),
          text(Control<QLineEdit>(window, QStringLiteral("Text"))),
          number(Control<QLineEdit>(window, QStringLiteral("number"))) {}

    // Overwrites the four inputs, so a test can call it again after a refusal; leaving out the
    // comment empties that field.
    void Fill(const QString& linkName, int prefix, const QString& address,
              const QString& comment = {}) {
        name.setText(linkName);
        pref.setCurrentIndex(prefix);
        url.setText(address);
        text.setText(comment);
    }

    // The same window the base class holds, kept under its own type for the calls that open it.
    TForm8& form;
    QLineEdit& name;
    QComboBox& pref;
    QLineEdit& url;
    QLineEdit& text;
    QLineEdit& number;
};

}  // namespace

class LinksTest : public LoggedInTest {
    Q_OBJECT

    ReportView& List() { return Main().LinksPage().ViewWithRows(); }

  private slots:

    // Saves after each added value, so every attempt gets one step further: no name, no prefix, no
    // address, then success.
    void saveChecksNamePrefixAddressInOrderThenAppends() {
        LinkEditor editor(Program());
        Control<QAction>(Main(), QStringLiteral("ToolButton26")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(editor.window.windowTitle(), QStringLiteral("Новая ссылка/редактировать  ссылку"));
        // Nothing is chosen at first, which is what lets the missing prefix be reported at all.
        QCOMPARE(editor.pref.currentIndex(), -1);
        QCOMPARE(editor.pref.count(), 6);

        editor.Save();
        editor.name.setText(QStringLiteral("Почта"));
        editor.Save();
        editor.pref.setCurrentIndex(5);
        editor.Save();
        // Three messages for three attempts: a save stops at the first missing value instead of
        // listing the rest.
        QCOMPARE(Messages().Texts(), (QStringList{"Отсутствует имя ссылки!", "Отсутствует префикс!",
                                                  "Отсутствует адрес!"}));
        QVERIFY(editor.window.isVisible());

        Type(editor.url, QStringLiteral("anna@example.org"));
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        QVERIFY(Main().isEnabled());
        QCOMPARE(
            Program().LastLines(7),
            (QStringList{"<link>", "1", "Почта", "mailto:", "anna@example.org", "", "</link>"}));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        QCOMPARE(List().Row(0).cells, (QStringList{"Почта", "", "mailto:anna@example.org", "1"}));
        // The prefix stays chosen for the next link.
        QCOMPARE(editor.pref.currentIndex(), 5);
    }

    // Two counters exist, one under the current directory and one under the program folder. The
    // new number must be the first one's 70 plus one, and the second must stay untouched.
    void newNumbersComeFromTheCounterInTheCurrentDirectory() {
        QDir(Program().folder.Path()).mkpath(QStringLiteral("cwd/db"));
        Program().folder.Write("cwd/db/counter.tpc", "70\r\n");
        Program().services.paths.SetCurrentDirectory(Program().folder.File("cwd"));
        LinkEditor editor(Program());
        editor.form.OpenForNew();
        editor.Fill(QStringLiteral("n"), 0, QStringLiteral("example.org"));
        editor.Save();
        QCOMPARE(Program().LastLines(7).value(1), QStringLiteral("71"));
        QCOMPARE(Program().folder.Read("db/counter.tpc"), QByteArray("0\r\n"));
    }

    // Tries a name equal to a tag line, letters the database's encoding lacks, and a line break.
    // Any of them would damage the line-based file, so the editor stays open and no record is
    // made.
    void refusesTextsTheDatabaseCannotHold() {
        LinkEditor editor(Program());
        editor.form.OpenForNew();
        editor.Fill(QStringLiteral("<link>"), 0, QStringLiteral("example.org"));
        editor.Save();
        editor.Fill(QStringLiteral("Сайт"), 0, QStringLiteral("example.org"),
                    QStringLiteral("ελληνικά"));
        editor.Save();
        // A pasted address may bring a line break along; a lone CR splits a line as well.
        editor.Fill(QStringLiteral("Сайт"), 0, QStringLiteral("example.org\r<note>"));
        editor.Save();
        // The refused letters are named once each, in order of appearance: the doubled λ of
        // "ελληνικά" shows as a single one.
        QCOMPARE(Messages().Texts(),
                 (QStringList{"Поле не может совпадать со служебной строкой <link>.",
                              "Текст содержит символы, которые нельзя сохранить: εληνικά.",
                              "Поле не может содержать перевод строки."}));
        QVERIFY(editor.window.isVisible());
        QVERIFY(Program().RecordBlock(RecordKind::Link, 1).isEmpty());
        editor.Cancel();
    }

    // The stored prefix is not among the choices, so the editor cannot select it and keeps what
    // was chosen before.
    void editingKeepsAnUnknownPrefixSelectionAndGivesANewNumber() {
        Program().AddRecord(RecordKind::Link, 3, {"Старый", "gopher://", "old.example", "комм."});
        Program().AddRecord(RecordKind::Link, 4, {"Другой", "ftp://", "files.example", ""});
        LinkEditor editor(Program());
        editor.form.OpenForNew();
        // Sets a known choice and closes the editor, which keeps it; without this step the later
        // check for index 1 would prove nothing.
        editor.pref.setCurrentIndex(1);
        editor.Cancel();

        QCOMPARE(Column(List(), 0), (QStringList{"Другой", "Старый"}));
        // Rows are sorted by name, so row 1 is "Старый", the record numbered 3.
        List().SelectRow(1);
        ListCommand(List(), QStringLiteral("Редактировать")).trigger();
        QVERIFY(editor.window.isVisible());
        // The edit field is "1" while an existing link is open and goes back to "0" after a save
        // or a close.
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QCOMPARE(editor.number.text(), QStringLiteral("3"));
        QCOMPARE(editor.name.text(), QStringLiteral("Старый"));
        QCOMPARE(editor.pref.currentIndex(), 1);
        QCOMPARE(editor.url.text(), QStringLiteral("old.example"));
        QCOMPARE(editor.text.text(), QStringLiteral("комм."));

        editor.pref.setCurrentIndex(2);
        editor.Save();
        // The old block is gone and the link stands at the end with number 1, as the counter, not
        // the old number, supplies it; link 4 must stay whole.
        QVERIFY(Program().RecordBlock(RecordKind::Link, 3).isEmpty());
        QCOMPARE(Program().LastLines(7), (QStringList{"<link>", "1", "Старый", "ftp://",
                                                      "old.example", "комм.", "</link>"}));
        QCOMPARE(Program().RecordBlock(RecordKind::Link, 4).size(), 7);
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
    }

    void closingClearsAllButThePrefix() {
        Program().AddRecord(RecordKind::Link, 3, {"n", "news://", "group", "c"});
        LinkEditor editor(Program());
        editor.form.OpenLinkEditor(3);
        editor.window.close();
        QVERIFY(Main().isEnabled());
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
        QVERIFY(editor.name.text().isEmpty() && editor.url.text().isEmpty() &&
                editor.text.text().isEmpty());
        QCOMPARE(editor.pref.currentIndex(), 4);

        // A number without a link shows nothing.
        editor.form.OpenLinkEditor(99);
        QVERIFY(!editor.window.isVisible());
    }

    void doubleClickOpensTheFullAddress() {
        Program().AddRecord(RecordKind::Link, 3, {"Письмо", "mailto:", "anna@example.org", ""});
        // The window and the links page must be showing for the double click to land on a row.
        Main().show();
        Main().ShowPage(TForm1::kLinksPage);
        DoubleClickRow(List(), 0);
        QCOMPARE(Program().services.shell.opened, QStringList{"mailto:anna@example.org"});
        QVERIFY(!Program().Windows().LinkEditor().isVisible());

        // Without a selected row, opening must do nothing: no second address goes to the shell and
        // no message appears.
        List().clearSelection();
        Main().LinksPage().OpenSelected();
        QCOMPARE(Program().services.shell.opened.size(), 1);
        QVERIFY(Messages().Boxes().empty());
    }

    // The shortcuts go below the current directory, not the program folder, and no message reports
    // it. A colon is not allowed in a Windows file name, so the link "a:b" becomes a_b.url.
    void exportWritesShortcutsSilentlyInTheCurrentDirectory() {
        Program().AddRecord(RecordKind::Link, 3, {"Сайт", "http://", "example.org", ""});
        Program().AddRecord(RecordKind::Link, 4, {"a:b", "ftp://", "f.example", ""});
        QVERIFY(QDir(Program().folder.Path()).mkdir(QStringLiteral("cwd")));
        Program().services.paths.SetCurrentDirectory(Program().folder.File("cwd"));
        Control<QAction>(Main(), QStringLiteral("ToolButton59")).trigger();
        QVERIFY(Messages().Boxes().empty());
        QCOMPARE(Program().folder.Read("cwd/export/links/Сайт.url"),
                 QByteArray("[DEFAULT]\r\nBASEURL=http://example.org\r\n[InternetShortcut]\r\n"
                            "URL=http://example.org\r\n"));
        QVERIFY(!Program().folder.Read("cwd/export/links/a_b.url").isEmpty());
        QVERIFY(!QFile::exists(Program().folder.File("export/links/Сайт.url")));
    }
};

PLENDRA_TEST_MAIN(LinksTest)
#include "links_test.moc"
