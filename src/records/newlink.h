#pragma once

#include "storage/blocks.h"
#include "widgets/editor_frame.h"

class QComboBox;
class QLineEdit;

namespace plendra {

// The link editor: name, prefix, address and comment.
class TForm8 : public RecordEditor {
    Q_OBJECT
  public:
    TForm8(MainContext& main, DatabaseChanges& changes);

    using RecordEditor::OpenForNew;
    // A new link filled in by another editor (the contact editor offers the contact's web
    // address); prefix selects the matching one of the six, else the selection stays.
    void OpenForNew(const QString& name, const QString& prefix, const QString& address,
                    const QString& comment);
    // Edit mode for the link with number, when there is one; otherwise nothing happens.
    void OpenLinkEditor(RecordNumber number);

  protected:
    void Clear() override;
    Result<void> Validate() const override;
    QStringList TypedLines() const override;
    Result<RecordNumber> Write(DatabaseText& text, std::optional<RecordNumber> edited,
                               const Lines& lines,
                               const std::filesystem::path& counterBase) override;

  private:
    void SelectPrefix(const QString& storedPrefix);

    QLineEdit* Name;
    QComboBox* Pref;
    QLineEdit* Url;
    QLineEdit* Text;
};

}  // namespace plendra
