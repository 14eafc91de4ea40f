#pragma once

#include "storage/blocks.h"
#include "widgets/editor_frame.h"

class QComboBox;
class QLineEdit;

namespace plendra {

enum class DateField;

// The task editor: priority, comment and due date, with the automatic correction of day and
// month.
class TForm9 : public RecordEditor {
    Q_OBJECT
  public:
    TForm9(MainContext& main, DatabaseChanges& changes);

    // Edit mode for the task with number, when there is one; otherwise nothing happens.
    void OpenTaskEditor(RecordNumber number);

  protected:
    void Clear() override;
    Result<void> Validate() const override;
    QStringList TypedLines() const override;
    Result<RecordNumber> Write(DatabaseText& text, std::optional<RecordNumber> edited,
                               const Lines& lines,
                               const std::filesystem::path& counterBase) override;

  private:
    void CorrectDate(DateField changed);

    QComboBox* Priority;
    QLineEdit* Comm;
    QLineEdit* FD;
    QLineEdit* FM;
    QLineEdit* FY;
};

}  // namespace plendra
