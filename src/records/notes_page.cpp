#include "records/notes_page.h"

#include "app/main_context.h"
#include "app/page_toolbar.h"
#include "app/path_conversion.h"
#include "app/program_windows.h"
#include "app/report_view.h"
#include "records/newnote.h"
#include "records/note_records.h"
#include "records/record_export.h"
#include "records/record_list.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace plendra {

namespace {
const QString kNoneSelected = QStringLiteral("Заметка на выбрана.");
}

NotesPage::NotesPage(QWidget* tab, MainContext& main, ProgramWindows& windows)
    : main_(main),
      windows_(windows),
      NoteShow(new ReportView(QStringLiteral("NoteShow"),
                              {QStringLiteral("Заголовок"), QStringLiteral("номер")}, {784, 0},
                              tab)) {
    NoteShow->setShowGrid(true);
    QToolBar* toolbar = MakePageToolbar(tab, main, RecordKind::Note);
    NameToolButton(toolbar, toolbar->actions().value(0), QStringLiteral("ToolButton18"));
    connect(AddNamedToolButton(toolbar, QStringLiteral("ToolButton19"), QStringLiteral("edit"),
                               QStringLiteral("Редактировать")),
            &QAction::triggered, this, &NotesPage::EditSelected);
    connect(AddNamedToolButton(toolbar, QStringLiteral("ToolButton20"), QStringLiteral("delete"),
                               QStringLiteral("Удалить")),
            &QAction::triggered, this, &NotesPage::DeleteSelected);
    connect(AddNamedToolButton(toolbar, QStringLiteral("ToolButton40"), QStringLiteral("export"),
                               QStringLiteral("Экспорт заметок в *.txt файлы")),
            &QAction::triggered, this, &NotesPage::ExportAll);

    auto* menu = new QMenu(NoteShow);
    connect(AddListCommand(menu, NoteShow, QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete)),
            &QAction::triggered, this, &NotesPage::DeleteSelected);
    connect(AddListCommand(menu, NoteShow, QStringLiteral("Редактировать"),
                           QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &NotesPage::EditSelected);
    AttachContextMenu(NoteShow, menu);
    connect(NoteShow, &ReportView::doubleClicked, this, &NotesPage::EditSelected);

    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(NoteShow);
}

void NotesPage::Fill() {
    std::vector<ReportRow> rows = ReportRows(NoteRows(main_.database()));
    if (NotesListSorted(main_.database())) {
        SortByFirstColumn(rows);
    }
    NoteShow->SetRows(std::move(rows));
}

void NotesPage::EditSelected() {
    if (const auto number = SelectedRecord(*NoteShow, main_, kNoneSelected)) {
        windows_.noteEditor().OpenNoteEditor(*number);
    }
}

void NotesPage::DeleteSelected() {
    DeleteSelectedRecord(*NoteShow, main_, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить заметку?"), DeleteNote);
}

void NotesPage::ExportAll() {
    const Result<int> exported =
        ExportNotes(main_.database(), FileSystemPath(main_.services().paths.ProgramFolder()));
    if (!exported) {
        ShowFailure(main_, exported.error());
        return;
    }
    main_.services().messages.Inform(main_.mainWindow(),
                                     QString::fromStdString(NotesExportedMessage(*exported)));
}

}  // namespace plendra
