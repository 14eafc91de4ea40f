/*
 * Edits the names of one list block as the lines of a plain text memo. Showing the window disables
 * the main window, loads the block and has the discard question remember that state; hiding it
 * enables the main window again. Saving turns the memo into storable lines, writes them through
 * DatabaseChanges and closes, and a failure on the way leaves the window open with the typed text.
 */
#include "widgets/name_list_editor.h"
#include "widgets/dialog_keys.h"
#include "widgets/discard_question.h"

#include "widgets/cp1251.h"
#include "widgets/database_changes.h"
#include "widgets/editor_frame.h"
#include "widgets/main_context.h"
#include "widgets/show_error.h"
#include "widgets/storable_text.h"
#include "widgets/window_placement.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

NameListEditor::NameListEditor(MainContext& main, DatabaseChanges& changes,
                               const NameListDesign& design)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      changes_(changes),
      list_(design.list),
      Main(new QPlainTextEdit(this)),
      Button1(new QPushButton(QStringLiteral("Сохранить"), this)),
      Button2(new QPushButton(QStringLiteral("Отменить"), this)),
      discard_(new DiscardQuestion(*this, main.Services().messages)) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    Main->setObjectName(QStringLiteral("Main"));
    // One line is one name: a long name wrapped over two rows would look like two names.
    Main->setLineWrapMode(QPlainTextEdit::NoWrap);
    Main->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Main->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons instead of being typed into a name.
    Main->setTabChangesFocus(true);
    Main->setFixedSize(320, 260);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FieldLabel(design.label, Main));
    layout->addWidget(Main);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &NameListEditor::Save);
    connect(Button2, &QPushButton::clicked, this, &NameListEditor::Cancel);
    SetDialogKeys(*this, Button1, Button2);
}

void NameListEditor::Open() {
    adjustSize();
    CentreOnScreen(*this);
    show();
    raise();
    activateWindow();
    Main->setFocus(Qt::OtherFocusReason);
}

void NameListEditor::Save() {
    const Result<Lines> names = StorableLines(BoxLines(Main->toPlainText()));
    if (!names) {
        ShowError(main_.Services().messages, this, names.Error());
        return;
    }
    if (!changes_.ChangeDatabase(
            [&](DatabaseText& text) { return SaveListNames(text, list_, *names); })) {
        return;
    }
    // The memo may differ from what showEvent remembered, so the window closes through discard_
    // and not through a plain close(), which asks first.
    discard_->CloseSaved();
}

void NameListEditor::Cancel() {
    // Emptied only once closed: asked first, the user may go on with what is typed.
    if (close()) {
        Main->clear();
    }
}

void NameListEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Loading the block then would overwrite what the user has typed.
    if (event->spontaneous()) {
        return;
    }
    main_.MainWindow()->setEnabled(false);
    // No block: the memo stays empty.
    QStringList names;
    if (const Result<Lines> block = ReadListBlock(main_.Database(), list_)) {
        for (const std::string& name : *block) {
            names << FromCp1251(name);
        }
    }
    Main->setPlainText(BoxText(names));
    // Comes after setPlainText, so that the loaded text is the state later changes are measured
    // against.
    discard_->Remember();
}

void NameListEditor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimizing also hides the window, but the editor is then still open and the main window must
    // stay disabled.
    if (!event->spontaneous()) {
        main_.MainWindow()->setEnabled(true);
    }
}

}  // namespace plendra
