/*
 * Builds the calendar entry editor and carries an entry between its fields and the database. An
 * entry to show goes through FillFields and ShowCategoryAndPlace, while changes to the number
 * fields go through Correct, which rewrites them in place. For a save, Validate checks the fields,
 * TypedLines lists them, and Write turns such a list back into an entry and stores it. Write
 * leaves its result in saved_, which StayOpenAfterWrite uses up to extend the places list and ask
 * about an overlap. Edit mode must be set before the editor is shown, because showEvent puts the
 * current time into a new entry.
 */
#include "calendar/newcalend.h"

#include "storage/blocks.h"
#include "widgets/cp1251.h"
#include "widgets/field_input.h"
#include "widgets/main_context.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

namespace {

QLineEdit* DigitsField(QWidget* parent, const char* name, int typingLimit) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    // Leaves room for one digit more than the limit, plus 12 pixels: a field limited to 4 digits
    // is five zeros wide plus 12.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(u'0') * (typingLimit + 1) + 12);
    SetFieldInput(field, {.digitsAnd = QString(), .typingLimit = typingLimit});
    return field;
}

QRadioButton* RepeatButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Hour and minute fields side by side, with a colon between them.
QHBoxLayout* TimeRow(const QString& label, QLineEdit* hour, QLineEdit* minute) {
    auto* row = new QHBoxLayout;
    row->addWidget(FieldLabel(label, hour));
    row->addStretch();
    row->addWidget(hour);
    // The colon takes the parent the hour field has at this moment, so the signal fields are moved
    // into signalBox before their row is built.
    row->addWidget(new QLabel(QStringLiteral(":"), hour->parentWidget()));
    row->addWidget(minute);
    return row;
}

// The names of a list block, none when the database has no such list.
QStringList ListItems(const DatabaseText& text, ListKind kind) {
    QStringList items;
    // A failed read is not reported: the combo box is just left without items and the editor still
    // opens.
    if (const Result<Lines> names = ReadListBlock(text, kind)) {
        for (const std::string& name : *names) {
            items.append(FromCp1251(name));
        }
    }
    return items;
}

}  // namespace

// Every widget is created with a Qt parent, which deletes it, so the form needs no cleanup of its
// own. The members are created in the order the class declares them, not in the order of this
// list.
TForm5::TForm5(MainContext& main, DatabaseChanges& changes)
    : RecordEditor(
          main, changes,
          {.objectName = QStringLiteral("Form5"),
           .caption = QStringLiteral("Новая запись календаря/редактировать запись календаря"),
           .numberField = QStringLiteral("nomer"),
           .saveButton = QStringLiteral("Button1"),
           .cancelButton = QStringLiteral("Button2"),
           .cancelText = QStringLiteral("Отменить"),
           .lists = {RecordKind::Calendar}}),
      DD(DigitsField(this, "DD", 2)),
      DM(DigitsField(this, "DM", 2)),
      DY(DigitsField(this, "DY", 4)),
      Button3(new QPushButton(QStringLiteral("Сегодня"), this)),
      Categ(new QComboBox(this)),
      Text(new QLineEdit(this)),
      Place(new QComboBox(this)),
      TSH(DigitsField(this, "TSH", 2)),
      TSM(DigitsField(this, "TSM", 2)),
      TEH(DigitsField(this, "TEH", 2)),
      TEM(DigitsField(this, "TEM", 2)),
      RepNo(RepeatButton(this, "RepNo", QStringLiteral("Без повтора"))),
      RepDay(RepeatButton(this, "RepDay", QStringLiteral("Ежедневно"))),
      RepWeek(RepeatButton(this, "RepWeek", QStringLiteral("Еженедельно"))),
      RepMonth(RepeatButton(this, "RepMonth", QStringLiteral("Ежемесячно"))),
      RepYear(RepeatButton(this, "RepYear", QStringLiteral("Ежегодно"))),
      repeats_(new QButtonGroup(this)),
      Onsig(new QCheckBox(QStringLiteral("Сигнал включен"), this)),
      SigH(DigitsField(this, "SigH", 2)),
      SigM(DigitsField(this, "SigM", 2)) {
    Button3->setObjectName(QStringLiteral("Button3"));
    Categ->setObjectName(QStringLiteral("Categ"));
    Categ->setEditable(false);
    Categ->setMinimumWidth(240);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setMinimumWidth(320);
    Place->setObjectName(QStringLiteral("Place"));
    Place->setEditable(true);
    // A typed place stays typed text; the list learns it only when the entry is saved.
    Place->setInsertPolicy(QComboBox::NoInsert);
    Onsig->setObjectName(QStringLiteral("Onsig"));
    // The ids 0 to 4 must equal the Repeat values None, Daily, Weekly, Monthly and Yearly, because
    // CheckedRepeatCode and CheckRepeatCode cast between the two. Keep the button order when
    // adding a repeat kind.
    int id = 0;
    for (QRadioButton* button : {RepNo, RepDay, RepWeek, RepMonth, RepYear}) {
        repeats_->addButton(button, id++);
    }
    // The group is exclusive, so once one button is checked a click can move the choice but not
    // remove it.
    RepNo->setChecked(true);

    auto* date = new QHBoxLayout;
    date->addWidget(FieldLabel(QStringLiteral("Число, месяц, год:"), DD));
    date->addWidget(DD);
    date->addWidget(DM);
    date->addWidget(DY);
    date->addStretch();
    date->addWidget(Button3);

    auto* times = new QHBoxLayout;
    times->addLayout(TimeRow(QStringLiteral("Время начала:"), TSH, TSM));
    times->addSpacing(24);
    times->addLayout(TimeRow(QStringLiteral("Время окончания:"), TEH, TEM));

    auto* repeatBox = new QGroupBox(QStringLiteral("Повтор"), this);
    auto* repeatLayout = new QVBoxLayout(repeatBox);
    for (QRadioButton* button : {RepNo, RepDay, RepWeek, RepMonth, RepYear}) {
        button->setParent(repeatBox);
        repeatLayout->addWidget(button);
    }
    auto* signalBox = new QGroupBox(QStringLiteral("Сигнал"), this);
    auto* signalLayout = new QVBoxLayout(signalBox);
    Onsig->setParent(signalBox);
    SigH->setParent(signalBox);
    SigM->setParent(signalBox);
    signalLayout->addWidget(Onsig);
    signalLayout->addLayout(TimeRow(QStringLiteral("Время сигнала:"), SigH, SigM));
    signalLayout->addStretch();
    auto* groups = new QHBoxLayout;
    groups->addWidget(repeatBox);
    groups->addWidget(signalBox);

    auto* fields = new QVBoxLayout;
    fields->addLayout(date);
    fields->addWidget(FieldLabel(QStringLiteral("Категория:"), Categ));
    fields->addWidget(Categ);
    fields->addWidget(FieldLabel(QStringLiteral("Текст:"), Text));
    fields->addWidget(Text);
    fields->addWidget(FieldLabel(QStringLiteral("Место:"), Place));
    fields->addWidget(Place);
    fields->addLayout(times);
    fields->addLayout(groups);
    SetContent(fields, DD);

    // DY is watched too, although Correct does not rewrite it, so that a new year also runs the
    // correction of the other fields.
    const struct {
        QLineEdit* field;
        CalendarInput input;
    } corrected[] = {{DD, CalendarInput::Day},           {DM, CalendarInput::Month},
                     {DY, CalendarInput::Year},          {TSH, CalendarInput::StartHour},
                     {TSM, CalendarInput::StartMinute},  {TEH, CalendarInput::EndHour},
                     {TEM, CalendarInput::EndMinute},    {SigH, CalendarInput::SignalHour},
                     {SigM, CalendarInput::SignalMinute}};
    for (const auto& field : corrected) {
        const CalendarInput input = field.input;
        // textChanged also fires for text set by the program, so FillFields and PutToday get the
        // same correction as typing. The lambda copies input because the table is gone once the
        // constructor returns.
        connect(field.field, &QLineEdit::textChanged, this, [this, input] { Correct(input); });
    }
    connect(Button3, &QPushButton::clicked, this, &TForm5::PutToday);
}

void TForm5::OpenCalendarEntry(RecordNumber recordNumber) {
    const std::optional<CalendarEntry> entry =
        RecordToEdit(FindCalendarEntry(Main().Database(), recordNumber));
    if (!entry) {
        return;
    }
    // Must come before ShowEditor: showEvent overwrites the time fields with the current time
    // unless Editing() is true, and the stored times would be lost.
    BeginEditing(recordNumber);
    FillFields(*entry);
    // Showing a hidden editor refills its lists; the entry's category and place come after.
    ShowEditor();
    ShowCategoryAndPlace(*entry);
}

void TForm5::OpenNewCalendarEntry(const CalendarEntry& entry) {
    // Leaving edit mode first makes showEvent treat the entry as a new one.
    EndEditing();
    FillFields(entry);
    ShowEditor();
    ShowCategoryAndPlace(entry);
    Text->setFocus(Qt::OtherFocusReason);
}

void TForm5::FillFields(const CalendarEntry& entry) {
    // Month and year go first out of the way, so that the day is corrected for the date it is
    // shown with (a stored 31.4 shows as 30.4), not for the one shown before.
    DM->clear();
    DY->clear();
    DD->setText(FromCp1251(entry.day));
    DM->setText(FromCp1251(entry.month));
    DY->setText(FromCp1251(entry.year));
    Text->setText(FromCp1251(entry.text));
    TSH->setText(FromCp1251(entry.startHour));
    TSM->setText(FromCp1251(entry.startMinute));
    TEH->setText(FromCp1251(entry.endHour));
    TEM->setText(FromCp1251(entry.endMinute));
    SigH->setText(FromCp1251(entry.signalHour));
    SigM->setText(FromCp1251(entry.signalMinute));
    // A status that is neither of the two codes leaves the check box as it was.
    if (entry.signalStatus == kSignalOn) {
        Onsig->setChecked(true);
    } else if (entry.signalStatus == kSignalOff) {
        Onsig->setChecked(false);
    }
    CheckRepeatCode(entry.repeat);
}

void TForm5::ShowCategoryAndPlace(const CalendarEntry& entry) {
    // findText gives -1 for a category that is not in the list, and index -1 selects nothing.
    // Place is editable, so its text can be shown without being one of the items.
    Categ->setCurrentIndex(Categ->findText(FromCp1251(entry.category)));
    Place->setEditText(FromCp1251(entry.place));
}

void TForm5::FillChoiceLists() {
    const DatabaseText& text = Main().Database();
    Categ->clear();
    Categ->addItems(ListItems(text, ListKind::Categories));
    // Adding items to an empty combo box selects the first one; without this reset a new entry
    // would start with the first category already chosen.
    Categ->setCurrentIndex(-1);
    Place->clear();
    Place->addItems(ListItems(text, ListKind::Places));
    Place->setCurrentIndex(-1);
    // The edit line holds text of its own besides the selected index, so it is emptied separately.
    Place->clearEditText();
}

void TForm5::showEvent(QShowEvent* event) {
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Refilling then would wipe the chosen category and place and reset the times of an
    // entry being typed.
    if (!event->spontaneous()) {
        FillChoiceLists();
        if (!Editing()) {
            // A new entry starts and ends now, whatever a caller put into the times.
            const QTime now = Main().Services().clock.Now().time();
            // Numbers are written without leading zeros, so 9:05 shows as 9 and 5.
            TSH->setText(QString::number(now.hour()));
            TEH->setText(QString::number(now.hour()));
            TSM->setText(QString::number(now.minute()));
            TEM->setText(QString::number(now.minute()));
        }
    }
    RecordEditor::showEvent(event);
}

void TForm5::Correct(CalendarInput changed) {
    // Takes all the fields at once, since the right value of one can depend on others, as the day
    // depends on the month. The table below refers to these two local entries, so they must
    // outlive the loop.
    const CalendarEntry typed = TypedEntry();
    const CalendarEntry corrected = CorrectCalendarInput(typed, changed);
    const struct {
        QLineEdit* field;
        const std::string& typed;
        const std::string& corrected;
    } fields[] = {{DD, typed.day, corrected.day},
                  {DM, typed.month, corrected.month},
                  {TSH, typed.startHour, corrected.startHour},
                  {TSM, typed.startMinute, corrected.startMinute},
                  {TEH, typed.endHour, corrected.endHour},
                  {TEM, typed.endMinute, corrected.endMinute},
                  {SigH, typed.signalHour, corrected.signalHour},
                  {SigM, typed.signalMinute, corrected.signalMinute}};
    // Setting a field changes it again, which corrects once more and then finds nothing to do.
    for (const auto& field : fields) {
        // setText moves the cursor to the end, so a field that needs no correction is left alone
        // and typing in its middle is not disturbed.
        if (field.corrected != field.typed) {
            field.field->setText(FromCp1251(field.corrected));
        }
    }
}

void TForm5::PutToday() {
    // The month and year are emptied first, as in FillFields: with month 2 still shown, a day of
    // 31 would be corrected for February before the 3 of March arrives.
    const QDate today = Main().Services().clock.Now().date();
    DM->clear();
    DY->clear();
    DD->setText(QString::number(today.day()));
    DM->setText(QString::number(today.month()));
    DY->setText(QString::number(today.year()));
}

QString TForm5::CheckedRepeatCode() const {
    // checkedId is -1 when no button is checked, which counts as no repeat. Otherwise the id is
    // the Repeat value itself: RepWeek has id 2 and gives Repeat::Weekly.
    const int checked = repeats_->checkedId();
    const Repeat repeat = checked < 0 ? Repeat::None : Repeat(checked);
    return QString::fromLatin1(RepeatCode(repeat).data(), qsizetype(RepeatCode(repeat).size()));
}

void TForm5::CheckRepeatCode(const std::string& code) {
    const std::optional<Repeat> repeat = RepeatOfCode(code);
    // An unknown code falls back to id 0, the RepNo button.
    if (QAbstractButton* button = repeats_->button(repeat ? int(*repeat) : 0)) {
        button->setChecked(true);
    }
}

CalendarEntry TForm5::TypedEntry() const {
    CalendarEntry entry;
    entry.day = ToCp1251(DD->text());
    entry.month = ToCp1251(DM->text());
    entry.year = ToCp1251(DY->text());
    // With no category selected, currentText is empty, and so is the entry's category.
    entry.category = ToCp1251(Categ->currentText());
    entry.place = ToCp1251(Place->currentText());
    entry.text = ToCp1251(Text->text());
    entry.startHour = ToCp1251(TSH->text());
    entry.startMinute = ToCp1251(TSM->text());
    entry.endHour = ToCp1251(TEH->text());
    entry.endMinute = ToCp1251(TEM->text());
    entry.repeat = ToCp1251(CheckedRepeatCode());
    entry.signalHour = ToCp1251(SigH->text());
    entry.signalMinute = ToCp1251(SigM->text());
    entry.signalStatus = std::string(Onsig->isChecked() ? kSignalOn : kSignalOff);
    return entry;
}

void TForm5::Clear() {
    // Only the contents go; the items of Categ and Place stay until FillChoiceLists replaces them.
    for (QLineEdit* field : {DD, DM, DY, Text, TSH, TSM, TEH, TEM, SigH, SigM}) {
        field->clear();
    }
    Place->clearEditText();
    Categ->setCurrentIndex(-1);
    RepNo->setChecked(true);
    Onsig->setChecked(false);
    // Drops the result of an earlier write, so that it cannot raise the overlap question for
    // another entry.
    saved_.reset();
}

Result<void> TForm5::Validate() const {
    // The clock is read once, so date and time belong to the same moment; two reads around
    // midnight could pair the old date with 0:00.
    const QDateTime now = Main().Services().clock.Now();
    return ValidateCalendarEntry(
        TypedEntry(), CalendarDay{now.date().day(), now.date().month(), now.date().year()},
        HourMinute{now.time().hour(), now.time().minute()});
}

QStringList TForm5::TypedLines() const {
    // The order of these 14 lines is a contract with Write, which picks them by index: 0 to 2 the
    // date, 6 to 9 the times, 13 the signal status. A field added or moved here must change there
    // as well.
    return {DD->text(),
            DM->text(),
            DY->text(),
            Categ->currentText(),
            Place->currentText(),
            Text->text(),
            TSH->text(),
            TSM->text(),
            TEH->text(),
            TEM->text(),
            CheckedRepeatCode(),
            SigH->text(),
            SigM->text(),
            QString::fromLatin1(Onsig->isChecked() ? kSignalOn.data() : kSignalOff.data(), 1)};
}

Result<RecordNumber> TForm5::Write(DatabaseText& text, std::optional<RecordNumber> edited,
                                   const Lines& lines, const std::filesystem::path& counterBase) {
    // Cleared first, so that after a failed write StayOpenAfterWrite finds nothing and returns
    // false.
    saved_.reset();
    CalendarEntry entry;
    // lines must hold all 14 values in the order of TypedLines. The entry is built from them and
    // not from the fields; only the places list and the date are taken from elsewhere.
    entry.day = lines[0];
    entry.month = lines[1];
    entry.year = lines[2];
    entry.category = lines[3];
    entry.place = lines[4];
    entry.text = lines[5];
    entry.startHour = lines[6];
    entry.startMinute = lines[7];
    entry.endHour = lines[8];
    entry.endMinute = lines[9];
    entry.repeat = lines[10];
    entry.signalHour = lines[11];
    entry.signalMinute = lines[12];
    entry.signalStatus = lines[13];
    Lines places;
    // Collects the items of the drop-down list, not the typed text, which travels in entry.place.
    for (int item = 0; item < Place->count(); ++item) {
        places.push_back(ToCp1251(Place->itemText(item)));
    }
    const QDate today = Main().Services().clock.Now().date();
    const Result<SavedCalendarEntry> saved = SaveCalendarEntry(
        text, edited, entry, places, {today.day(), today.month(), today.year()}, counterBase);
    if (!saved) {
        return saved.Error();
    }
    saved_ = *saved;
    return saved->number;
}

bool TForm5::StayOpenAfterWrite() {
    if (!saved_) {
        return false;
    }
    // The copy stays valid after the reset and while another entry is loaded into the form; the
    // reset makes each write's result count only once.
    const SavedCalendarEntry saved = *saved_;
    saved_.reset();
    // The editor may stay visible for the overlapping entry, and then no show event refills the
    // list, so the place at the end of the saved list is added by hand.
    if (saved.places) {
        Place->addItem(FromCp1251(saved.places->back()));
    }
    // The question is asked only when an overlap was found. The new entry is already written by
    // then, so the answer decides only whether the other one is opened.
    if (!saved.overlapping ||
        !Main().Services().messages.Ask(
            this, QStringLiteral("Предупреждение"),
            QStringLiteral("Время окончания/начала новой записи накладывается на время "
                           "начала/окончания другой. Новая запись будет сохранена. "
                           "Отредактировать ранее записанную?"))) {
        return false;
    }
    OpenCalendarEntry(*saved.overlapping);
    // Stays open only when the other entry could be read and now shows.
    return Editing();
}

}  // namespace plendra
