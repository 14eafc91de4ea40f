#include "records/notes_page.h"

#include "records/note_records.h"
#include "records/record_export.h"
#include "widgets/command_progress.h"
#include "widgets/database_changes.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/path_conversion.h"
#include "widgets/record_editors.h"
#include "widgets/report_rows.h"
#include "widgets/report_view.h"

namespace plendra {

namespace {
const QString kNoneSelected = QStringLiteral("Заметка на выбрана.");
}

NotesPage::NotesPage(QWidget* tab, MainContext& main, DatabaseChanges& changes,
                     RecordEditors& editors, TickControl& tick)
    : main_(main),
      changes_(changes),
      editors_(editors),
      tick_(tick),
      NoteShow(new ReportView(QStringLiteral("NoteShow"),
                              {QStringLiteral("Заголовок"), QStringLiteral("номер")}, {784, 0},
                              tab)) {
    NoteShow->setShowGrid(true);
    PageLayout page(tab, this);
    page.AddRecordToolbar(editors, RecordKind::Note, "ToolButton18",
                          {EditButton("ToolButton19", [this] { EditSelected(); }),
                           DeleteButton("ToolButton20", [this] { DeleteSelected(); }),
                           {.designName = "ToolButton40",
                            .icon = "export",
                            .hint = "Экспорт заметок в *.txt файлы",
                            .run = [this] { ExportAll(); }}});
    page.SetBody(NoteShow);
    page.AttachListMenu(NoteShow,
                        {DeleteListCommand([this] { DeleteSelected(); }),
                         EditListCommand([this] { EditSelected(); })},
                        [this] { EditSelected(); });
}

void NotesPage::Fill() {
    // Header line 14 as it is now: a later change of it shows from the next fill.
    NoteShow->SetRowsWhenNeeded([this, sorted = NotesListSorted(main_.Database())] {
        ReportTable rows = ReportRows(NoteRows(main_.Database()));
        // Unsorted rows stay in database order, as NoteRows made them.
        if (sorted) {
            SortByFirstColumn(rows);
        }
        return rows;
    });
}

ReportView& NotesPage::ViewWithRows() const {
    NoteShow->MakeWaitingRows();
    return *NoteShow;
}

void NotesPage::EditSelected() {
    if (const auto number = SelectedRecord(*NoteShow, main_, kNoneSelected)) {
        editors_.OpenRecordEditor(RecordKind::Note, *number);
    }
}

void NotesPage::DeleteSelected() {
    DeleteSelectedRecord(*NoteShow, main_, changes_, RecordKind::Note, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить заметку?"), DeleteNote);
}

void NotesPage::ExportAll() {
    // A note's file is written as soon as it is made: when the user stops the export, the
    // files before stay, and the message counts them.
    CommandProgress progress(main_.Services(), tick_, main_.MainWindow(),
                             QStringLiteral("Экспорт заметок..."));
    const Result<ExportReport> exported = ExportNotes(
        main_.Database(), FileSystemPath(main_.Services().paths.ProgramFolder()), progress.Steps());
    if (!exported) {
        ShowError(main_, exported.Error());
        return;
    }
    if (!exported->failures.empty()) {
        ShowError(main_, Failure(ExportFailuresMessage(*exported, "заметок в \"export/notes\"")));
        return;
    }
    main_.Services().messages.Inform(
        main_.MainWindow(), QString::fromStdString(NotesExportedMessage(exported->written)));
}

}  // namespace plendra
