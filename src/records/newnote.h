#pragma once

#include "storage/blocks.h"
#include "widgets/editor_frame.h"

class QLineEdit;
class QPlainTextEdit;

namespace plendra {

// The note editor: a title and a body of any number of lines.
class TForm4 : public RecordEditor {
    Q_OBJECT
  public:
    TForm4(MainContext& main, DatabaseChanges& changes);

    // Edit mode for the note with number; shown with empty fields when there is none.
    void OpenNoteEditor(RecordNumber number);

  protected:
    void Clear() override;
    Result<void> Validate() const override;
    QStringList TypedLines() const override;
    Result<RecordNumber> Write(DatabaseText& text, std::optional<RecordNumber> edited,
                               const Lines& lines,
                               const std::filesystem::path& counterBase) override;

  private:
    QLineEdit* Caption;
    QPlainTextEdit* Note;
};

}  // namespace plendra
