/*
 * Edits one link in a form, either a new one or one read from the database. Both ways of opening
 * fill the fields and end in ShowEditor; Validate, TypedLines and Write are the overrides that
 * check, list and store what was typed. The fields hold Unicode text, which is converted to CP1251
 * for the records and back for display. TypedLines and Write must agree on the line order: name,
 * prefix, address, comment.
 */
#include "records/newlink.h"

#include "records/link_records.h"
#include "widgets/cp1251.h"
#include "widgets/main_context.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plendra {

TForm8::TForm8(MainContext& main, DatabaseChanges& changes)
    : RecordEditor(main, changes,
                   {.objectName = QStringLiteral("Form8"),
                    .caption = QStringLiteral("Новая ссылка/редактировать  ссылку"),
                    .numberField = QStringLiteral("number"),
                    .saveButton = QStringLiteral("Button1"),
                    .cancelButton = QStringLiteral("Button2"),
                    .cancelText = QStringLiteral("Отмена"),
                    .lists = {RecordKind::Link}}),
      Name(new QLineEdit(this)),
      Pref(new QComboBox(this)),
      Url(new QLineEdit(this)),
      Text(new QLineEdit(this)) {
    Name->setObjectName(QStringLiteral("Name"));
    Pref->setObjectName(QStringLiteral("Pref"));
    Pref->setAccessibleName(QStringLiteral("Префикс"));
    for (const std::string_view prefix : kLinkPrefixes) {
        Pref->addItem(FromCp1251(prefix));
    }
    Pref->setCurrentIndex(-1);
    Url->setObjectName(QStringLiteral("Url"));
    Url->setMinimumWidth(300);
    Text->setObjectName(QStringLiteral("Text"));

    auto* address = new QHBoxLayout;
    address->addWidget(Pref);
    address->addWidget(Url, 1);
    auto* fields = new QVBoxLayout;
    fields->addWidget(FieldLabel(QStringLiteral("Название:"), Name));
    fields->addWidget(Name);
    fields->addWidget(FieldLabel(QStringLiteral("Адрес:"), Url));
    fields->addLayout(address);
    fields->addWidget(FieldLabel(QStringLiteral("Комментарий::"), Text));
    fields->addWidget(Text);
    SetContent(fields, Name);
}

void TForm8::OpenForNew(const QString& name, const QString& prefix, const QString& address,
                        const QString& comment) {
    // Leaves edit mode before the fields are filled, so that the texts belong to a new link and
    // not to one edited earlier.
    EndEditing();
    Name->setText(name);
    SelectPrefix(prefix);
    Url->setText(address);
    Text->setText(comment);
    ShowEditor();
}

void TForm8::OpenLinkEditor(RecordNumber recordNumber) {
    // The link is looked up before anything changes: when there is none, the fields and the
    // editing state stay as they were.
    const std::optional<LinkContent> link = RecordToEdit(FindLink(Main().Database(), recordNumber));
    if (!link) {
        return;
    }
    BeginEditing(recordNumber);
    Name->setText(FromCp1251(link->name));
    SelectPrefix(FromCp1251(link->prefix));
    Url->setText(FromCp1251(link->address));
    Text->setText(FromCp1251(link->comment));
    ShowEditor();
}

void TForm8::SelectPrefix(const QString& storedPrefix) {
    // A prefix that is none of the six keeps the selection the editor had.
    if (const std::optional<int> index = LinkPrefixIndex(ToCp1251(storedPrefix))) {
        Pref->setCurrentIndex(*index);
    }
}

// The prefix box is left alone, so its selection carries over to the next link.
void TForm8::Clear() {
    Name->clear();
    Url->clear();
    Text->clear();
}

// The box's index is passed beside its text, because only the index tells whether one of the
// prefixes is selected.
Result<void> TForm8::Validate() const {
    return ValidateLink({ToCp1251(Name->text()), ToCp1251(Pref->currentText()),
                         ToCp1251(Url->text()), ToCp1251(Text->text())},
                        Pref->currentIndex() >= 0);
}

QStringList TForm8::TypedLines() const {
    return {Name->text(), Pref->currentText(), Url->text(), Text->text()};
}

Result<RecordNumber> TForm8::Write(DatabaseText& text, std::optional<RecordNumber> edited,
                                   const Lines& lines, const std::filesystem::path& counterBase) {
    // Needs the four lines in the order of TypedLines. With edited empty the link is appended,
    // otherwise it replaces that record.
    return SaveLink(text, edited, {lines[0], lines[1], lines[2], lines[3]}, counterBase);
}

}  // namespace plendra
