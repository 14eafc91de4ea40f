#include "widgets/editor_frame.h"
#include "widgets/dialog_keys.h"
#include "widgets/discard_question.h"

#include "storage/integer_text.h"
#include "widgets/cp1251.h"
#include "widgets/database_changes.h"
#include "widgets/field_input.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/storable_text.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace plendra {

RecordEditor::RecordEditor(MainContext& main, DatabaseChanges& changes, const EditorDesign& design)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      changes_(changes),
      lists_(design.lists),
      edit_(AddHiddenField(QStringLiteral("edit"))),
      number_(AddHiddenField(design.numberField)),
      save_(new QPushButton(QStringLiteral("Сохранить"), this)),
      cancel_(new QPushButton(design.cancelText, this)),
      discard_(new DiscardQuestion(*this, main.Services().messages)) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    MirrorMode();
    save_->setObjectName(design.saveButton);
    cancel_->setObjectName(design.cancelButton);
    connect(save_, &QPushButton::clicked, this, &RecordEditor::Save);
    connect(cancel_, &QPushButton::clicked, this, &RecordEditor::close);
    SetDialogKeys(*this, save_, cancel_);
}

void RecordEditor::OpenForNew() {
    ShowEditor();
}

void RecordEditor::Save() {
    const Result<Lines> lines = CheckedLines();
    if (!lines) {
        ShowError(main_.Services().messages, this, lines.Error());
        return;
    }
    // The record is written and saved as one change: when either fails, the text is as before
    // and the editor stays open with what was typed.
    RecordNumber stored = 0;
    const bool saved = changes_.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
        const Result<RecordNumber> written = WriteRecord(text, *lines);
        if (!written) {
            return written.Error();
        }
        stored = *written;
        return {};
    });
    if (!saved) {
        return;
    }
    EndEditing();
    changes_.RefreshLists(lists_);
    // The list shows the saved record selected: a new one, or an edited one under its new
    // number, wherever the sorting put it.
    changes_.SelectRecord(stored);
    if (StayOpenAfterWrite()) {
        return;
    }
    discard_->CloseSaved();
    AfterSave();
}

Result<Lines> RecordEditor::CheckedLines() const {
    if (const Result<void> valid = Validate(); !valid) {
        return valid.Error();
    }
    return StorableLines(TypedLines());
}

Result<RecordNumber> RecordEditor::WriteRecord(DatabaseText& text, const Lines& lines) {
    // The record editors take numbers from the counter in the current directory.
    return Write(text, edited_, lines, FileSystemPath(main_.Services().paths.CurrentDirectory()));
}

void RecordEditor::SetContent(QVBoxLayout* fields, QWidget* firstField) {
    firstField_ = firstField;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    SetScrollingContent(*this, fields, buttons);
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        HoldWholeTexts(field);
    }
}

void RecordEditor::BeginEditing(RecordNumber number) {
    edited_ = number;
    MirrorMode();
}

void RecordEditor::EndEditing() {
    edited_.reset();
    MirrorMode();
}

void RecordEditor::MirrorMode() {
    edit_->setText(edited_ ? QStringLiteral("1") : QStringLiteral("0"));
    number_->setText(edited_ ? QString::number(*edited_) : QString());
}

void RecordEditor::PutButtonsLastInTabOrder() {
    QWidget* lastField = nullptr;
    for (QWidget* widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if (widget != save_ && widget != cancel_ && isAncestorOf(widget) &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            lastField = widget;
        }
    }
    if (lastField != nullptr) {
        setTabOrder(lastField, save_);
        setTabOrder(save_, cancel_);
    }
}

void RecordEditor::ShowEditor() {
    PutButtonsLastInTabOrder();
    // A filled field shows the start of a text longer than the field, not its end.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        if (field != firstField_) {
            field->setCursorPosition(0);
        }
    }
    PlaceOnScreen(*this);
    show();
    raise();
    activateWindow();
    // Every opening starts at the first field, wherever the focus was when it last closed.
    if (firstField_ != nullptr) {
        firstField_->setFocus(Qt::OtherFocusReason);
    }
    discard_->Remember();
}

void RecordEditor::ShowReadFailure(const Error& error) {
    ShowError(main_.Services().messages, main_.MainWindow(), error);
}

QLineEdit* RecordEditor::AddHiddenField(const QString& objectName) {
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->hide();
    return field;
}

void RecordEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    main_.MainWindow()->setEnabled(false);
}

void RecordEditor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimized window hides spontaneously; only a real close ends the editing.
    if (event->spontaneous()) {
        return;
    }
    Clear();
    EndEditing();
    // A new contact's link and birthday offers can leave two editors open at once: the main
    // window stays disabled until the last of them closes.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool anotherOpen = std::any_of(windows.begin(), windows.end(), [this](QWidget* window) {
        return window != this && window->isVisible() && qobject_cast<RecordEditor*>(window);
    });
    if (!anotherOpen) {
        main_.MainWindow()->setEnabled(true);
    }
}

QLabel* FieldLabel(const QString& text, QWidget* field) {
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    return label;
}

void AcceptDigitsOnly(QLineEdit* field) {
    SetFieldInput(field, {.digitsAnd = QString()});
}

Result<RecordNumber> RecordNumberText(const QString& text) {
    const Result<long long> number = ParseInteger(ToCp1251(text));
    if (!number) {
        return number.Error();
    }
    return RecordNumber(*number);
}

}  // namespace plendra
