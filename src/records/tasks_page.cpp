#include "records/tasks_page.h"

#include "app/main_context.h"
#include "app/page_toolbar.h"
#include "app/program_windows.h"
#include "app/report_view.h"
#include "records/newtodo.h"
#include "records/record_list.h"
#include "records/task_records.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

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
    QToolBar* toolbar = MakePageToolbar(tab, main, RecordKind::Task);
    NameToolButton(toolbar, toolbar->actions().value(0), QStringLiteral("ToolButton36"));
    connect(AddNamedToolButton(toolbar, QStringLiteral("ToolButton37"), QStringLiteral("edit"),
                               QStringLiteral("Редактировать")),
            &QAction::triggered, this, &TasksPage::EditSelected);
    connect(AddNamedToolButton(toolbar, QStringLiteral("ToolButton38"), QStringLiteral("delete"),
                               QStringLiteral("Удалить")),
            &QAction::triggered, this, &TasksPage::DeleteSelected);

    auto* menu = new QMenu(TodoView);
    connect(AddListCommand(menu, TodoView, QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete)),
            &QAction::triggered, this, &TasksPage::DeleteSelected);
    connect(AddListCommand(menu, TodoView, QStringLiteral("Редактировать"),
                           QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &TasksPage::EditSelected);
    connect(AddListCommand(menu, TodoView, QStringLiteral("Поменять значение"),
                           QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &TasksPage::ToggleSelected);
    AttachContextMenu(TodoView, menu);
    connect(TodoView, &ReportView::doubleClicked, this, &TasksPage::ToggleSelected);

    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(TodoView);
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
        ShowFailure(main_, toggled.error());
        return;
    }
    main_.SaveDatabase();
    Fill();
}

}  // namespace plendra
