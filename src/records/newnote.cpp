/*
 * Edits a note made of a one-line title and a body of many lines. For saving, TypedLines joins
 * both into one list with the title first, and Write takes them apart again by that position.
 * OpenNoteEditor goes the other way, from the stored lines to the two fields, converting each from
 * CP1251.
 */
#include "records/newnote.h"

#include "records/note_records.h"
#include "widgets/cp1251.h"
#include "widgets/main_context.h"
#include "widgets/storable_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace plendra {

TForm4::TForm4(MainContext& main, DatabaseChanges& changes)
    : RecordEditor(main, changes,
                   {.objectName = QStringLiteral("Form4"),
                    .caption = QStringLiteral("Новая заметка/редактировать заметку"),
                    .numberField = QStringLiteral("nomer"),
                    .saveButton = QStringLiteral("Button1"),
                    .cancelButton = QStringLiteral("Button2"),
                    .cancelText = QStringLiteral("Отменить"),
                    .lists = {RecordKind::Note}}),
      Caption(new QLineEdit(this)),
      Note(new QPlainTextEdit(this)) {
    Caption->setObjectName(QStringLiteral("Caption"));
    Note->setObjectName(QStringLiteral("Note"));
    // Without wrapping, each line seen in the box is a real line of the body; long ones are
    // reached with the scroll bar.
    Note->setLineWrapMode(QPlainTextEdit::NoWrap);
    Note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Note->setFixedSize(460, 300);
    // Tab leaves the body for the buttons, so the editor works from the keyboard alone.
    Note->setTabChangesFocus(true);

    auto* fields = new QVBoxLayout;
    fields->addWidget(FieldLabel(QStringLiteral("Заголовок заметки:"), Caption));
    fields->addWidget(Caption);
    fields->addWidget(FieldLabel(QStringLiteral("Текст заметки:"), Note));
    fields->addWidget(Note);
    SetContent(fields, Caption);
}

void TForm4::OpenNoteEditor(RecordNumber number) {
    // The result has two layers: an error means the search failed, while an empty optional means
    // that it succeeded and found no such note. An error returns before the fields are touched.
    const Result<std::optional<NoteContent>> note = FindNote(Main().Database(), number);
    if (!note) {
        ShowReadFailure(note.Error());
        return;
    }
    BeginEditing(number);
    // Clearing comes before the test for a note, so a missing one shows empty fields and not the
    // text of the note opened before.
    Clear();
    if (*note) {
        Caption->setText(FromCp1251((*note)->title));
        // Every body line ends with a line break, as it was typed; so a body of one empty
        // line is kept as one line.
        QStringList body;
        for (const std::string& line : (*note)->body) {
            body << FromCp1251(line);
        }
        Note->setPlainText(BoxText(body));
    }
    ShowEditor();
}

void TForm4::Clear() {
    Caption->clear();
    Note->clear();
}

Result<void> TForm4::Validate() const {
    // The body is checked as one text with its line breaks, not as the list of lines that Write
    // receives.
    return ValidateNote(ToCp1251(Caption->text()), ToCp1251(Note->toPlainText()));
}

QStringList TForm4::TypedLines() const {
    // The title takes the first place even when it is empty, so Write can rely on it: title "A"
    // over the lines "b" and "c" gives "A", "b", "c".
    return QStringList{Caption->text()} + BoxLines(Note->toPlainText());
}

Result<RecordNumber> TForm4::Write(DatabaseText& text, std::optional<RecordNumber> edited,
                                   const Lines& lines, const std::filesystem::path& counterBase) {
    // The first line is the title and the rest the body, so lines must not be empty. A list with
    // the title alone gives a body of no lines.
    return SaveNote(text, edited, {lines.front(), Lines(lines.begin() + 1, lines.end())},
                    counterBase);
}

}  // namespace plendra
