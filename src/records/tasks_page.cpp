#include "records/tasks_page.h"

#include "widgets/report_rows.h"
#include "records/task_records.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/report_view.h"

namespace plendra {

namespace {
const QString kNoneSelected = QStringLiteral("Ни одна задача не выбрана.");
}

TasksPage::TasksPage(QWidget* tab, MainContext& main)
    : main_(main),
      TodoView(new ReportView(
          QStringLiteral("TodoView"),
          {QStringLiteral("Приоритет"), QStringLiteral("Выполнено"), QStringLiteral("Комментарий"),
           QStringLiteral("Выполнить до"), QStringLiteral("Номер")},
          {110, 85, 360, 115, 60}, tab)) {
    TodoView->setShowGrid(true);
    PageLayout page(tab, this);
    page.AddRecordToolbar(
        main, RecordKind::Task, "ToolButton36",
        {{.designName = "ToolButton37",
          .icon = "edit",
          .hint = "Редактировать",
          .run = [this] { EditSelected(); }},
         {.designName = "ToolButton38", .icon = "delete", .hint = "Удалить", .run = [this] {
              DeleteSelected();
          }}});
    page.SetBody(TodoView);
    page.AttachListMenu(TodoView,
                        {{.text = "Удалить",
                          .shortcut = QKeySequence(Qt::Key_Delete),
                          .run = [this] { DeleteSelected(); },
                          .icon = "delete"},
                         {.text = "Редактировать",
                          .shortcut = QKeySequence(Qt::CTRL | Qt::Key_E),
                          .run = [this] { EditSelected(); },
                          .icon = "edit"},
                         {.text = "Поменять значение",
                          .shortcut = QKeySequence(Qt::CTRL | Qt::Key_S),
                          .run = [this] { ToggleSelected(); },
                          .icon = "done"}},
                        [this] { ToggleSelected(); });
}

void TasksPage::Fill() {
    TodoView->SetRows(ReportRows(TaskRows(main_.Database())));
}

void TasksPage::EditSelected() {
    if (const auto number = SelectedRecord(*TodoView, main_, kNoneSelected)) {
        main_.OpenRecordEditor(RecordKind::Task, *number);
    }
}

void TasksPage::DeleteSelected() {
    DeleteSelectedRecord(*TodoView, main_, RecordKind::Task, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить задачу?"), DeleteTask);
}

void TasksPage::ToggleSelected() {
    const auto number = SelectedRecord(*TodoView, main_, kNoneSelected);
    if (!number) {
        return;
    }
    const bool toggled = main_.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
        if (const Result<int> count = ToggleTaskDone(text, *number); !count) {
            return count.Error();
        }
        return {};
    });
    if (toggled) {
        Fill();
    }
}

}  // namespace plendra
