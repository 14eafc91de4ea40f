#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <optional>

class QHideEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QShowEvent;

namespace plendra {

class MainContext;

// The frame every record editor shares. An editor is created once and only shown and hidden:
// showing it disables the main window; closing it in any way (save, cancel, close box) clears
// what the editor's Clear() clears, resets the mode `edit` to "0" and enables the main window.
// Saving runs the same steps in every editor: its own checks, the storable-text check, the
// write into the database text, SaveDatabase, RefreshAllLists, close.
class RecordEditor : public QWidget {
    Q_OBJECT
  public:
    RecordEditor(MainContext& main, const QString& objectName, const QString& caption);

    // The mode kept in the hidden field `edit`: "1" while an existing record is edited.
    bool Editing() const;
    void SetEditing(bool editing);

    // "Сохранить": stores the record, or shows why not and stays open.
    void Save();

  protected:
    MainContext& main() const { return main_; }

    // Lays content out in the window and fixes the window's size to it.
    void SetContent(QLayout* content);
    // Shows the editor centred on the desktop, above other windows.
    void ShowEditor();

    // What closing clears, besides the mode.
    virtual void Clear() = 0;
    // The editor's own checks, in their order; the first failure's message.
    virtual Result<void> Validate() const = 0;
    // The typed texts to store, one line each, in their order in the record.
    virtual QStringList TypedLines() const = 0;
    // Writes the record from the storable form of TypedLines() into the database text; the
    // record's new number.
    virtual Result<RecordNumber> Write(const Lines& lines) = 0;

    // The number of the record being edited (the text of numberField) while editing; none for
    // a new record.
    Result<std::optional<RecordNumber>> EditedRecord(const QLineEdit& numberField) const;
    // The base of the counter file: the record editors take numbers against the current
    // directory.
    std::filesystem::path CounterBase() const;

    // A hidden field of the window's state (the record number being edited).
    QLineEdit* AddHiddenField(const QString& objectName);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    MainContext& main_;
    QLineEdit* edit_;
};

// A label naming field, set as the field's buddy.
QLabel* FieldLabel(const QString& text, QWidget* field);

// The key filter of day, month, year and other number fields: digits and Backspace only.
void AcceptDigitsOnly(QLineEdit* field);

// The record number in a field's text (a hidden number field, a list's number column).
Result<RecordNumber> RecordNumberText(const QString& text);

}  // namespace plendra
