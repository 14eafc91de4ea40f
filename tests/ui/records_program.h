#pragma once

#include "app/cp1251.h"
#include "app/main_form.h"
#include "app/path_conversion.h"
#include "app/report_view.h"
#include "storage/blocks.h"
#include "storage/user_database.h"
#include "support/program_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <algorithm>

namespace plendra::test {

// The program with a fresh user's database loaded and the lists filled, for the tests of the
// notes, links and tasks pages and their editors.
class RecordsProgram {
  public:
    RecordsProgram() {
        if (!program.CreateUser(user(), QStringLiteral("пароль")) ||
            main().LoadDatabase(user(), QStringLiteral("пароль")) != TForm1::LoginResult::Loaded) {
            qFatal("the test account could not be made");
        }
        main().RefreshAllLists();
        main().setEnabled(true);
    }

    static QString user() { return QStringLiteral("Анна"); }
    TForm1& main() { return program.main(); }
    DatabaseText& database() { return main().database(); }
    ScriptedMessages& messages() { return program.services.messages; }

    // Appends a record block as stored data and refills the lists.
    void Add(RecordKind kind, RecordNumber number, const QStringList& fields) {
        Lines lines;
        for (const QString& field : fields) {
            lines.push_back(ToCp1251(field));
        }
        AppendRecord(database(), kind, number, lines);
        main().RefreshAllLists();
    }

    // The database text last written to the user's file.
    Lines SavedLines() {
        DatabaseText saved;
        LoadDatabase(saved, ToCp1251(user()), ToCp1251(QStringLiteral("пароль")),
                     FileSystemPath(program.folder.path()));
        return saved.lines();
    }

    // The lines of the block with the record number in the database text (Unicode), empty
    // when there is none.
    QStringList Block(RecordKind kind, RecordNumber number) {
        const auto found = FindRecord(database(), kind, number);
        if (!found.ok() || !found->has_value()) {
            return {};
        }
        const std::size_t length = BlockLength(database(), kind, **found).value();
        QStringList lines;
        for (std::size_t line = **found; line < **found + length; ++line) {
            lines << FromCp1251(database().line(line));
        }
        return lines;
    }

    // The lines after the last "count" record lines are the newest block.
    QStringList LastLines(std::size_t count) {
        QStringList lines;
        for (std::size_t line = database().size() - count; line < database().size(); ++line) {
            lines << FromCp1251(database().line(line));
        }
        return lines;
    }

    ProgramFixture program;
};

template <typename T>
T& Control(QWidget& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    if (control == nullptr) {
        qFatal("no control %s", qPrintable(name));
    }
    return *control;
}

// A toolbar button of a page by its design name.
inline QAction& PageButton(QWidget& window, const QString& name) {
    return Control<QAction>(window, name);
}

// A command of a list's pop-up menu by its text.
inline QAction& ListCommand(ReportView& view, const QString& text) {
    const QList<QAction*> actions = view.actions();
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [&text](QAction* action) { return action->text() == text; });
    if (found == actions.end()) {
        qFatal("no list command %s", qPrintable(text));
    }
    return **found;
}

// The texts of one column of a list, top to bottom.
inline QStringList Column(const ReportView& view, int column) {
    QStringList texts;
    for (int row = 0; row < view.RowCount(); ++row) {
        texts << view.Row(row).cells.value(column);
    }
    return texts;
}

// Double-clicks the row as the user does.
inline void DoubleClickRow(ReportView& view, int row) {
    const QRect cell = view.visualRect(view.model()->index(row, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
}

// Types Latin-1 text key by key.
inline void Type(QLineEdit& field, const QString& text) {
    field.setFocus();
    QTest::keyClicks(&field, text);
}

}  // namespace plendra::test
