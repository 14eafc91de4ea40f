#include "records/links_page.h"

#include "records/link_records.h"
#include "records/record_export.h"
#include "records/record_list.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/path_conversion.h"
#include "widgets/report_view.h"

namespace plendra {

namespace {
const QString kNoneSelected = QStringLiteral("Ни одна ссылка не выбрана.");
constexpr int kAddressColumn = 2;
}  // namespace

LinksPage::LinksPage(QWidget* tab, MainContext& main)
    : main_(main),
      LinkView(new ReportView(QStringLiteral("LinkView"),
                              {QStringLiteral("Название"), QStringLiteral("Комментарий"),
                               QStringLiteral("Адрес"), QStringLiteral("Номер")},
                              {150, 430, 200, 50}, tab)) {
    LinkView->setShowGrid(true);
    PageLayout page(tab, this);
    page.AddRecordToolbar(
        main, RecordKind::Link, "ToolButton26",
        {{"ToolButton27", "edit", "Редактировать", [this] { EditSelected(); }},
         {"ToolButton28", "delete", "Удалить", [this] { DeleteSelected(); }},
         {"ToolButton59", "export", "Экспорт ссылок в *.url файлы", [this] { ExportAll(); }}});
    page.SetBody(LinkView);
    page.AttachListMenu(
        LinkView,
        {{"Удалить", QKeySequence(Qt::Key_Delete), [this] { DeleteSelected(); }},
         {"Редактировать", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { EditSelected(); }}},
        [this] { OpenSelected(); });
}

void LinksPage::Fill() {
    std::vector<ReportRow> rows = ReportRows(LinkRows(main_.Database()));
    SortByFirstColumn(rows);
    LinkView->SetRows(std::move(rows));
}

void LinksPage::OpenSelected() {
    if (const std::optional<int> row = LinkView->SelectedRow()) {
        main_.Services().shell.Open(LinkView->Row(*row).cells.value(kAddressColumn));
    }
}

void LinksPage::EditSelected() {
    if (const auto number = SelectedRecord(*LinkView, main_, kNoneSelected)) {
        main_.OpenRecordEditor(RecordKind::Link, *number);
    }
}

void LinksPage::DeleteSelected() {
    DeleteSelectedRecord(*LinkView, main_, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить ссылку?"), DeleteLink);
}

void LinksPage::ExportAll() {
    const Result<int> exported =
        ExportLinks(main_.Database(), FileSystemPath(main_.Services().paths.CurrentDirectory()));
    if (!exported) {
        ShowError(main_, exported.Error());
    }
}

}  // namespace plendra
