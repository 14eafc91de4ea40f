#pragma once

#include "storage/blocks.h"

#include <QKeySequence>

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QMenu;
class QObject;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace plendra {

class RecordEditors;

// A button of a page toolbar. A command without run is shown, disabled.
struct ToolbarCommand {
    const char* designName;
    const char* icon;
    const char* hint;
    std::function<void()> run = {};
    // Sets the button apart from the ones before it.
    bool startsGroup = false;
    // A command kept for completeness that no visible control offers.
    bool hidden = false;
};

// A command of a list's context menu; its shortcut works while the list has the focus. A
// command without run is shown disabled.
struct ListMenuCommand {
    const char* text;
    QKeySequence shortcut = {};
    std::function<void()> run = {};
    const char* designName = nullptr;
    // Sets the command apart from the ones before it.
    bool startsGroup = false;
    // The picture of the toolbar button that runs the same command.
    const char* icon = nullptr;
};

// The commands every record page offers on its selected row, with the same pictures, hints
// and shortcuts on each page: the toolbar buttons after "Новый" and the list commands.
ToolbarCommand EditButton(const char* designName, std::function<void()> run);
ToolbarCommand DeleteButton(const char* designName, std::function<void()> run);
// "Редактировать", Ctrl+E.
ListMenuCommand EditListCommand(std::function<void()> run, const char* designName = nullptr);
// "Удалить", Delete.
ListMenuCommand DeleteListCommand(std::function<void()> run, const char* designName = nullptr);

// Lays out one page of the main window the way every page looks: a margin around it, the
// toolbar rows on top, then the body (the list, or what holds it) taking the height left.
// Commands run in the context of owner, the page object, so none runs once it is gone.
class PageLayout {
  public:
    PageLayout(QWidget* tab, QObject* owner);

    // The first toolbar of a record page: "Новый" for kind, named newButton, then commands.
    QToolBar* AddRecordToolbar(RecordEditors& editors, RecordKind kind, const char* newButton,
                               std::initializer_list<ToolbarCommand> commands);
    // A further toolbar row, looking like the first (the contacts page's group filter).
    QToolBar* AddToolRow();
    void AddCommands(QToolBar* toolbar, std::initializer_list<ToolbarCommand> commands);

    // A row at its natural height.
    void AddRow(QWidget* row);
    // The body below the rows; it takes the height left, and focus goes to focusTarget (the
    // body itself when none is given) when the page is shown.
    void SetBody(QWidget* body, QWidget* focusTarget = nullptr);
    // Leaves the height below the rows empty (a page without a body).
    void EndRows();

    // Gives list its context menu with commands, and runs onDoubleClick on a double click, on a
    // row or on the list's empty part.
    QMenu* AttachListMenu(QAbstractItemView* list, std::initializer_list<ListMenuCommand> commands,
                          std::function<void()> onDoubleClick = {});

  private:
    QWidget* tab_;
    QObject* owner_;
    QVBoxLayout* layout_;
    // The toolbars' last button: Tab goes from it to the body.
    QWidget* lastButton_ = nullptr;
};

// Runs run, in the context of owner, on a double click on a row of list or on its empty part
// (where no row is selected, as the command then reports), and on Enter in the list.
void AttachDoubleClick(QAbstractItemView* list, QObject* owner, std::function<void()> run);

// Runs run, in the context of owner, on Enter in list, for the keyboard.
void AttachEnter(QAbstractItemView* list, QObject* owner, std::function<void()> run);

}  // namespace plendra
