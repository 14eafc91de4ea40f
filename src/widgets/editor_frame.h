#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

class QHideEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QVBoxLayout;

namespace plendra {

class DatabaseChanges;
class DiscardQuestion;
class MainContext;

// The design names and texts in which the record editors differ.
struct EditorDesign {
    QString objectName;
    QString caption;
    // The hidden field with the number of the record being edited ("nomer", "number").
    QString numberField;
    QString saveButton;
    QString cancelButton;
    QString cancelText;
    // The lists a save refills: those of the kinds of record the editor writes.
    std::vector<RecordKind> lists;
};

// The frame every record editor shares. An editor is created once and only shown and hidden:
// showing it disables the main window; closing it in any way (save, cancel, close box, Escape)
// clears what the editor's Clear() clears, resets the mode `edit` to "0" and enables the main
// window. Cancel, the close box and Escape first ask whether to throw away fields changed
// since the editor opened (DiscardQuestion). Saving runs the same steps in every editor: its own
// checks, the storable-text check, the write into the database text and its save as one change
// (DatabaseChanges), the refill of the lists it writes into, the editor's after-write step
// (StayOpenAfterWrite), close, and then what the editor does after a save (AfterSave).
class RecordEditor : public QWidget {
    Q_OBJECT
  public:
    RecordEditor(MainContext& main, DatabaseChanges& changes, const EditorDesign& design);

    // Whether an existing record is edited; the hidden field `edit` shows "1" then.
    bool Editing() const { return edited_.has_value(); }

    // Shows the editor for a new record.
    void OpenForNew();
    // The save button: stores the record, or shows why not and stays open.
    void Save();

  protected:
    MainContext& Main() const { return main_; }

    // Lays the fields out above the row of the save and cancel buttons, the fields scrolling
    // where the screen is too small for them; firstField has the focus whenever the editor
    // opens. Every one-line field holds whole texts (HoldWholeTexts).
    void SetContent(QVBoxLayout* fields, QWidget* firstField);
    // Edit mode for the record with number: `edit` "1" and the number in its hidden field.
    void BeginEditing(RecordNumber number);
    // New-record mode: `edit` "0" and the number field empty.
    void EndEditing();
    // Shows the editor centred on the desktop, above other windows.
    void ShowEditor();
    // A record that could not be read for editing: the error box; the editor stays hidden.
    void ShowReadFailure(const Error& error);
    // The record found for editing; a record that could not be read is shown in the error box,
    // and then, as when there is no such record, nothing is given.
    template <typename Content>
    std::optional<Content> RecordToEdit(Result<std::optional<Content>> found) {
        if (!found) {
            ShowReadFailure(found.Error());
            return std::nullopt;
        }
        return std::move(found).Value();
    }
    // What closing clears, besides the mode.
    virtual void Clear() = 0;
    // The editor's own checks, in their order; the first failure's message.
    virtual Result<void> Validate() const = 0;
    // The typed texts to store, one line each, in their order in the record.
    virtual QStringList TypedLines() const = 0;
    // Writes the record from the storable form of TypedLines() into text: appended, or in
    // place of the record with number edited; numbers come from the counter under counterBase.
    // The record's new number.
    virtual Result<RecordNumber> Write(DatabaseText& text, std::optional<RecordNumber> edited,
                                       const Lines& lines,
                                       const std::filesystem::path& counterBase) = 0;
    // Runs once a save succeeded and the lists are refilled, before the editor closes: an
    // editor may ask a question here and stay open by returning true (the calendar entry
    // editor offers to go on with an entry the saved one overlaps).
    virtual bool StayOpenAfterWrite() { return false; }
    // Runs once a save succeeded, the lists are refilled and the editor has closed (the
    // contact editor offers the new contact's link and birthday here).
    virtual void AfterSave() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QLineEdit* AddHiddenField(const QString& objectName);
    // Moves "Сохранить" and the cancel button behind the last field in Tab order: they are
    // made before the fields, and Tab would otherwise reach them first.
    void PutButtonsLastInTabOrder();
    // The lines to store, or why they are refused: the editor's own checks, then the
    // storable-text check.
    Result<Lines> CheckedLines() const;
    // Write into text for a new record, or for the one being edited.
    Result<RecordNumber> WriteRecord(DatabaseText& text, const Lines& lines);
    // Writes the mode and the number into their hidden fields, which are never read back.
    void MirrorMode();

    MainContext& main_;
    DatabaseChanges& changes_;
    std::vector<RecordKind> lists_;
    // The record being edited; none while a new one is typed.
    std::optional<RecordNumber> edited_;
    QLineEdit* edit_;
    QLineEdit* number_;
    QPushButton* save_;
    QPushButton* cancel_;
    DiscardQuestion* discard_;
    QWidget* firstField_ = nullptr;
};

// A label naming field, set as the field's buddy.
QLabel* FieldLabel(const QString& text, QWidget* field);

// The key filter of number fields: only digits are typed, a paste keeps its digits.
void AcceptDigitsOnly(QLineEdit* field);

// The record number in a field's text (a hidden number field, a list's number column).
Result<RecordNumber> RecordNumberText(const QString& text);

}  // namespace plendra
