#include "records/links_page.h"

#include "app/main_context.h"
#include "app/page_toolbar.h"
#include "app/path_conversion.h"
#include "app/program_windows.h"
#include "app/report_view.h"
#include "records/link_records.h"
#include "records/newlink.h"
#include "records/record_export.h"
#include "records/record_list.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace plendra {

namespace {
const QString kNoneSelected = QStringLiteral("Ни одна ссылка не выбрана.");
constexpr int kAddressColumn = 2;
}  // namespace

LinksPage::LinksPage(QWidget* tab, MainContext& main, ProgramWindows& windows)
    : main_(main),
      windows_(windows),
      LinkView(new ReportView(QStringLiteral("LinkView"),
                              {QStringLiteral("Название"), QStringLiteral("Комментарий"),
                               QStringLiteral("Адрес"), QStringLiteral("Номер")},
                              {150, 430, 200, 50}, tab)) {
    LinkView->setShowGrid(true);
    QToolBar* toolbar = MakePageToolbar(tab, main, RecordKind::Link);
    NameToolButton(toolbar, toolbar->actions().value(0), QStringLiteral("ToolButton26"));
    connect(AddNamedToolButton(toolbar, QStringLiteral("ToolButton27"), QStringLiteral("edit"),
                               QStringLiteral("Редактировать")),
            &QAction::triggered, this, &LinksPage::EditSelected);
    connect(AddNamedToolButton(toolbar, QStringLiteral("ToolButton28"), QStringLiteral("delete"),
                               QStringLiteral("Удалить")),
            &QAction::triggered, this, &LinksPage::DeleteSelected);
    connect(AddNamedToolButton(toolbar, QStringLiteral("ToolButton59"), QStringLiteral("export"),
                               QStringLiteral("Экспорт ссылок в *.url файлы")),
            &QAction::triggered, this, &LinksPage::ExportAll);

    auto* menu = new QMenu(LinkView);
    connect(AddListCommand(menu, LinkView, QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete)),
            &QAction::triggered, this, &LinksPage::DeleteSelected);
    connect(AddListCommand(menu, LinkView, QStringLiteral("Редактировать"),
                           QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &LinksPage::EditSelected);
    AttachContextMenu(LinkView, menu);
    connect(LinkView, &ReportView::doubleClicked, this, &LinksPage::OpenSelected);

    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(LinkView);
}

void LinksPage::Fill() {
    std::vector<ReportRow> rows = ReportRows(LinkRows(main_.database()));
    SortByFirstColumn(rows);
    LinkView->SetRows(std::move(rows));
}

void LinksPage::OpenSelected() {
    if (const std::optional<int> row = LinkView->SelectedRow()) {
        main_.services().shell.Open(LinkView->Row(*row).cells.value(kAddressColumn));
    }
}

void LinksPage::EditSelected() {
    if (const auto number = SelectedRecord(*LinkView, main_, kNoneSelected)) {
        windows_.linkEditor().OpenLinkEditor(*number);
    }
}

void LinksPage::DeleteSelected() {
    DeleteSelectedRecord(*LinkView, main_, kNoneSelected,
                         QStringLiteral("Вы уверены, что хотите удалить ссылку?"), DeleteLink);
}

void LinksPage::ExportAll() {
    const Result<int> exported =
        ExportLinks(main_.database(), FileSystemPath(main_.services().paths.CurrentDirectory()));
    if (!exported) {
        ShowFailure(main_, exported.error());
    }
}

}  // namespace plendra
