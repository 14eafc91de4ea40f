#pragma once

#include "calendar/calendar_editing.h"
#include "calendar/calendar_entry.h"
#include "storage/blocks.h"
#include "widgets/editor_frame.h"

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace plendra {

// The calendar entry editor: date, category, text, place, start and end time, repeat rule and
// signal, with the corrections of the number fields while typing, the places list that learns
// each typed place, and the question after saving an entry that overlaps another.
class TForm5 : public RecordEditor {
    Q_OBJECT
  public:
    TForm5(MainContext& main, DatabaseChanges& changes);

    // OpenCalendarEntry: edit mode for the entry with number, when there is one; otherwise
    // nothing happens. An open editor passes to that entry without closing.
    void OpenCalendarEntry(RecordNumber number);
    // A new entry with the fields filled from entry; focus in Text.
    void OpenNewCalendarEntry(const CalendarEntry& entry);

  protected:
    void Clear() override;
    Result<void> Validate() const override;
    QStringList TypedLines() const override;
    Result<RecordNumber> Write(DatabaseText& text, std::optional<RecordNumber> edited,
                               const Lines& lines,
                               const std::filesystem::path& counterBase) override;
    bool StayOpenAfterWrite() override;
    void showEvent(QShowEvent* event) override;

  private:
    // The entry as the fields hold it now (Windows-1251), without number and next-signal date.
    CalendarEntry TypedEntry() const;
    // Fills every field but Categ and Place from entry.
    void FillFields(const CalendarEntry& entry);
    // Categ and Place show the entry's category and place; a category that is not in the list
    // shows none.
    void ShowCategoryAndPlace(const CalendarEntry& entry);
    // Refills the items of Categ and Place from the database's lists and empties both.
    void FillChoiceLists();
    void Correct(CalendarInput changed);
    void PutToday();
    QString CheckedRepeatCode() const;
    void CheckRepeatCode(const std::string& code);

    QLineEdit* DD;
    QLineEdit* DM;
    QLineEdit* DY;
    QPushButton* Button3;
    QComboBox* Categ;
    QLineEdit* Text;
    QComboBox* Place;
    QLineEdit* TSH;
    QLineEdit* TSM;
    QLineEdit* TEH;
    QLineEdit* TEM;
    QRadioButton* RepNo;
    QRadioButton* RepDay;
    QRadioButton* RepWeek;
    QRadioButton* RepMonth;
    QRadioButton* RepYear;
    QButtonGroup* repeats_;
    QCheckBox* Onsig;
    QLineEdit* SigH;
    QLineEdit* SigM;

    // What the last write found, for the step after the save.
    std::optional<SavedCalendarEntry> saved_;
};

}  // namespace plendra
