#include "widgets/report_rows.h"

#include "widgets/cp1251.h"
#include "widgets/editor_frame.h"
#include "widgets/main_context.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace plendra {

std::vector<ReportRow> ReportRows(const std::vector<RecordRow>& rows) {
    // Stored lines hold no line feed, so all texts are decoded at once, separated by line
    // feeds: one conversion instead of one per cell keeps long lists fast.
    std::string joined;
    std::size_t length = 0;
    for (const RecordRow& row : rows) {
        for (const std::string& cell : row.cells) {
            length += cell.size() + 1;
        }
        length += row.number.size() + 1;
    }
    joined.reserve(length);
    for (const RecordRow& row : rows) {
        for (const std::string& cell : row.cells) {
            joined += cell;
            joined += '\n';
        }
        joined += row.number;
        joined += '\n';
    }
    const QString decoded = FromCp1251(joined);

    std::vector<ReportRow> shown;
    shown.reserve(rows.size());
    qsizetype position = 0;
    const auto next = [&decoded, &position] {
        const qsizetype end = decoded.indexOf(u'\n', position);
        QString text = decoded.mid(position, end - position);
        position = end + 1;
        return text;
    };
    for (const RecordRow& row : rows) {
        QStringList cells;
        cells.reserve(qsizetype(row.cells.size()) + 1);
        for (std::size_t cell = 0; cell <= row.cells.size(); ++cell) {
            cells.append(next());
        }
        QString number = cells.last();
        shown.push_back({std::move(cells), std::move(number)});
    }
    return shown;
}

void SortInListOrder(QStringList& texts) {
    const QCollator collator;
    std::stable_sort(texts.begin(), texts.end(), collator);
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
    // A row without a key (the contacts of an earlier release shown from their folder) names
    // no record, as if none were selected.
    const std::optional<QString> key = view.SelectedKey();
    if (!key || key->isEmpty()) {
        main.Services().messages.Inform(main.MainWindow(), noneSelected);
        return std::nullopt;
    }
    const Result<RecordNumber> number = RecordNumberText(*key);
    if (!number) {
        ShowError(main, number.Error());
        return std::nullopt;
    }
    return *number;
}

void DeleteSelectedRecord(ReportView& view, MainContext& main, RecordKind kind,
                          const QString& noneSelected, const QString& question,
                          const std::function<Result<int>(DatabaseText&, RecordNumber)>& remove) {
    const std::optional<RecordNumber> number = SelectedRecord(view, main, noneSelected);
    if (!number ||
        !main.Services().messages.Ask(main.MainWindow(), QStringLiteral("Удаление"), question)) {
        return;
    }
    // Taken before the refill, which reorders nothing but drops the deleted row.
    const std::optional<QString> neighbour = view.NeighbourKey();
    // Removed and saved as one change: when the save fails the record stays, in the text, the
    // file and the list.
    const bool removed = main.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
        if (const Result<int> count = remove(text, *number); !count) {
            return count.Error();
        }
        return {};
    });
    if (!removed) {
        return;
    }
    main.RefreshLists({kind});
    if (neighbour) {
        view.SelectKey(*neighbour);
    }
}

void ShowError(MainContext& main, const Error& error) {
    ShowError(main.Services().messages, main.MainWindow(), error);
}

}  // namespace plendra
