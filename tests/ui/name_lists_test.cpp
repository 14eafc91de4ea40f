// The three editors of name lists: groups, categories and places, one name per line.

#include "app/main_form.h"
#include "app/program_windows.h"
#include "calendar/editcateg.h"
#include "calendar/editplaces.h"
#include "contacts/editgroups.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

using namespace plendra;
using namespace plendra::test;

class NameListsTest : public LoggedInTest {
    Q_OBJECT

    struct Editor {
        const char* name;
        NameListEditor* window;
        QString open;
        QString close;
    };

    std::vector<Editor> Editors() {
        ProgramWindows& windows = Program().Windows();
        return {{"groups", &windows.GroupsEditor(), "<groups>", "</groups>"},
                {"categories", &windows.CategoriesEditor(), "<categories>", "</categories>"},
                {"places", &windows.PlacesEditor(), "<places>", "</places>"}};
    }

    QStringList Names(const Editor& editor) {
        QStringList names;
        const Lines lines = Main().Database().Lines().Copy();
        auto line = std::find(lines.begin(), lines.end(), ToCp1251(editor.open));
        for (++line; line != lines.end() && *line != ToCp1251(editor.close); ++line) {
            names << FromCp1251(*line);
        }
        return names;
    }

    static void Save(const Editor& editor) {
        Control<QPushButton>(*editor.window, QStringLiteral("Button1")).click();
    }

  private slots:
    // Ctrl+End and Enter start a new line after the last name, not after an empty one.
    void aNameTypedAtTheEndFollowsTheLastName() {
        for (const Editor& editor : Editors()) {
            const QStringList before = Names(editor);
            QVERIFY2(!before.isEmpty() && !before.last().isEmpty(), editor.name);
            editor.window->Open();
            auto& memo = Control<QPlainTextEdit>(*editor.window, QStringLiteral("Main"));
            QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(&memo, Qt::Key_Return);
            memo.insertPlainText(QStringLiteral("Клуб"));
            Save(editor);
            QCOMPARE(Names(editor), before + QStringList{"Клуб"});
        }
    }

    // A list whose last name is empty (a calendar entry saved with an empty place adds one)
    // comes back unchanged from an opening and a save.
    void anEmptyLastNameSurvivesOpeningAndSaving() {
        for (const Editor& editor : Editors()) {
            editor.window->Open();
            Control<QPlainTextEdit>(*editor.window, QStringLiteral("Main"))
                .setPlainText(QStringLiteral("Дом\n\n"));
            Save(editor);
            QCOMPARE(Names(editor), (QStringList{"Дом", ""}));
            editor.window->Open();
            Save(editor);
            QVERIFY2(Names(editor) == (QStringList{"Дом", ""}), editor.name);
        }
    }
};

PLENDRA_TEST_MAIN(NameListsTest)
#include "name_lists_test.moc"
