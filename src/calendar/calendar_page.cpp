#include "calendar/calendar_page.h"

#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/report_view.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace plendra {

CalendarPage::CalendarPage(QWidget* tab, MainContext& main) {
    PageLayout page(tab, tab);
    page.AddRecordToolbar(
        main, RecordKind::Calendar, "ToolButton22",
        {{.designName = "ToolButton23", .icon = "edit", .hint = "Редактировать"},
         {.designName = "ToolButton24", .icon = "delete", .hint = "Удалить"},
         {.designName = "ToolButton33",
          .icon = "categories",
          .hint = "Редактирование списка категорий",
          .startsGroup = true},
         {.designName = "ToolButton34", .icon = "places", .hint = "Редактирование списка мест"},
         {.designName = "ToolButton50", .icon = "autodelete", .hint = "Автоудаление"}});

    auto* split = new QSplitter(Qt::Horizontal, tab);
    split->setChildrenCollapsible(false);
    MainCalendar = new QCalendarWidget(split);
    MainCalendar->setObjectName(QStringLiteral("MainCalendar"));
    // The program speaks Russian whatever the system's language.
    MainCalendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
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
    page.SetBody(split, CalendarView);

    QMenu* CalListPop = page.AttachListMenu(
        CalendarView,
        {{.text = "Удалить", .shortcut = QKeySequence(Qt::Key_Delete), .designName = "N50"},
         {.text = "Редактировать",
          .shortcut = QKeySequence(Qt::CTRL | Qt::Key_E),
          .designName = "N51"},
         {.text = "Сигнал вкл.\\откл.",
          .shortcut = QKeySequence(Qt::CTRL | Qt::Key_S),
          .designName = "N54"}});
    CalListPop->setObjectName(QStringLiteral("CalListPop"));
}

void CalendarPage::Fill() {
    CalendarView->SetRows({});
}

}  // namespace plendra
