#pragma once

#include "calendar/calendar_entry.h"
#include "contacts/contact_offers.h"
#include "contacts/contact_record.h"
#include "storage/blocks.h"
#include "widgets/editor_frame.h"

#include <array>
#include <cstddef>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace plendra {

// The contact editor: the contact's fields in four boxes, the main field the list shows and
// the group. Saving a new contact offers its web address as a link and its birth date as a
// yearly calendar entry, as header lines 10 and 11 say.
class TForm3 : public RecordEditor {
    Q_OBJECT
  public:
    TForm3(MainContext& main, DatabaseChanges& changes);

    // Shows the editor for a new contact, with the groups list read afresh and no group chosen.
    void OpenForNew();
    // Edit mode for the contact with number, when there is one; otherwise nothing happens. The
    // contact's group is chosen when the groups list still has it.
    void OpenContactEditor(RecordNumber number);

    // The code of the chosen main-field button as decimal text ("5" .. "19").
    QString MainFieldCode() const;

  signals:
    // The offers of a saved new contact, which the program frame shows: the link editor for a
    // new link filled in with these texts, the calendar entry editor for a new entry filled in
    // from entry.
    void NewLinkOffered(const QString& name, const QString& prefix, const QString& address,
                        const QString& comment);
    void NewCalendarEntryOffered(const CalendarEntry& entry);

  protected:
    void Clear() override;
    Result<void> Validate() const override;
    QStringList TypedLines() const override;
    Result<RecordNumber> Write(DatabaseText& text, std::optional<RecordNumber> edited,
                               const Lines& lines,
                               const std::filesystem::path& counterBase) override;
    void AfterSave() override;

  private:
    // The field edit at a contact line offset (kFirstField .. kBirthDate .. kAdditional2).
    QLineEdit* FieldAt(std::size_t offset) const;
    // GroupsBox refilled from the groups list; group chosen when it is one of the names.
    void FillGroups(const std::optional<QString>& group);
    // The typed contact in Windows-1251, for the checks.
    ContactContent TypedContact() const;
    void OfferLink(const LinkOffer& offer);
    void OfferBirthday(const BirthdayOffer& offer);

    // The 21 text fields by offset from kFirstField; the group line has GroupsBox instead.
    std::array<QLineEdit*, contact::kFieldCount - 1> fields_{};
    QComboBox* GroupsBox;
    QButtonGroup* mainField_;
    QRadioButton* Rtel = nullptr;
    // What the last saved new contact offers, until AfterSave makes the offers.
    std::optional<NewContact> saved_;
};

}  // namespace plendra
