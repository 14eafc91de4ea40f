#include "calendar/calendar_page.h"

#include "app/main_context.h"
#include "app/page_toolbar.h"
#include "app/report_view.h"

#include <QAction>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace plendra {

CalendarPage::CalendarPage(QWidget* tab, MainContext& main, ProgramWindows& /*windows*/) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    QToolBar* commands = MakePageToolbar(tab, main, RecordKind::Calendar);
    NameToolButton(commands, commands->actions().constFirst(), QStringLiteral("ToolButton22"));
    AddNamedToolButton(commands, QStringLiteral("ToolButton23"), QStringLiteral("edit"),
                       QStringLiteral("Редактировать"))
        ->setEnabled(false);
    AddNamedToolButton(commands, QStringLiteral("ToolButton24"), QStringLiteral("delete"),
                       QStringLiteral("Удалить"))
        ->setEnabled(false);
    commands->addSeparator();
    AddNamedToolButton(commands, QStringLiteral("ToolButton33"), QStringLiteral("categories"),
                       QStringLiteral("Редактирование списка категорий"))
        ->setEnabled(false);
    AddNamedToolButton(commands, QStringLiteral("ToolButton34"), QStringLiteral("places"),
                       QStringLiteral("Редактирование списка мест"))
        ->setEnabled(false);
    AddNamedToolButton(commands, QStringLiteral("ToolButton50"), QStringLiteral("autodelete"),
                       QStringLiteral("Автоудаление"))
        ->setEnabled(false);
    layout->addWidget(commands);

    auto* split = new QSplitter(Qt::Horizontal, tab);
    split->setChildrenCollapsible(false);
    MainCalendar = new QCalendarWidget(split);
    MainCalendar->setObjectName(QStringLiteral("MainCalendar"));
    MainCalendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    MainCalendar->setFirstDayOfWeek(Qt::Monday);
    MainCalendar->setGridVisible(false);
    MainCalendar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* calendarColumn = new QWidget(split);
    auto* calendarLayout = new QVBoxLayout(calendarColumn);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    calendarLayout->addWidget(MainCalendar);
    calendarLayout->addStretch(1);

    CalendarView = new ReportView(
        QStringLiteral("CalendarView"),
        {QStringLiteral("Дата"), QStringLiteral("Категория"), QStringLiteral("Место"),
         QStringLiteral("Текст"), QStringLiteral("Время начала"), QStringLiteral("Время окончания"),
         QStringLiteral("Повтор"), QStringLiteral("Сигнал"), QStringLiteral("Статус сигнала"),
         QStringLiteral("Дата след. Сигнала"), QStringLiteral("Номер")},
        {80, 100, 100, 200, 90, 90, 90, 60, 100, 120, 60}, split);
    CalendarView->setShowGrid(true);
    split->addWidget(calendarColumn);
    split->addWidget(CalendarView);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto* CalListPop = new QMenu(CalendarView);
    CalListPop->setObjectName(QStringLiteral("CalListPop"));
    struct Command {
        const char* name;
        const char* text;
        QKeySequence shortcut;
    };
    const Command listCommands[] = {
        {"N50", "Удалить", QKeySequence(Qt::Key_Delete)},
        {"N51", "Редактировать", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"N54", "Сигнал вкл.\\откл.", QKeySequence(Qt::CTRL | Qt::Key_S)},
    };
    for (const Command& command : listCommands) {
        QAction* action = AddListCommand(CalListPop, CalendarView, QString::fromUtf8(command.text),
                                         command.shortcut);
        action->setObjectName(QString::fromLatin1(command.name));
        action->setEnabled(false);
    }
    AttachContextMenu(CalendarView, CalListPop);
}

void CalendarPage::Fill() {
    CalendarView->SetRows({});
}

}  // namespace plendra
