/*
 * Lists the tasks of the database and lets the user edit, delete or switch the selected one. The
 * toolbar and the list menu lead to the same methods, which work on the record number behind the
 * selection. Changes go through `changes_`, while the rows are derived from `main_.Database()` by
 * TaskRows, so a changed flag shows only after a new Fill.
 */
#include "records/tasks_page.h"

#include "records/task_records.h"
#include "widgets/cp1251.h"
#include "widgets/database_changes.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/record_editors.h"
#include "widgets/report_rows.h"
#include "widgets/report_view.h"

namespace plendra {

namespace {
const QString kNoneSelected = QStringLiteral("Ни одна задача не выбрана.");
}

// The headings follow the cell order of TaskRows: priority, flag, comment, date. Moving the second
// one means changing kTaskDoneColumn too.
TasksPage::TasksPage(QWidget* tab, MainContext& main, DatabaseChanges& changes,
                     RecordEditors& editors)
    : main_(main),
      changes_(changes),
      editors_(editors),
      TodoView(new ReportView(
          QStringLiteral("TodoView"),
          {QStringLiteral("Приоритет"), QStringLiteral("Выполнено"), QStringLiteral("Комментарий"),
           QStringLiteral("Выполнить до"), QStringLiteral("Номер")},
          {110, 85, 360, 115, 60}, tab)) {
    TodoView->setShowGrid(true);
    // Done tasks, listed after the open ones, are set apart from them at a glance.
    TodoView->SetRowsApart([done = FromCp1251(kTaskDoneText)](const ReportTable& rows, int row) {
        // The whole cell must equal the done text, which is converted from Windows-1251 once and
        // kept in the lambda.
        return rows.Cell(row, kTaskDoneColumn) == done;
    });
    PageLayout page(tab, this);
    page.AddRecordToolbar(editors, RecordKind::Task, "ToolButton36",
                          {EditButton("ToolButton37", [this] { EditSelected(); }),
                           DeleteButton("ToolButton38", [this] { DeleteSelected(); })});
    page.SetBody(TodoView);
    page.AttachListMenu(TodoView,
                        {DeleteListCommand([this] { DeleteSelected(); }),
                         EditListCommand([this] { EditSelected(); }),
                         {.text = "Поменять значение",
                          .shortcut = QKeySequence(Qt::CTRL | Qt::Key_S),
                          .run = [this] { ToggleSelected(); },
                          .icon = "done"}},
                        [this] { ToggleSelected(); });
}

void TasksPage::Fill() {
    // The lambda reads the database when it runs, so it gives the rows as they are then.
    TodoView->SetRowsWhenNeeded([this] { return ReportRows(TaskRows(main_.Database())); });
}

ReportView& TasksPage::ViewWithRows() const {
    TodoView->MakeWaitingRows();
    return *TodoView;
}

void TasksPage::EditSelected() {
    if (const auto number = SelectedRecord(*TodoView, main_, kNoneSelected)) {
        editors_.OpenRecordEditor(RecordKind::Task, *number);
    }
}

void TasksPage::DeleteSelected() {
    DeleteSelectedRecord(*TodoView, main_, changes_, RecordKind::Task, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить задачу?"), DeleteTask);
}

void TasksPage::ToggleSelected() {
    const auto number = SelectedRecord(*TodoView, main_, kNoneSelected);
    if (!number) {
        return;
    }
    const bool toggled = changes_.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
        // Only an error is passed on; the count is dropped, so a number that matches no task still
        // counts as success.
        if (const Result<int> count = ToggleTaskDone(text, *number); !count) {
            return count.Error();
        }
        return {};
    });
    if (toggled) {
        // The switched task changes its group: an open task of priority 2 moves from the second of
        // the six groups to the fifth, so the whole list is refilled.
        Fill();
    }
}

}  // namespace plendra
