#pragma once

#include "app/editor_frame.h"
#include "storage/blocks.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace plendra {

// The task editor: priority, comment and due date, with the automatic correction of day and
// month.
class TForm9 : public RecordEditor {
    Q_OBJECT
  public:
    explicit TForm9(MainContext& main);

    void OpenForNew();
    // Edit mode for the task with number, when there is one; otherwise nothing happens.
    void OpenTaskEditor(RecordNumber number);

  protected:
    void Clear() override;
    Result<void> Validate() const override;
    QStringList TypedLines() const override;
    Result<RecordNumber> Write(const Lines& lines) override;

  private:
    void CorrectDate(bool dayChanged);

    QComboBox* Priority;
    QLineEdit* Comm;
    QLineEdit* FD;
    QLineEdit* FM;
    QLineEdit* FY;
    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit* number;
};

}  // namespace plendra
