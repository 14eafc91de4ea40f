/*
 * Shows the links as a table and runs the commands on the selected one. Fill does not make rows
 * itself but hands the view a function that makes them when they are needed. Opening takes the
 * address straight from the selected row, while editing and deleting go by the record number,
 * because the sorted table does not keep database order. Export works on the whole database and
 * ignores the selection.
 */
#include "records/links_page.h"

#include "records/link_records.h"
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
const QString kNoneSelected = QStringLiteral("Ни одна ссылка не выбрана.");
// Counted from zero in the column list given to LinkView (name, comment, address, number), which
// has the same order as the rows of LinkRows. A change of that order must change this index too.
constexpr int kAddressColumn = 2;
}  // namespace

LinksPage::LinksPage(QWidget* tab, MainContext& main, DatabaseChanges& changes,
                     RecordEditors& editors, TickControl& tick)
    : main_(main),
      changes_(changes),
      editors_(editors),
      tick_(tick),
      LinkView(new ReportView(QStringLiteral("LinkView"),
                              {QStringLiteral("Название"), QStringLiteral("Комментарий"),
                               QStringLiteral("Адрес"), QStringLiteral("Номер")},
                              {175, 330, 260, 60}, tab)) {
    LinkView->setShowGrid(true);
    // The toolbar buttons and the list menu call the same methods, so a change to EditSelected or
    // DeleteSelected reaches both.
    PageLayout page(tab, this);
    page.AddRecordToolbar(editors, RecordKind::Link, "ToolButton26",
                          {EditButton("ToolButton27", [this] { EditSelected(); }),
                           DeleteButton("ToolButton28", [this] { DeleteSelected(); }),
                           {.designName = "ToolButton59",
                            .icon = "export",
                            .hint = "Экспорт ссылок в *.url файлы",
                            .run = [this] { ExportAll(); }}});
    page.SetBody(LinkView);
    page.AttachListMenu(LinkView,
                        {DeleteListCommand([this] { DeleteSelected(); }),
                         EditListCommand([this] { EditSelected(); })},
                        [this] { OpenSelected(); });
}

void LinksPage::Fill() {
    // The function reads the database when it runs, not when Fill is called, so the rows show the
    // links as they are at that later moment.
    LinkView->SetRowsWhenNeeded([this] {
        ReportTable rows = ReportRows(LinkRows(main_.Database()));
        SortByFirstColumn(rows);
        return rows;
    });
}

ReportView& LinksPage::ViewWithRows() const {
    LinkView->MakeWaitingRows();
    return *LinkView;
}

// The address cell already holds prefix and address joined, so the record need not be looked up
// again.
void LinksPage::OpenSelected() {
    if (const std::optional<int> row = LinkView->SelectedRow()) {
        main_.Services().shell.Open(LinkView->Row(*row).cells.value(kAddressColumn));
    }
}

void LinksPage::EditSelected() {
    if (const auto number = SelectedRecord(*LinkView, main_, kNoneSelected)) {
        editors_.OpenRecordEditor(RecordKind::Link, *number);
    }
}

void LinksPage::DeleteSelected() {
    // DeleteLink is handed over as the function that does the removal. It removes every link block
    // with the number, so blocks sharing one number go together.
    DeleteSelectedRecord(*LinkView, main_, changes_, RecordKind::Link, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить ссылку?"), DeleteLink);
}

void LinksPage::ExportAll() {
    // A link's file is written as soon as it is made: when the user stops the export, the
    // files before stay.
    CommandProgress progress(main_.Services(), tick_, main_.MainWindow(),
                             QStringLiteral("Экспорт ссылок..."));
    const Result<ExportReport> exported =
        ExportLinks(main_.Database(), FileSystemPath(main_.Services().paths.CurrentDirectory()),
                    progress.Steps());
    // Failures come at two levels. An error result means there is no report, and its text is shown
    // as it is; otherwise the report may name single files that failed, and these are gathered
    // into one message.
    if (!exported) {
        ShowError(main_, exported.Error());
        return;
    }
    // A whole export says nothing.
    if (!exported->failures.empty()) {
        ShowError(main_, Failure(ExportFailuresMessage(*exported, "ссылок в \"export/links\"")));
    }
}

}  // namespace plendra
