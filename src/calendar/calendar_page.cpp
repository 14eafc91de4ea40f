/*
 * Builds the calendar tab and runs its commands on entries. Toolbar buttons and menu commands lead
 * to methods that find the selected record or today's date, change the database through
 * ChangeDatabase and refill the list once that has succeeded. Fill only hands the list a function
 * that makes rows, so the database is read when the rows are needed. The category and place
 * editors and the editor for a new entry are requested by signals.
 */
#include "calendar/calendar_page.h"

#include "calendar/calendar_entry.h"
#include "calendar/calendar_records.h"
#include "widgets/cp1251.h"
#include "widgets/database_changes.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/record_editors.h"
#include "widgets/report_rows.h"
#include "widgets/report_view.h"
#include "widgets/russian_calendar.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace plendra {

namespace {

const QString kNoneSelected = QStringLiteral("Ни одна запись не выбрана.");

// The date comes from the clock service, so every date command of this page follows the same
// clock.
CalendarDay Today(const MainContext& main) {
    const QDate today = main.Services().clock.Now().date();
    return {today.day(), today.month(), today.year()};
}

// The rows of the list in date order.
ReportTable ListRows(const DatabaseText& text) {
    // The rows stay in the order of the database text and list.order says how to show them. Both
    // are moved out of separate members, so taking the rows first leaves the order intact.
    CalendarList list = CalendarListRows(text);
    ReportTable table = ReportRows(std::move(list.rows));
    table.ShowInOrder(std::move(list.order));
    return table;
}

}  // namespace

CalendarPage::CalendarPage(QWidget* tab, MainContext& main, DatabaseChanges& changes,
                           RecordEditors& editors)
    : main_(main), changes_(changes), editors_(editors) {
    PageLayout page(tab, this);
    page.AddRecordToolbar(editors, RecordKind::Calendar, "ToolButton22",
                          {EditButton("ToolButton23", [this] { EditSelected(); }),
                           DeleteButton("ToolButton24", [this] { DeleteSelected(); }),
                           {.designName = "ToolButton33",
                            .icon = "categories",
                            .hint = "Редактирование списка категорий",
                            .run = [this] { emit CategoriesEditorRequested(); },
                            .startsGroup = true},
                           {.designName = "ToolButton34",
                            .icon = "places",
                            .hint = "Редактирование списка мест",
                            .run = [this] { emit PlacesEditorRequested(); }},
                           {.designName = "ToolButton50",
                            .icon = "autodelete",
                            .hint = "Автоудаление",
                            .run = [this] { AutoDelete(); }}});

    auto* split = new QSplitter(Qt::Horizontal, tab);
    // Neither pane can be dragged down to nothing, so the calendar and the list both stay in view.
    split->setChildrenCollapsible(false);
    MainCalendar = new QCalendarWidget(split);
    MainCalendar->setObjectName(QStringLiteral("MainCalendar"));
    ShowInRussian(*MainCalendar);
    MainCalendar->setGridVisible(false);
    // The month calendar keeps its own size; spare width goes to the list and spare height to the
    // stretch below the calendar.
    MainCalendar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A double click on a day (or Enter) opens a new entry on it.
    connect(MainCalendar, &QCalendarWidget::activated, this, &CalendarPage::NewEntryOn);
    auto* calendarColumn = new QWidget(split);
    auto* calendarLayout = new QVBoxLayout(calendarColumn);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    // The layout makes calendarColumn the parent of MainCalendar, which was created as a child of
    // the splitter. The calendar thereby stops being a pane of its own.
    calendarLayout->addWidget(MainCalendar);
    calendarLayout->addStretch(1);
    // Button16 is never shown; it runs AdvanceAllNextSignalDates.
    auto* Button16 = new QPushButton(QStringLiteral("Increase date fo all"), calendarColumn);
    Button16->setObjectName(QStringLiteral("Button16"));
    Button16->hide();
    connect(Button16, &QPushButton::clicked, this, &CalendarPage::AdvanceAllNextSignalDates);

    // Titles and widths are matched by position, eleven of each. The first ten titles follow the
    // order in which MakeCalendarRows writes its cells, and the last is for the number it gives to
    // EndRow, so a new column has to be added in both places.
    CalendarView = new ReportView(
        QStringLiteral("CalendarView"),
        {QStringLiteral("Дата"), QStringLiteral("Категория"), QStringLiteral("Место"),
         QStringLiteral("Текст"), QStringLiteral("Время начала"), QStringLiteral("Время окончания"),
         QStringLiteral("Повтор"), QStringLiteral("Сигнал"), QStringLiteral("Статус сигнала"),
         QStringLiteral("Дата след. Сигнала"), QStringLiteral("Номер")},
        {85, 120, 110, 240, 105, 130, 115, 60, 110, 145, 60}, split);
    CalendarView->setShowGrid(true);
    // Adding the two widgets in this order makes the column pane 0 and the list pane 1, which the
    // stretch factor below relies on.
    split->addWidget(calendarColumn);
    split->addWidget(CalendarView);
    split->setStretchFactor(1, 1);
    page.SetBody(split, CalendarView);

    QMenu* CalListPop =
        page.AttachListMenu(CalendarView, {DeleteListCommand([this] { DeleteSelected(); }, "N50"),
                                           EditListCommand([this] { EditSelected(); }, "N51"),
                                           {.text = "Сигнал вкл.\\откл.",
                                            .shortcut = QKeySequence(Qt::CTRL | Qt::Key_S),
                                            .run = [this] { ToggleSelected(); },
                                            .designName = "N54",
                                            .icon = "signal"}});
    CalListPop->setObjectName(QStringLiteral("CalListPop"));
}

void CalendarPage::Fill() {
    // The function reads the database when it runs, not when Fill is called, so the rows show the
    // text as it is at that moment. It captures this and therefore must not outlive the page.
    CalendarView->SetRowsWhenNeeded([this] { return ListRows(main_.Database()); });
}

ReportView& CalendarPage::ViewWithRows() const {
    CalendarView->MakeWaitingRows();
    return *CalendarView;
}

void CalendarPage::EditSelected() {
    // With no number there is nothing to open, and the command ends here.
    if (const auto number = SelectedRecord(*CalendarView, main_, kNoneSelected)) {
        editors_.OpenRecordEditor(RecordKind::Calendar, *number);
    }
}

void CalendarPage::DeleteSelected() {
    DeleteSelectedRecord(*CalendarView, main_, changes_, RecordKind::Calendar, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить запись?"),
                         DeleteCalendarEntry);
}

void CalendarPage::ToggleSelected() {
    const std::optional<RecordNumber> number = SelectedRecord(*CalendarView, main_, kNoneSelected);
    if (!number) {
        return;
    }
    // Saved at once, so that the switch is kept even if nothing else is saved before the
    // program ends.
    if (changes_.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
            // An entry without a signal time is refused by ToggleCalendarSignal. The refusal is
            // passed on as the error of the change, not shown here.
            if (const Result<bool> toggled = ToggleCalendarSignal(text, *number); !toggled) {
                return toggled.Error();
            }
            return {};
        })) {
        Fill();
    }
}

void CalendarPage::AutoDelete() {
    if (!main_.Services().messages.Ask(main_.MainWindow(), QStringLiteral("Автоудаление..."),
                                       QStringLiteral("Удалить все прошедшие события?"))) {
        return;
    }
    // The day is taken after the question is answered, so a dialog left open past midnight works
    // with the new date.
    const CalendarDay today = Today(main_);
    int removed = 0;
    if (!changes_.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
            const Result<int> past = DeletePastCalendarEntries(text, today);
            if (!past) {
                return past.Error();
            }
            // The change function returns no value of its own, so the count leaves it through this
            // variable.
            removed = *past;
            return {};
        })) {
        return;
    }
    // Other lists are told only when entries really went; otherwise just this page's list is
    // filled again.
    if (removed > 0) {
        changes_.RefreshLists({RecordKind::Calendar});
    } else {
        Fill();
    }
}

void CalendarPage::DeletePastEntriesAtLogin() {
    const CalendarDay today = Today(main_);
    // Looks before changing anything, so a login with no past entries never starts a database
    // change. The ranges serve only as this check: DeletePastCalendarEntries finds them again,
    // with the same day, inside the change.
    const Result<std::vector<LineRange>> past = PastCalendarEntries(main_.Database(), today);
    if (!past) {
        ShowError(main_, past.Error());
        return;
    }
    if (past->empty()) {
        return;
    }
    if (changes_.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
            if (const Result<int> removed = DeletePastCalendarEntries(text, today); !removed) {
                return removed.Error();
            }
            return {};
        })) {
        changes_.RefreshLists({RecordKind::Calendar});
    }
}

void CalendarPage::AdvanceAllNextSignalDates() {
    // The plan is made on the unchanged text and an error ends the command before any line is
    // written.
    const Result<std::vector<SignalDateMove>> moves =
        PlanNextSignalDates(main_.Database(), Today(main_));
    if (!moves) {
        ShowError(main_, moves.Error());
        return;
    }
    if (moves->empty()) {
        return;
    }
    // The list shows the moved dates at once.
    if (changes_.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
            // The moves hold line positions from the plan, so no lines may be added or removed
            // between planning and this call.
            ApplyNextSignalDates(text, *moves);
            return {};
        })) {
        Fill();
    }
}

void CalendarPage::NewEntryOn(const QDate& day) {
    // Day, month and year as a Russian system writes a short date, whatever this system's
    // locale: two-digit day and month, four-digit year.
    const QStringList parts = day.toString(QStringLiteral("dd.MM.yyyy")).split(u'.');
    // Fields not set below keep their defaults: repeat "n", signal status "0" and the others
    // empty, the number among them.
    CalendarEntry entry;
    // For 5 March 2024 the parts are "05", "03" and "2024". An invalid date formats as empty text,
    // and value() then gives an empty string for a missing part instead of reading past the list.
    entry.day = ToCp1251(parts.value(0));
    entry.month = ToCp1251(parts.value(1));
    entry.year = ToCp1251(parts.value(2));
    emit NewEntryRequested(entry);
}

}  // namespace plendra
