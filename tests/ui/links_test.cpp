#include "app/main_form.h"
#include "records/links_page.h"
#include "records/newlink.h"
#include "support/program_fixture.h"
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

struct LinkEditor : EditorControls {
    explicit LinkEditor(ProgramFixture& program)
        : EditorControls(program.windows().linkEditor()),
          form(program.windows().linkEditor()),
          name(Control<QLineEdit>(window, QStringLiteral("Name"))),
          pref(Control<QComboBox>(window, QStringLiteral("Pref"))),
          url(Control<QLineEdit>(window, QStringLiteral("Url"))),
          text(Control<QLineEdit>(window, QStringLiteral("Text"))),
          number(Control<QLineEdit>(window, QStringLiteral("number"))) {}

    void Fill(const QString& linkName, int prefix, const QString& address,
              const QString& comment = {}) {
        name.setText(linkName);
        pref.setCurrentIndex(prefix);
        url.setText(address);
        text.setText(comment);
    }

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

    ReportView& list() { return main().linksPage().view(); }

  private slots:

    void saveChecksNamePrefixAddressInOrderThenAppends() {
        LinkEditor editor(program());
        Control<QAction>(main(), QStringLiteral("ToolButton26")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(!main().isEnabled());
        QCOMPARE(editor.window.windowTitle(), QStringLiteral("Новая ссылка/редактировать  ссылку"));
        QCOMPARE(editor.pref.currentIndex(), -1);
        QCOMPARE(editor.pref.count(), 6);

        editor.Save();
        editor.name.setText(QStringLiteral("Почта"));
        editor.Save();
        editor.pref.setCurrentIndex(5);
        editor.Save();
        QCOMPARE(messages().texts(), (QStringList{"Отсутствует имя ссылки!", "Отсутствует префикс!",
                                                  "Отсутствует адрес!"}));
        QVERIFY(editor.window.isVisible());

        Type(editor.url, QStringLiteral("anna@example.org"));
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        QVERIFY(main().isEnabled());
        QCOMPARE(
            program().LastLines(7),
            (QStringList{"<link>", "1", "Почта", "mailto:", "anna@example.org", "", "</link>"}));
        QCOMPARE(SavedDatabase(), main().Database().Lines());
        QCOMPARE(list().Row(0).cells, (QStringList{"Почта", "", "mailto:anna@example.org", "1"}));
        // The prefix stays chosen for the next link.
        QCOMPARE(editor.pref.currentIndex(), 5);
    }

    void newNumbersComeFromTheCounterInTheCurrentDirectory() {
        QDir(program().folder.path()).mkpath(QStringLiteral("cwd/db"));
        program().folder.write("cwd/db/counter.tpc", "70\r\n");
        program().services.paths.SetCurrentDirectory(program().folder.file("cwd"));
        LinkEditor editor(program());
        editor.form.OpenForNew();
        editor.Fill(QStringLiteral("n"), 0, QStringLiteral("example.org"));
        editor.Save();
        QCOMPARE(program().LastLines(7).value(1), QStringLiteral("71"));
        QCOMPARE(program().folder.read("db/counter.tpc"), QByteArray("0\r\n"));
    }

    void refusesTextsTheDatabaseCannotHold() {
        LinkEditor editor(program());
        editor.form.OpenForNew();
        editor.Fill(QStringLiteral("<link>"), 0, QStringLiteral("example.org"));
        editor.Save();
        editor.Fill(QStringLiteral("Сайт"), 0, QStringLiteral("example.org"),
                    QStringLiteral("ελληνικά"));
        editor.Save();
        // A pasted address may bring a line break along; a lone CR splits a line as well.
        editor.Fill(QStringLiteral("Сайт"), 0, QStringLiteral("example.org\r<note>"));
        editor.Save();
        QCOMPARE(messages().texts(),
                 (QStringList{"Поле не может совпадать со служебной строкой <link>.",
                              "Текст содержит символы, которые нельзя сохранить: εληνικά.",
                              "Поле не может содержать перевод строки."}));
        QVERIFY(editor.window.isVisible());
        QVERIFY(program().RecordBlock(RecordKind::Link, 1).isEmpty());
        editor.Cancel();
    }

    void editingKeepsAnUnknownPrefixSelectionAndGivesANewNumber() {
        program().AddRecord(RecordKind::Link, 3, {"Старый", "gopher://", "old.example", "комм."});
        program().AddRecord(RecordKind::Link, 4, {"Другой", "ftp://", "files.example", ""});
        LinkEditor editor(program());
        editor.form.OpenForNew();
        editor.pref.setCurrentIndex(1);
        editor.Cancel();

        QCOMPARE(Column(list(), 0), (QStringList{"Другой", "Старый"}));
        list().SelectRow(1);
        ListCommand(list(), QStringLiteral("Редактировать")).trigger();
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QCOMPARE(editor.number.text(), QStringLiteral("3"));
        QCOMPARE(editor.name.text(), QStringLiteral("Старый"));
        QCOMPARE(editor.pref.currentIndex(), 1);
        QCOMPARE(editor.url.text(), QStringLiteral("old.example"));
        QCOMPARE(editor.text.text(), QStringLiteral("комм."));

        editor.pref.setCurrentIndex(2);
        editor.Save();
        QVERIFY(program().RecordBlock(RecordKind::Link, 3).isEmpty());
        QCOMPARE(program().LastLines(7), (QStringList{"<link>", "1", "Старый", "ftp://",
                                                      "old.example", "комм.", "</link>"}));
        QCOMPARE(program().RecordBlock(RecordKind::Link, 4).size(), 7);
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
    }

    void closingClearsAllButThePrefix() {
        program().AddRecord(RecordKind::Link, 3, {"n", "news://", "group", "c"});
        LinkEditor editor(program());
        editor.form.OpenLinkEditor(3);
        editor.window.close();
        QVERIFY(main().isEnabled());
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
        QVERIFY(editor.name.text().isEmpty() && editor.url.text().isEmpty() &&
                editor.text.text().isEmpty());
        QCOMPARE(editor.pref.currentIndex(), 4);

        // A number without a link shows nothing.
        editor.form.OpenLinkEditor(99);
        QVERIFY(!editor.window.isVisible());
    }

    void doubleClickOpensTheFullAddress() {
        program().AddRecord(RecordKind::Link, 3, {"Письмо", "mailto:", "anna@example.org", ""});
        main().show();
        main().ShowPage(TForm1::kLinksPage);
        DoubleClickRow(list(), 0);
        QCOMPARE(program().services.shell.opened, QStringList{"mailto:anna@example.org"});
        QVERIFY(!program().windows().linkEditor().isVisible());

        list().clearSelection();
        main().linksPage().OpenSelected();
        QCOMPARE(program().services.shell.opened.size(), 1);
        QVERIFY(messages().boxes().empty());
    }

    void commandsWithoutASelectedRowSayNoLinkIsChosen() {
        program().AddRecord(RecordKind::Link, 3, {"n", "http://", "a", ""});
        Control<QAction>(main(), QStringLiteral("ToolButton27")).trigger();
        Control<QAction>(main(), QStringLiteral("ToolButton28")).trigger();
        ListCommand(list(), QStringLiteral("Удалить")).trigger();
        QCOMPARE(messages().texts(), QStringList(3, QStringLiteral("Ни одна ссылка не выбрана.")));

        list().SelectRow(0);
        messages().AnswerNext(true);
        Control<QAction>(main(), QStringLiteral("ToolButton28")).trigger();
        QCOMPARE(messages().boxes().back().caption, QStringLiteral("Удаление"));
        QCOMPARE(messages().boxes().back().text,
                 QStringLiteral("Вы уверены, что хотите удалить ссылку?"));
        QVERIFY(program().RecordBlock(RecordKind::Link, 3).isEmpty());
        QCOMPARE(list().RowCount(), 0);
    }

    void exportWritesShortcutsSilentlyInTheCurrentDirectory() {
        program().AddRecord(RecordKind::Link, 3, {"Сайт", "http://", "example.org", ""});
        program().AddRecord(RecordKind::Link, 4, {"a:b", "ftp://", "f.example", ""});
        QVERIFY(QDir(program().folder.path()).mkdir(QStringLiteral("cwd")));
        program().services.paths.SetCurrentDirectory(program().folder.file("cwd"));
        Control<QAction>(main(), QStringLiteral("ToolButton59")).trigger();
        QVERIFY(messages().boxes().empty());
        QCOMPARE(program().folder.read("cwd/export/links/Сайт.url"),
                 QByteArray("[DEFAULT]\r\nBASEURL=http://example.org\r\n[InternetShortcut]\r\n"
                            "URL=http://example.org\r\n"));
        QVERIFY(!program().folder.read("cwd/export/links/a_b.url").isEmpty());
        QVERIFY(!QFile::exists(program().folder.file("export/links/Сайт.url")));
    }
};

QTEST_MAIN(LinksTest)
#include "links_test.moc"
