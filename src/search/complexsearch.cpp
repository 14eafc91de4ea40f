/*
 * Shows a search window whose query and ticked kinds go to RunComplexSearch, and lists what comes
 * back as rows of kind, name and number. The window works in Unicode and the database text in
 * Windows-1251, so text is converted on the way in and again on the way out. A row is also the
 * link back to its record: OpenSelected rebuilds the kind and number from the displayed cells and
 * hands them to the shared editors. Column order and the kind words therefore have to agree
 * between StartSearch and OpenSelected.
 */
#include "search/complexsearch.h"

#include "search/record_search.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/editor_frame.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/record_editors.h"
#include "widgets/report_view.h"
#include "widgets/show_error.h"
#include "widgets/window_placement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plendra {

namespace {

constexpr const char* kUnstorableQuery =
    "Запрос содержит символы, которых не может быть в базе данных.";

// The labels finish the group title "Искать в", so their word forms differ from the kind words in
// the rows and cannot be used to look up a kind.
QCheckBox* KindBox(const QString& objectName, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    return box;
}

}  // namespace

// The window has no parent, while its widgets are its children and are deleted with it. The
// context and the editors are kept by reference and must outlive it.
TSearchForm::TSearchForm(MainContext& main, RecordEditors& editors)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      editors_(editors),
      Search(new QLineEdit(this)),
      Button1(new QPushButton(QStringLiteral("Начать поиск"), this)),
      InCont(KindBox(QStringLiteral("InCont"), QStringLiteral("Контактах"), this)),
      InNotes(KindBox(QStringLiteral("InNotes"), QStringLiteral("Заметках"), this)),
      InLinks(KindBox(QStringLiteral("InLinks"), QStringLiteral("Ссылках"), this)),
      InCalend(KindBox(QStringLiteral("InCalend"), QStringLiteral("Календаре"), this)),
      InTodo(KindBox(QStringLiteral("InTodo"), QStringLiteral("Задачах"), this)),
      MView(new ReportView(QStringLiteral("MView"),
                           {QStringLiteral("Тип"), QStringLiteral("Имя/название/текст/комментарий"),
                            QStringLiteral("Номер")},
                           {150, 292, 60}, this)),
      Found(new QLabel(this)) {
    setObjectName(QStringLiteral("SearchForm"));
    setWindowTitle(QStringLiteral("Комплексный поиск"));
    Search->setObjectName(QStringLiteral("Search"));
    Button1->setObjectName(QStringLiteral("Button1"));
    MView->setShowGrid(true);
    MView->setAccessibleName(QStringLiteral("Результаты поиска"));
    Found->setObjectName(QStringLiteral("Found"));

    auto* searchBox = new QGroupBox(QStringLiteral("Поиск"), this);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->addWidget(FieldLabel(QStringLiteral("Искать:"), Search));
    searchRow->addWidget(Search, 1);
    searchRow->addWidget(Button1);

    auto* kindsBox = new QGroupBox(QStringLiteral("Искать в"), this);
    auto* kinds = new QGridLayout(kindsBox);
    kinds->addWidget(InCont, 0, 0);
    kinds->addWidget(InNotes, 0, 1);
    kinds->addWidget(InLinks, 0, 2);
    kinds->addWidget(InCalend, 1, 0);
    kinds->addWidget(InTodo, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchBox);
    layout->addWidget(kindsBox);
    layout->addWidget(MView, 1);
    layout->addWidget(Found);
    MView->setMinimumSize(540, 260);

    connect(Button1, &QPushButton::clicked, this, &TSearchForm::StartSearch);
    // Only a double click on a row opens a record; the empty part of the list does nothing.
    connect(MView, &QAbstractItemView::doubleClicked, this, &TSearchForm::OpenSelected);
    AttachEnter(MView, this, [this] { OpenSelected(); });

    FixSize(*this);
    SetDialogKeys(*this, Button1, nullptr);
}

void TSearchForm::OpenWindow() {
    // A window that is already open keeps the position the user gave it.
    if (!isVisible()) {
        CentreOnScreen(*this);
    }
    show();
    raise();
    activateWindow();
}

// The order of this list does not order the results: RunComplexSearch walks kRecordKinds and uses
// the list only to ask whether a kind is wanted.
std::vector<RecordKind> TSearchForm::TickedKinds() const {
    std::vector<RecordKind> kinds;
    const std::pair<const QCheckBox*, RecordKind> boxes[] = {{InCont, RecordKind::Contact},
                                                             {InNotes, RecordKind::Note},
                                                             {InCalend, RecordKind::Calendar},
                                                             {InLinks, RecordKind::Link},
                                                             {InTodo, RecordKind::Task}};
    for (const auto& [box, kind] : boxes) {
        if (box->isChecked()) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

// Every early return leaves the previous rows and count on display. An empty query passes the
// first check and is refused inside RunComplexSearch, whose error is shown like any other.
void TSearchForm::StartSearch() {
    const QString query = Search->text();
    // A character the database cannot hold is in no record; its substitute byte might be.
    if (!query.isEmpty() && !UnencodableCharacters(query).isEmpty()) {
        ShowError(main_.Services().messages, this, Refusal(kUnstorableQuery));
        return;
    }
    // Matching is byte for byte, so case counts: "кот" (EA EE F2) does not find "Кот" (CA EE F2).
    // When notes are searched, one unreadable note count fails the whole search, even if nothing
    // matched.
    const Result<std::vector<SearchRow>> rows =
        RunComplexSearch(main_.Database(), ToCp1251(query), TickedKinds());
    if (!rows) {
        ShowError(main_.Services().messages, this, rows.Error());
        return;
    }
    std::vector<ReportRow> shown;
    shown.reserve(rows->size());
    for (const SearchRow& row : *rows) {
        // Records sharing a number (a hand-edited file) are opened by the number: the row
        // names the first of them.
        const QString number = FromCp1251(row.number);
        // OpenSelected reads cell 0 as the kind and cell 2 as the number, so a new or moved column
        // must be followed there.
        shown.push_back(
            {{FromCp1251(SearchKindWord(row.kind)), FromCp1251(row.texts.front()), number},
             number});
    }
    // The count is taken before the rows are moved into the view, as a moved-from vector need not
    // keep its size.
    Found->setText(shown.empty() ? QStringLiteral("Ничего не найдено.")
                                 : QStringLiteral("Найдено записей: %1.").arg(shown.size()));
    MView->SetRows(std::move(shown));
}

void TSearchForm::OpenSelected() {
    const std::optional<int> selected = MView->SelectedRow();
    if (!selected) {
        return;
    }
    // While the main window is held by an open editor (or another window that disables it),
    // opening a record would replace what was typed in that editor.
    if (!main_.MainWindow()->isEnabled()) {
        return;
    }
    const ReportRow& row = MView->Row(*selected);
    // The kind is recovered from its displayed word: "Заметка" becomes RecordKind::Note. Changing
    // the wording in only one direction would make rows silently stop opening.
    const std::optional<RecordKind> kind = SearchKindOfWord(ToCp1251(row.cells.at(0)));
    if (!kind) {
        return;
    }
    // The cell holds the number line as text, so a record can be listed and still fail here.
    const Result<RecordNumber> number = RecordNumberText(row.cells.at(2));
    if (!number) {
        ShowError(main_.Services().messages, this, number.Error());
        return;
    }
    editors_.OpenRecordEditor(*kind, *number);
}

}  // namespace plendra
