/*
 * Carries the common life of the record editors, while derived classes supply the fields, checks
 * and writing through virtual methods. Showing an editor locks the main window, and hiding it
 * clears the fields and unlocks the main window. Whether a record is new or existing is kept as
 * text in a hidden field, which decides if a record number is read at all.
 */
#include "app/editor_frame.h"

#include "app/cp1251.h"
#include "app/main_context.h"
#include "app/path_conversion.h"
#include "app/storable_text.h"
#include "app/window_placement.h"
#include "storage/integer_text.h"

#include <QHideEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QShowEvent>

namespace plendra {

namespace {

const QString kNewMode = QStringLiteral("0");
const QString kEditMode = QStringLiteral("1");

}  // namespace

RecordEditor::RecordEditor(MainContext& main, const QString& objectName, const QString& caption)
    : QWidget(nullptr, kSmallWindowFlags), main_(main), edit_(nullptr) {
    setObjectName(objectName);
    setWindowTitle(caption);
    edit_ = AddHiddenField(QStringLiteral("edit"));
    edit_->setText(kNewMode);
}

bool RecordEditor::Editing() const {
    return edit_->text() == kEditMode;
}

void RecordEditor::SetEditing(bool editing) {
    edit_->setText(editing ? kEditMode : kNewMode);
}

// Each step runs only if the one before succeeded. A failure returns before the mode changes or
// the window closes, so the typed texts stay for correction and nothing is saved to the database.
void RecordEditor::Save() {
    Messages& messages = main_.services().messages;
    if (const Result<void> valid = Validate(); !valid) {
        messages.Inform(this, QString::fromStdString(valid.error().message));
        return;
    }
    const Result<Lines> lines = StorableLines(TypedLines());
    if (!lines) {
        messages.Inform(this, QString::fromStdString(lines.error().message));
        return;
    }
    if (const Result<RecordNumber> written = Write(*lines); !written) {
        messages.Error(this, QString::fromStdString(written.error().message));
        return;
    }
    // The record is in the database text by now, so saving and refilling the lists both see it.
    // Closing comes last because it runs hideEvent, which clears the fields.
    SetEditing(false);
    main_.SaveDatabase();
    main_.RefreshAllLists();
    close();
}

void RecordEditor::SetContent(QLayout* content) {
    setLayout(content);
    content->setSizeConstraint(QLayout::SetFixedSize);
}

void RecordEditor::ShowEditor() {
    // The size has to be settled before centring, which depends on it.
    adjustSize();
    CentreOnScreen(*this);
    show();
    raise();
    activateWindow();
}

// Three outcomes: in mode "0" an empty optional, without looking at the field, whose text may then
// be anything; in mode "1" with "12" in the field, record 12; in mode "1" with text that does not
// convert, the error.
Result<std::optional<RecordNumber>> RecordEditor::EditedRecord(const QLineEdit& numberField) const {
    if (!Editing()) {
        return std::optional<RecordNumber>();
    }
    const Result<RecordNumber> number = RecordNumberText(numberField.text());
    if (!number) {
        return number.error();
    }
    return std::optional<RecordNumber>(*number);
}

std::filesystem::path RecordEditor::CounterBase() const {
    return FileSystemPath(main_.services().paths.CurrentDirectory());
}

QLineEdit* RecordEditor::AddHiddenField(const QString& objectName) {
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->hide();
    return field;
}

void RecordEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    main_.mainWindow()->setEnabled(false);
}

void RecordEditor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimized window hides spontaneously; only a real close ends the editing.
    if (event->spontaneous()) {
        return;
    }
    // Programmatic hiding passes here too, not just closing, so the main window cannot stay
    // disabled behind a hidden editor.
    Clear();
    SetEditing(false);
    main_.mainWindow()->setEnabled(true);
}

// The field must already have its parent, since the label is created in the same one.
QLabel* FieldLabel(const QString& text, QWidget* field) {
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    return label;
}

void AcceptDigitsOnly(QLineEdit* field) {
    // Only digits can be typed or pasted; Backspace and the editing keys work as always.
    static const QRegularExpression kDigits(QStringLiteral("[0-9]*"));
    // The pattern also accepts an empty text, so a field can be cleared. A validator limits user
    // input only; setText from code bypasses it. The field owns its validator.
    field->setValidator(new QRegularExpressionValidator(kDigits, field));
}

Result<RecordNumber> RecordNumberText(const QString& text) {
    const Result<long long> number = ParseInteger(ToCp1251(text));
    if (!number) {
        return number.error();
    }
    return RecordNumber(*number);
}

}  // namespace plendra
