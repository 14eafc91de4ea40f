#include "records/newnote.h"

#include "app/cp1251.h"
#include "app/main_context.h"
#include "app/storable_text.h"
#include "records/note_records.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plendra {

TForm4::TForm4(MainContext& main)
    : RecordEditor(main, QStringLiteral("Form4"),
                   QStringLiteral("Новая заметка/редактировать заметку")),
      Caption(new QLineEdit(this)),
      Note(new QPlainTextEdit(this)),
      Button1(new QPushButton(QStringLiteral("Сохранить"), this)),
      Button2(new QPushButton(QStringLiteral("Отменить"), this)),
      nomer(AddHiddenField(QStringLiteral("nomer"))) {
    Caption->setObjectName(QStringLiteral("Caption"));
    Note->setObjectName(QStringLiteral("Note"));
    Note->setLineWrapMode(QPlainTextEdit::NoWrap);
    Note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Note->setFixedSize(460, 300);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* content = new QVBoxLayout;
    content->addWidget(FieldLabel(QStringLiteral("Заголовок заметки:"), Caption));
    content->addWidget(Caption);
    content->addWidget(FieldLabel(QStringLiteral("Текст заметки:"), Note));
    content->addWidget(Note);
    content->addLayout(buttons);
    SetContent(content);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Save);
    connect(Button2, &QPushButton::clicked, this, &TForm4::close);
}

void TForm4::OpenForNew() {
    ShowEditor();
}

void TForm4::OpenNoteEditor(RecordNumber number) {
    const Result<std::optional<NoteContent>> note = FindNote(main().database(), number);
    if (!note) {
        main().services().messages.Error(main().mainWindow(),
                                         QString::fromStdString(note.error().message));
        return;
    }
    SetEditing(true);
    nomer->setText(QString::number(number));
    Clear();
    if (*note) {
        Caption->setText(FromCp1251((*note)->title));
        // Every body line ends with a line break, as it was typed; so a body of one empty
        // line is kept as one line.
        QString body;
        for (const std::string& line : (*note)->body) {
            body += FromCp1251(line) + u'\n';
        }
        Note->setPlainText(body);
    }
    ShowEditor();
}

void TForm4::Clear() {
    Caption->clear();
    Note->clear();
}

Result<void> TForm4::Validate() const {
    return ValidateNote(ToCp1251(Caption->text()), ToCp1251(Note->toPlainText()));
}

QStringList TForm4::TypedLines() const {
    return QStringList{Caption->text()} + BoxLines(Note->toPlainText());
}

Result<RecordNumber> TForm4::Write(const Lines& lines) {
    const Result<std::optional<RecordNumber>> edited = EditedRecord(*nomer);
    if (!edited) {
        return edited.error();
    }
    const NoteContent note{lines.front(), Lines(lines.begin() + 1, lines.end())};
    return SaveNote(main().database(), *edited, note, CounterBase());
}

}  // namespace plendra
