#include "records/record_list.h"

#include "app/cp1251.h"
#include "app/editor_frame.h"
#include "app/main_context.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace plendra {

std::vector<ReportRow> ReportRows(const std::vector<RecordRow>& rows) {
    std::vector<ReportRow> shown;
    shown.reserve(rows.size());
    for (const RecordRow& row : rows) {
        QStringList cells;
        cells.reserve(qsizetype(row.cells.size()) + 1);
        for (const std::string& cell : row.cells) {
            cells.append(FromCp1251(cell));
        }
        QString number = FromCp1251(row.number);
        cells.append(number);
        shown.push_back({std::move(cells), std::move(number)});
    }
    return shown;
}

void SortByFirstColumn(std::vector<ReportRow>& rows) {
    // One sort key per row: comparing keys is far cheaper than collating texts pairwise.
    const QCollator collator;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const ReportRow& row : rows) {
        keys.push_back(collator.sortKey(row.cells.value(0)));
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        return keys[a].compare(keys[b]) < 0;
    });
    std::vector<ReportRow> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(rows[index]));
    }
    rows = std::move(sorted);
}

std::optional<RecordNumber> SelectedRecord(const ReportView& view, MainContext& main,
                                           const QString& noneSelected) {
    const std::optional<QString> key = view.SelectedKey();
    if (!key) {
        main.services().messages.Inform(main.mainWindow(), noneSelected);
        return std::nullopt;
    }
    const Result<RecordNumber> number = RecordNumberText(*key);
    if (!number) {
        ShowFailure(main, number.error());
        return std::nullopt;
    }
    return *number;
}

void DeleteSelectedRecord(const ReportView& view, MainContext& main, const QString& noneSelected,
                          const QString& question,
                          const std::function<Result<int>(DatabaseText&, RecordNumber)>& remove) {
    const std::optional<RecordNumber> number = SelectedRecord(view, main, noneSelected);
    if (!number ||
        !main.services().messages.Ask(main.mainWindow(), QStringLiteral("Удаление"), question)) {
        return;
    }
    if (const Result<int> removed = remove(main.database(), *number); !removed) {
        ShowFailure(main, removed.error());
        return;
    }
    main.RefreshAllLists();
    main.SaveDatabase();
}

void ShowFailure(MainContext& main, const Error& error) {
    main.services().messages.Error(main.mainWindow(), QString::fromStdString(error.message));
}

}  // namespace plendra
