#include "records/links_page.h"
#include "records/newlink.h"
#include "records_program.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace plendra;
using namespace plendra::test;

namespace {

struct LinkEditor {
    explicit LinkEditor(RecordsProgram& program)
        : window(program.program.windows().linkEditor()),
          name(Control<QLineEdit>(window, QStringLiteral("Name"))),
          pref(Control<QComboBox>(window, QStringLiteral("Pref"))),
          url(Control<QLineEdit>(window, QStringLiteral("Url"))),
          text(Control<QLineEdit>(window, QStringLiteral("Text"))),
          edit(Control<QLineEdit>(window, QStringLiteral("edit"))),
          number(Control<QLineEdit>(window, QStringLiteral("number"))) {}

    void Save() { Control<QPushButton>(window, QStringLiteral("Button1")).click(); }
    void Cancel() { Control<QPushButton>(window, QStringLiteral("Button2")).click(); }

    TForm8& window;
    QLineEdit& name;
    QComboBox& pref;
    QLineEdit& url;
    QLineEdit& text;
    QLineEdit& edit;
    QLineEdit& number;
};

}  // namespace

class LinksTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void saveChecksNamePrefixAddressInOrderThenAppends() {
        RecordsProgram program;
        LinkEditor editor(program);
        PageButton(program.main(), QStringLiteral("ToolButton26")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(!program.main().isEnabled());
        QCOMPARE(editor.pref.currentIndex(), -1);
        QCOMPARE(editor.pref.count(), 6);

        editor.Save();
        editor.name.setText(QStringLiteral("Почта"));
        editor.Save();
        editor.pref.setCurrentIndex(5);
        editor.Save();
        QCOMPARE(
            program.messages().texts(),
            (QStringList{"Отсутствует имя ссылки!", "Отсутствует префикс!", "Отсутствует адрес!"}));
        QVERIFY(editor.window.isVisible());

        Type(editor.url, QStringLiteral("anna@example.org"));
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        QVERIFY(program.main().isEnabled());
        QCOMPARE(program.LastLines(7), (QStringList{"<link>", "1", "Почта",
                                                    "mailto:", "anna@example.org", "", "</link>"}));
        QCOMPARE(program.SavedLines(), program.database().lines());
        ReportView& list = program.main().linksPage().view();
        QCOMPARE(list.Row(0).cells, (QStringList{"Почта", "", "mailto:anna@example.org", "1"}));
        // The prefix stays chosen for the next link.
        QCOMPARE(editor.pref.currentIndex(), 5);
    }

    void refusesTextsTheDatabaseCannotHold() {
        RecordsProgram program;
        LinkEditor editor(program);
        editor.window.OpenForNew();
        editor.name.setText(QStringLiteral("<link>"));
        editor.pref.setCurrentIndex(0);
        editor.url.setText(QStringLiteral("example.org"));
        editor.Save();
        editor.name.setText(QStringLiteral("Сайт"));
        editor.text.setText(QStringLiteral("ελληνικά"));
        editor.Save();
        QCOMPARE(program.messages().texts(),
                 (QStringList{"Поле не может совпадать со служебной строкой <link>.",
                              "Текст содержит символы, которые нельзя сохранить: εληνικά."}));
        QVERIFY(editor.window.isVisible());
        QVERIFY(program.Block(RecordKind::Link, 1).isEmpty());
        editor.Cancel();
    }

    void editingKeepsAnUnknownPrefixSelectionAndGivesANewNumber() {
        RecordsProgram program;
        program.Add(RecordKind::Link, 3, {"Старый", "gopher://", "old.example", "комм."});
        program.Add(RecordKind::Link, 4, {"Другой", "ftp://", "files.example", ""});
        LinkEditor editor(program);
        editor.window.OpenForNew();
        editor.pref.setCurrentIndex(1);
        editor.Cancel();

        ReportView& list = program.main().linksPage().view();
        QCOMPARE(Column(list, 0), (QStringList{"Другой", "Старый"}));
        list.SelectRow(1);
        ListCommand(list, QStringLiteral("Редактировать")).trigger();
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QCOMPARE(editor.number.text(), QStringLiteral("3"));
        QCOMPARE(editor.name.text(), QStringLiteral("Старый"));
        QCOMPARE(editor.pref.currentIndex(), 1);
        QCOMPARE(editor.url.text(), QStringLiteral("old.example"));
        QCOMPARE(editor.text.text(), QStringLiteral("комм."));

        editor.pref.setCurrentIndex(2);
        editor.Save();
        QVERIFY(program.Block(RecordKind::Link, 3).isEmpty());
        QCOMPARE(program.LastLines(7), (QStringList{"<link>", "1", "Старый", "ftp://",
                                                    "old.example", "комм.", "</link>"}));
        QCOMPARE(program.Block(RecordKind::Link, 4).size(), 7);
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
    }

    void closingClearsAllButThePrefix() {
        RecordsProgram program;
        program.Add(RecordKind::Link, 3, {"n", "news://", "group", "c"});
        LinkEditor editor(program);
        editor.window.OpenLinkEditor(3);
        editor.window.close();
        QVERIFY(program.main().isEnabled());
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
        QVERIFY(editor.name.text().isEmpty() && editor.url.text().isEmpty() &&
                editor.text.text().isEmpty());
        QCOMPARE(editor.pref.currentIndex(), 4);

        // A number without a link shows nothing.
        editor.window.OpenLinkEditor(99);
        QVERIFY(!editor.window.isVisible());
    }

    void doubleClickOpensTheFullAddress() {
        RecordsProgram program;
        program.Add(RecordKind::Link, 3, {"Письмо", "mailto:", "anna@example.org", ""});
        program.main().show();
        program.main().ShowPage(TForm1::kLinksPage);
        ReportView& list = program.main().linksPage().view();
        DoubleClickRow(list, 0);
        QCOMPARE(program.program.services.shell.opened, QStringList{"mailto:anna@example.org"});
        QVERIFY(!program.program.windows().linkEditor().isVisible());

        list.clearSelection();
        program.main().linksPage().OpenSelected();
        QCOMPARE(program.program.services.shell.opened.size(), 1);
        QVERIFY(program.messages().boxes().empty());
    }

    void commandsWithoutASelectedRowSayNoLinkIsChosen() {
        RecordsProgram program;
        program.Add(RecordKind::Link, 3, {"n", "http://", "a", ""});
        ReportView& list = program.main().linksPage().view();
        PageButton(program.main(), QStringLiteral("ToolButton27")).trigger();
        PageButton(program.main(), QStringLiteral("ToolButton28")).trigger();
        ListCommand(list, QStringLiteral("Удалить")).trigger();
        QCOMPARE(program.messages().texts(),
                 QStringList(3, QStringLiteral("Ни одна ссылка не выбрана.")));

        list.SelectRow(0);
        program.messages().AnswerNext(true);
        PageButton(program.main(), QStringLiteral("ToolButton28")).trigger();
        QCOMPARE(program.messages().boxes().back().caption, QStringLiteral("Удаление"));
        QCOMPARE(program.messages().boxes().back().text,
                 QStringLiteral("Вы уверены, что хотите удалить ссылку?"));
        QVERIFY(program.Block(RecordKind::Link, 3).isEmpty());
        QCOMPARE(list.RowCount(), 0);
    }

    void exportWritesShortcutsSilently() {
        RecordsProgram program;
        program.Add(RecordKind::Link, 3, {"Сайт", "http://", "example.org", ""});
        program.Add(RecordKind::Link, 4, {"a:b", "ftp://", "f.example", ""});
        QDir(program.program.folder.file("export/links")).removeRecursively();
        PageButton(program.main(), QStringLiteral("ToolButton59")).trigger();
        QVERIFY(program.messages().boxes().empty());
        QCOMPARE(program.program.folder.read("export/links/Сайт.url"),
                 QByteArray("[DEFAULT]\r\nBASEURL=http://example.org\r\n[InternetShortcut]\r\n"
                            "URL=http://example.org\r\n"));
        QVERIFY(!program.program.folder.read("export/links/a_b.url").isEmpty());
    }
};

QTEST_MAIN(LinksTest)
#include "links_test.moc"
