/*
 * Edits a task with a priority, a comment and a due date typed into three separate fields. Every
 * change of a date field, by the user or by the code, runs CorrectDate, which may rewrite day and
 * month but leaves the year as typed. OpenTaskEditor relies on this and sets the fields in a fixed
 * order. TypedLines and Write share the order priority, comment, day, month, year.
 */
#include "records/newtodo.h"

#include "records/task_records.h"
#include "widgets/cp1251.h"
#include "widgets/field_input.h"
#include "widgets/main_context.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plendra {

TForm9::TForm9(MainContext& main, DatabaseChanges& changes)
    : RecordEditor(main, changes,
                   {.objectName = QStringLiteral("Form9"),
                    .caption = QStringLiteral("Новое дело/редактировать дело"),
                    .numberField = QStringLiteral("number"),
                    .saveButton = QStringLiteral("Button1"),
                    .cancelButton = QStringLiteral("Button2"),
                    .cancelText = QStringLiteral("Отмена"),
                    .lists = {RecordKind::Task}}),
      Priority(new QComboBox(this)),
      Comm(new QLineEdit(this)),
      FD(new QLineEdit(this)),
      FM(new QLineEdit(this)),
      FY(new QLineEdit(this)) {
    Priority->setObjectName(QStringLiteral("Priority"));
    for (const std::string& priority : kTaskPriorities) {
        Priority->addItem(FromCp1251(priority));
    }
    // The first item added became the current one, so the selection is removed here; Validate then
    // sees an index of -1 until a priority is picked.
    Priority->setCurrentIndex(-1);
    Comm->setObjectName(QStringLiteral("Comm"));
    Comm->setMinimumWidth(320);
    const struct {
        QLineEdit* field;
        const char* name;
        int typingLimit;
    } dateFields[] = {{FD, "FD", 2}, {FM, "FM", 2}, {FY, "FY", 4}};
    for (const auto& date : dateFields) {
        date.field->setObjectName(QString::fromLatin1(date.name));
        // Room for one digit more than may be typed, plus 12 pixels: three digit widths for day
        // and month, five for the year.
        date.field->setFixedWidth(
            date.field->fontMetrics().horizontalAdvance(u'0') * (date.typingLimit + 1) + 12);
        SetFieldInput(date.field, {.digitsAnd = QString(), .typingLimit = date.typingLimit});
    }

    auto* date = new QHBoxLayout;
    date->addWidget(FieldLabel(QStringLiteral("Число, месяц, год:"), FD));
    date->addWidget(FD);
    date->addWidget(FM);
    date->addWidget(FY);
    date->addStretch();
    auto* fields = new QVBoxLayout;
    fields->addWidget(FieldLabel(QStringLiteral("Приоритет:"), Priority));
    fields->addWidget(Priority);
    fields->addWidget(FieldLabel(QStringLiteral("Комментарий:"), Comm));
    fields->addWidget(Comm);
    fields->addWidget(FieldLabel(QStringLiteral("Выполнить до:"), FD));
    fields->addLayout(date);
    SetContent(fields, Priority);

    // textChanged is also sent when the code sets a text, unlike textEdited, so stored dates are
    // corrected in the same way as typed ones.
    connect(FD, &QLineEdit::textChanged, this, [this] { CorrectDate(DateField::Day); });
    connect(FM, &QLineEdit::textChanged, this, [this] { CorrectDate(DateField::Month); });
    connect(FY, &QLineEdit::textChanged, this, [this] { CorrectDate(DateField::Year); });
}

void TForm9::OpenTaskEditor(RecordNumber recordNumber) {
    const std::optional<TaskContent> task = RecordToEdit(FindTask(Main().Database(), recordNumber));
    if (!task) {
        return;
    }
    BeginEditing(recordNumber);
    Comm->setText(FromCp1251(task->comment));
    // A stored priority that matches none of the items leaves the selection the editor had before.
    if (const std::optional<int> index = TaskPriorityIndex(task->priority)) {
        Priority->setCurrentIndex(*index);
    }
    // Each field set runs the correction, so a stored 31.4 shows as 30.4; month and year go
    // out of the way first, so that the day is corrected for the date it is shown with.
    FM->clear();
    FY->clear();
    // Day, then month, then year: were month 2 of an earlier task still in its field, a stored day
    // 31 would be cut to fit February and stay cut, even if its own month has 31 days.
    FD->setText(FromCp1251(task->day));
    FM->setText(FromCp1251(task->month));
    FY->setText(FromCp1251(task->year));
    ShowEditor();
}

// Takes all three fields as one date, together with the field that changed, and writes back only
// what differs from the text on show.
void TForm9::CorrectDate(DateField changed) {
    const TypedDate corrected = CorrectDayAndMonth(
        {ToCp1251(FD->text()), ToCp1251(FM->text()), ToCp1251(FY->text())}, changed);
    // Setting a field changes it again, which corrects once more and then finds nothing to do.
    if (const QString day = FromCp1251(corrected.day); day != FD->text()) {
        // This call runs CorrectDate again before it returns, so the month below is compared with
        // what its field holds after that inner run.
        FD->setText(day);
    }
    if (const QString month = FromCp1251(corrected.month); month != FM->text()) {
        FM->setText(month);
    }
}

// The priority stays selected. Each cleared date field runs CorrectDate, so the correction also
// meets dates that are partly or wholly empty.
void TForm9::Clear() {
    Comm->clear();
    FD->clear();
    FM->clear();
    FY->clear();
}

Result<void> TForm9::Validate() const {
    // Today is read at each check, so an editor left open past midnight is checked against the new
    // day.
    const QDate today = Main().Services().clock.Now().date();
    return ValidateTask({ToCp1251(Priority->currentText()), ToCp1251(Comm->text()),
                         ToCp1251(FD->text()), ToCp1251(FM->text()), ToCp1251(FY->text()), "0"},
                        Priority->currentIndex() >= 0,
                        CalendarDay{today.day(), today.month(), today.year()});
}

QStringList TForm9::TypedLines() const {
    // Only the five typed values are listed; the sixth value of a task, "0", is added in Write
    // and, for the check, in Validate.
    return {Priority->currentText(), Comm->text(), FD->text(), FM->text(), FY->text()};
}

Result<RecordNumber> TForm9::Write(DatabaseText& text, std::optional<RecordNumber> edited,
                                   const Lines& lines, const std::filesystem::path& counterBase) {
    // Needs the five lines of TypedLines. The closing "0" is passed for an edited task just as for
    // a new one.
    return SaveTask(text, edited, {lines[0], lines[1], lines[2], lines[3], lines[4], "0"},
                    counterBase);
}

}  // namespace plendra
