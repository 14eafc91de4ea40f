/*
 * Shows the calendar entries and tasks of a viewed day in a window with filters. The constructor
 * builds the controls; when the program shows the window, the viewed day becomes today and the
 * category and place lists are filled again. The viewed day is kept as text in three hidden
 * labels, which SetViewedDate writes and RunTodayFilters reads back. Opening the window, picking a
 * date and pressing the button all end in RunTodayFilters, which gathers the filters and replaces
 * the rows.
 */
#include "overviews/today.h"

#include "records/task_records.h"
#include "storage/blocks.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/editor_frame.h"
#include "widgets/field_input.h"
#include "widgets/main_context.h"
#include "widgets/report_rows.h"
#include "widgets/report_view.h"
#include "widgets/russian_calendar.h"
#include "widgets/show_error.h"
#include "widgets/window_placement.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace plendra {

namespace {

QCheckBox* CheckBox(const QString& objectName, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    return box;
}

QComboBox* DropDown(const QString& objectName, bool editable, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setEditable(editable);
    // The width follows this fixed length and not the longest item, so a long category or place
    // does not widen the filter column.
    combo->setMinimumContentsLength(14);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// A check box that switches a filter on, named by its own text, beside the control that holds
// the filter's value; the value control is announced by the box's text.
void AddFilterRow(QGridLayout* grid, int row, QCheckBox* box, QWidget* value) {
    value->setAccessibleName(box->text());
    grid->addWidget(box, row, 0);
    grid->addWidget(value, row, 1);
}

// An hour of the range: typing stops at two digits, a value above 24 shown as "24".
QLineEdit* HourEdit(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    SetFieldInput(edit, {.digitsAnd = QString(), .typingLimit = 2});
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        // An empty hour stays empty, which the hour range check takes as not given.
        if (text.isEmpty()) {
            return;
        }
        const QString capped = FromCp1251(CappedHour(ToCp1251(text)));
        // Setting the text emits textChanged again. The second pass finds the text already capped,
        // as 37 has become 24, and this comparison ends the repetition.
        if (capped != text) {
            edit->setText(capped);
        }
    });
    return edit;
}

// A list block that cannot be read gives no items and no message, so the window still opens, with
// an empty drop-down.
QStringList ItemTexts(const DatabaseText& text, ListKind kind) {
    QStringList items;
    if (const Result<Lines> entries = ReadListBlock(text, kind)) {
        for (const std::string& entry : *entries) {
            items.append(FromCp1251(entry));
        }
    }
    return items;
}

// The text of a filter control in the bytes the database holds; characters Windows-1251
// cannot hold match no stored text, and neither does the substitute byte they become.
std::optional<std::string> FilterText(const QCheckBox* box, const QString& text) {
    // No value means the filter is off. A checked box with nothing chosen is different: it gives
    // an empty text, which keeps only the records whose own line is empty.
    if (!box->isChecked()) {
        return std::nullopt;
    }
    return ToCp1251(text);
}

}  // namespace

// The controls are created as children of the window, so Qt deletes them with it; adding one to a
// group box's layout below moves it into that box. The window itself has no parent, so no other
// widget deletes it.
TForm14::TForm14(MainContext& main)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      TodayCalendar(new QCalendarWidget(this)),
      DateToShow(new QLabel(this)),
      Day(new QLabel(this)),
      Mon(new QLabel(this)),
      Year(new QLabel(this)),
      MView(new ReportView(
          QStringLiteral("MView"),
          {QStringLiteral("Тип"), QStringLiteral("Тест/комментарий"), QStringLiteral("Номер")},
          {80, 290, 60}, this)),
      PriorAgree(CheckBox(QStringLiteral("PriorAgree"), QStringLiteral("Приоритет:"), this)),
      TodoPriority(DropDown(QStringLiteral("TodoPriority"), false, this)),
      StatusAgree(
          CheckBox(QStringLiteral("StatusAgree"), QStringLiteral("Только просроченные*"), this)),
      CategAgree(CheckBox(QStringLiteral("CategAgree"), QStringLiteral("Категория:"), this)),
      CalCateg(DropDown(QStringLiteral("CalCateg"), false, this)),
      PlaceAgree(CheckBox(QStringLiteral("PlaceAgree"), QStringLiteral("Место:"), this)),
      CalPlace(DropDown(QStringLiteral("CalPlace"), false, this)),
      RepeatAgree(CheckBox(QStringLiteral("RepeatAgree"), QStringLiteral("Повтор:"), this)),
      CalRepeat(DropDown(QStringLiteral("CalRepeat"), true, this)),
      TimeChkBox(
          CheckBox(QStringLiteral("TimeChkBox"), QStringLiteral("Попадающие в промежуток:"), this)),
      FrH(HourEdit(QStringLiteral("FrH"), this)),
      ToH(HourEdit(QStringLiteral("ToH"), this)),
      SigOn(CheckBox(QStringLiteral("SigOn"), QStringLiteral("С включенным сигналом"), this)),
      Button2(new QPushButton(QStringLiteral("Фильтровать все"), this)) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("На сегодня"));

    TodayCalendar->setObjectName(QStringLiteral("TodayCalendar"));
    ShowInRussian(*TodayCalendar);
    DateToShow->setObjectName(QStringLiteral("DateToShow"));
    // These labels are never seen: they store the parts of the viewed date, while DateToShow is
    // only written for the user.
    for (QLabel* hidden : {Day, Mon, Year}) {
        hidden->hide();
    }
    Day->setObjectName(QStringLiteral("Day"));
    Mon->setObjectName(QStringLiteral("Mon"));
    Year->setObjectName(QStringLiteral("Year"));
    MView->setShowGrid(true);
    MView->setAccessibleName(QStringLiteral("Результаты"));
    Button2->setObjectName(QStringLiteral("Button2"));

    for (const std::string& priority : kTaskPriorities) {
        TodoPriority->addItem(FromCp1251(priority));
    }
    // No priority is chosen at first, whereas the repeat filter starts on its first text.
    TodoPriority->setCurrentIndex(-1);
    // This drop-down also accepts typed text; a text that stands for no known repeat code keeps no
    // calendar entry when its filter is on.
    for (const std::string& repeat : kTodayRepeatTexts) {
        CalRepeat->addItem(FromCp1251(repeat));
    }
    CalRepeat->setCurrentIndex(0);

    auto* dateBox = new QGroupBox(QStringLiteral("Просматриваемая дата"), this);
    auto* dateLayout = new QHBoxLayout(dateBox);
    dateLayout->addWidget(DateToShow);
    QFont bold = DateToShow->font();
    bold.setBold(true);
    DateToShow->setFont(bold);

    auto* taskBox = new QGroupBox(QStringLiteral("Фильтры задач"), this);
    auto* taskGrid = new QGridLayout(taskBox);
    AddFilterRow(taskGrid, 0, PriorAgree, TodoPriority);
    taskGrid->addWidget(StatusAgree, 1, 0, 1, 2);
    taskGrid->addWidget(new QLabel(QStringLiteral("*относительно просматриваемого дня"), taskBox),
                        2, 0, 1, 2);

    auto* calendarBox = new QGroupBox(QStringLiteral("Фильтры календарных записей:"), this);
    auto* calendarGrid = new QGridLayout(calendarBox);
    AddFilterRow(calendarGrid, 0, CategAgree, CalCateg);
    AddFilterRow(calendarGrid, 1, PlaceAgree, CalPlace);
    AddFilterRow(calendarGrid, 2, RepeatAgree, CalRepeat);
    calendarGrid->addWidget(TimeChkBox, 3, 0, 1, 2);
    auto* hours = new QHBoxLayout;
    hours->addWidget(FieldLabel(QStringLiteral("от"), FrH));
    hours->addWidget(FrH);
    hours->addWidget(new QLabel(QStringLiteral("ч."), calendarBox));
    hours->addWidget(FieldLabel(QStringLiteral("до"), ToH));
    hours->addWidget(ToH);
    hours->addWidget(new QLabel(QStringLiteral("ч."), calendarBox));
    hours->addStretch(1);
    calendarGrid->addLayout(hours, 4, 0, 1, 2);
    calendarGrid->addWidget(SigOn, 5, 0, 1, 2);

    auto* optionsBox = new QGroupBox(QStringLiteral("Опции показа"), this);
    auto* options = new QVBoxLayout(optionsBox);
    options->addWidget(taskBox);
    options->addWidget(calendarBox);
    // Height the list beside takes beyond the filters stays empty above the button.
    options->addStretch(1);
    options->addWidget(Button2, 0, Qt::AlignRight);

    auto* left = new QVBoxLayout;
    left->addWidget(TodayCalendar);
    left->addWidget(dateBox);
    left->addWidget(MView, 1);
    auto* layout = new QHBoxLayout;
    layout->addLayout(left, 1);
    layout->addWidget(optionsBox);
    SetScrollingContent(*this, layout);
    // The minimum width leaves room for the three columns, 80 + 290 + 60 = 430.
    MView->setMinimumSize(440, 220);

    // The clicked signal comes from the mouse only, so selecting today in showEvent does not run
    // the filters.
    connect(TodayCalendar, &QCalendarWidget::clicked, this, &TForm14::TakeCalendarDate);
    // Enter on the calendar takes its date as a click does, for the keyboard.
    auto* take = new QAction(TodayCalendar);
    take->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The keyboard focus may lie in a widget inside the calendar, so the shortcut has to cover its
    // children; with the focus elsewhere, Enter does not take the calendar's date.
    take->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    TodayCalendar->addAction(take);
    connect(take, &QAction::triggered, this,
            [this] { TakeCalendarDate(TodayCalendar->selectedDate()); });
    connect(Button2, &QPushButton::clicked, this, &TForm14::RunTodayFilters);

    SetDialogKeys(*this, Button2, nullptr);
}

void TForm14::OpenWindow() {
    // Read before show(), after which the window counts as visible. A window already open is only
    // brought to the front and keeps its viewed day and rows.
    const bool opening = !isVisible();
    show();
    raise();
    activateWindow();
    // What concerns today shows at once, under the filters as they stand; once the window
    // shows, so that a filter's error opens over it.
    if (opening) {
        // By now show() has run showEvent, so the labels hold today's date and the drop-downs are
        // filled.
        RunTodayFilters();
    }
}

void TForm14::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored; the viewed day and the chosen filters must survive them.
    if (event->spontaneous()) {
        return;
    }
    // Today in the form the program writes numbers: no leading zeros.
    const QDate today = main_.Services().clock.Now().date();
    SetViewedDate(QString::number(today.day()), QString::number(today.month()),
                  QString::number(today.year()));
    TodayCalendar->setSelectedDate(today);
    TodayCalendar->setCurrentPage(today.year(), today.month());

    // Both lists are read again so that changes to them since the last showing appear. Adding
    // items to an empty drop-down selects the first one, hence the reset to -1. The check boxes
    // keep their state, so a filter left on now has an empty value.
    CalCateg->clear();
    CalCateg->addItems(ItemTexts(main_.Database(), ListKind::Categories));
    CalCateg->setCurrentIndex(-1);
    CalPlace->clear();
    CalPlace->addItems(ItemTexts(main_.Database(), ListKind::Places));
    CalPlace->setCurrentIndex(-1);
    PlaceOnScreen(*this);
}

void TForm14::TakeCalendarDate(const QDate& date) {
    // Always day.month.year with two-digit day and month, whatever the system's date format.
    const QStringList parts = date.toString(QStringLiteral("dd.MM.yyyy")).split(QLatin1Char('.'));
    SetViewedDate(parts.at(0), parts.at(1), parts.at(2));
    RunTodayFilters();
}

// Changes the viewed date but not the rows, so the filters have to run afterwards, as
// TakeCalendarDate and OpenWindow see to.
void TForm14::SetViewedDate(const QString& day, const QString& month, const QString& year) {
    Day->setText(day);
    Mon->setText(month);
    Year->setText(year);
    DateToShow->setText(day + QLatin1Char('.') + month + QLatin1Char('.') + year);
}

TodayFilters TForm14::Filters() const {
    TodayFilters filters;
    filters.priority = FilterText(PriorAgree, TodoPriority->currentText());
    filters.onlyOverdue = StatusAgree->isChecked();
    filters.category = FilterText(CategAgree, CalCateg->currentText());
    filters.place = FilterText(PlaceAgree, CalPlace->currentText());
    filters.repeat = FilterText(RepeatAgree, CalRepeat->currentText());
    filters.hourRange = TimeChkBox->isChecked();
    // The hours are passed on even when the range box is unchecked, because their order is checked
    // either way: from 10 to 9 is refused with the filter off too.
    filters.fromHour = ToCp1251(FrH->text());
    filters.toHour = ToCp1251(ToH->text());
    filters.signalOn = SigOn->isChecked();
    return filters;
}

void TForm14::RunTodayFilters() {
    // Cleared first, so that after an error the list is empty and does not show rows of an earlier
    // day or filter under the new date.
    MView->SetRows({});
    // Read as numbers, the two written forms of a date agree: 05.03.2024 from a click and 5.3.2024
    // from opening both give 5, 3, 2024.
    const CalendarDay viewed{Day->text().toLongLong(), Mon->text().toLongLong(),
                             Year->text().toLongLong()};
    // The qualifier is needed: without it the name would find this method and not the function
    // that chooses the rows.
    const Result<RecordRows> rows = plendra::RunTodayFilters(main_.Database(), viewed, Filters());
    if (!rows) {
        ShowError(main_.Services().messages, this, rows.Error());
        return;
    }
    MView->SetRows(ReportRows(*rows));
}

}  // namespace plendra
