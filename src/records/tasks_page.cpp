#include "records/tasks_page.h"

#include "app/main_context.h"
#include "app/page_layout.h"
#include "app/program_windows.h"
#include "app/report_view.h"
#include "records/newtodo.h"
#include "records/record_list.h"
#include "records/task_records.h"

namespace plendra {

namespace {
const QString kNoneSelected = QStringLiteral("Ни одна задача не выбрана.");
}

TasksPage::TasksPage(QWidget* tab, MainContext& main, ProgramWindows& windows)
    : main_(main),
      windows_(windows),
      TodoView(new ReportView(
          QStringLiteral("TodoView"),
          {QStringLiteral("Приоритет"), QStringLiteral("Выполнено"), QStringLiteral("Комментарий"),
           QStringLiteral("Выполнить до"), QStringLiteral("Номер")},
          {150, 80, 400, 100, 50}, tab)) {
    TodoView->setShowGrid(true);
    PageLayout page(tab, this);
    page.AddRecordToolbar(main, RecordKind::Task, "ToolButton36",
                          {{"ToolButton37", "edit", "Редактировать", [this] { EditSelected(); }},
                           {"ToolButton38", "delete", "Удалить", [this] { DeleteSelected(); }}});
    page.SetBody(TodoView);
    page.AttachListMenu(
        TodoView,
        {{"Удалить", QKeySequence(Qt::Key_Delete), [this] { DeleteSelected(); }},
         {"Редактировать", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { EditSelected(); }},
         {"Поменять значение", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { ToggleSelected(); }}},
        [this] { ToggleSelected(); });
}

void TasksPage::Fill() {
    TodoView->SetRows(ReportRows(TaskRows(main_.database())));
}

void TasksPage::EditSelected() {
    if (const auto number = SelectedRecord(*TodoView, main_, kNoneSelected)) {
        windows_.taskEditor().OpenTaskEditor(*number);
    }
}

void TasksPage::DeleteSelected() {
    DeleteSelectedRecord(*TodoView, main_, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить задачу?"), DeleteTask);
}

void TasksPage::ToggleSelected() {
    const auto number = SelectedRecord(*TodoView, main_, kNoneSelected);
    if (!number) {
        return;
    }
    if (const Result<int> toggled = ToggleTaskDone(main_.database(), *number); !toggled) {
        ShowFailure(main_, toggled.Error());
        return;
    }
    main_.SaveDatabase();
    Fill();
}

}  // namespace plendra
