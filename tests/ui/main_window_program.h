#pragma once

// What the main window's tests share: a program with one account whose header lines a test
// sets, and the ways to reach the main window's pages, menus, toolbar and tray.

#include "app/main_form.h"
#include "storage/blocks.h"
#include "storage/user_database.h"
#include "support/program_fixture.h"
#include "widgets/cp1251.h"
#include "widgets/path_conversion.h"

#include <QAction>
#include <QColor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>

#include <utility>
#include <vector>

namespace plendra::test {

inline const QString kUser = QStringLiteral("Ирина");
inline const QString kPassword = QStringLiteral("секрет");

using HeaderLines = std::vector<std::pair<std::size_t, std::string>>;

// A record block as stored: its fields are the lines between the number and the closing tag.
struct StoredRecord {
    RecordKind kind;
    RecordNumber number;
    QStringList fields;
};

// A program with one account whose header lines are changed as given, and the records
// appended, before anybody logs in.
class LoggedOutProgram {
  public:
    explicit LoggedOutProgram(const HeaderLines& changes = {},
                              const std::vector<StoredRecord>& records = {}) {
        if (!program.CreateUser(kUser, kPassword)) {
            qFatal("the test account could not be created");
        }
        const std::filesystem::path base = FileSystemPath(program.folder.Path());
        DatabaseText text;
        const LoadReport loaded = LoadDatabase(text, ToCp1251(kUser), ToCp1251(kPassword), base,
                                               ProgramFixture::kTestVerifierIterations);
        if (loaded.outcome != LoadOutcome::Loaded) {
            qFatal("the test account could not be read");
        }
        for (const auto& [line, value] : changes) {
            text.SetLine(line, value);
        }
        for (const StoredRecord& record : records) {
            Lines fields;
            for (const QString& field : record.fields) {
                fields.push_back(ToCp1251(field));
            }
            AppendRecord(text, record.kind, record.number, fields);
        }
        if (!SaveDatabase(text, ToCp1251(kUser), base).Ok()) {
            qFatal("the test account could not be written");
        }
    }

    ProgramFixture program;
};

// The main window with the user's database loaded but no setting applied yet: tests change
// lines of the database text and apply them.
class LoadedMainWindow : public LoggedOutProgram {
  public:
    LoadedMainWindow() { program.LoadUserDatabase(kUser, kPassword); }
    TForm1& Main() { return program.Main(); }
    void Set(std::size_t line, const std::string& value) {
        program.EditDatabase([&](DatabaseText& text) { text.SetLine(line, value); });
    }
};

inline QString ShownPage(TForm1& main) {
    return Control<QStackedWidget>(main, QStringLiteral("MainField")).currentWidget()->objectName();
}

inline QString StateName(TForm1& main) {
    return Control<QLabel>(main, QStringLiteral("StateName")).text();
}

inline QTableView& View(TForm1& main, const QString& name) {
    return Control<QTableView>(main, name);
}

// The item reached from the menu bar through the texts of path, or nullptr.
inline QAction* MenuItem(QMainWindow& window, const QStringList& path) {
    QList<QAction*> actions = window.menuBar()->actions();
    for (int depth = 0; depth < path.size(); ++depth) {
        QAction* found = nullptr;
        for (QAction* action : actions) {
            if (WithoutMnemonic(action->text()) == path.at(depth)) {
                found = action;
                break;
            }
        }
        if (found == nullptr || depth + 1 == path.size()) {
            return found;
        }
        if (found->menu() == nullptr) {
            return nullptr;
        }
        actions = found->menu()->actions();
    }
    return nullptr;
}

inline QAction* MainToolButton(TForm1& main, const QString& hint) {
    for (QAction* action : Control<QToolBar>(main, QStringLiteral("ToolBar1")).actions()) {
        if (action->toolTip() == hint) {
            return action;
        }
    }
    return nullptr;
}

inline QAction* TrayItem(TForm1& main, const QString& name) {
    return Control<QMenu>(main, QStringLiteral("TrayMenu")).findChild<QAction*>(name);
}

inline QColor Colour(const QWidget& control, QPalette::ColorRole role) {
    return control.palette().color(QPalette::Active, role);
}

}  // namespace plendra::test
