#include "records/notes_page.h"

#include "app/main_context.h"
#include "app/page_layout.h"
#include "app/path_conversion.h"
#include "app/program_windows.h"
#include "app/report_view.h"
#include "records/newnote.h"
#include "records/note_records.h"
#include "records/record_export.h"
#include "records/record_list.h"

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
    PageLayout page(tab, this);
    page.AddRecordToolbar(
        main, RecordKind::Note, "ToolButton18",
        {{"ToolButton19", "edit", "Редактировать", [this] { EditSelected(); }},
         {"ToolButton20", "delete", "Удалить", [this] { DeleteSelected(); }},
         {"ToolButton40", "export", "Экспорт заметок в *.txt файлы", [this] { ExportAll(); }}});
    page.SetBody(NoteShow);
    page.AttachListMenu(
        NoteShow,
        {{"Удалить", QKeySequence(Qt::Key_Delete), [this] { DeleteSelected(); }},
         {"Редактировать", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { EditSelected(); }}},
        [this] { EditSelected(); });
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
        ShowFailure(main_, exported.Error());
        return;
    }
    main_.services().messages.Inform(main_.mainWindow(),
                                     QString::fromStdString(NotesExportedMessage(*exported)));
}

}  // namespace plendra
