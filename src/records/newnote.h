#pragma once

#include "app/editor_frame.h"
#include "storage/blocks.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace plendra {

// The note editor: a title and a body of any number of lines.
class TForm4 : public RecordEditor {
    Q_OBJECT
  public:
    explicit TForm4(MainContext& main);

    void OpenForNew();
    // Edit mode for the note with number; shown with empty fields when there is none.
    void OpenNoteEditor(RecordNumber number);

  protected:
    void Clear() override;
    Result<void> Validate() const override;
    QStringList TypedLines() const override;
    Result<RecordNumber> Write(const Lines& lines) override;

  private:
    QLineEdit* Caption;
    QPlainTextEdit* Note;
    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit* nomer;
};

}  // namespace plendra
