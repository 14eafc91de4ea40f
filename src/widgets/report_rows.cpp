#include "widgets/report_rows.h"

#include "widgets/cp1251.h"
#include "widgets/database_changes.h"
#include "widgets/editor_frame.h"
#include "widgets/main_context.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plendra {

namespace {

// The ICU collator QCollator uses for locale, opened with QCollator's default settings
// (normalisation on, tertiary strength, punctuation not ignored, no numeric order), so that
// its sort keys order texts exactly as QCollator compares them; null for the C locale, which
// QCollator orders without ICU, and where ICU has no collator for the locale.
UCollator* OpenListCollator(const QLocale& locale) {
    if (locale.language() == QLocale::C) {
        return nullptr;
    }
    const QByteArray name = locale.bcp47Name().replace(u'-', u'_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status) || !collator) {
        return nullptr;
    }
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// A collator of each worker's own: an ICU collator is not to be used by two threads at once.
using OwnCollator = std::unique_ptr<UCollator, CollatorCloser>;

// Rows per thread below which making the sort keys is left to one thread: starting a thread
// costs more than the keys of a few thousand short texts.
constexpr std::size_t kRowsPerThread = 4096;
constexpr unsigned kMostThreads = 4;

// The first sixteen bytes of each sort key, as two numbers, and the row the key belongs to.
struct KeyEntry {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t index;
};
constexpr std::size_t kPrefix = 16;

// The sort keys of a run of rows, one after another, with the end of each.
struct KeyRun {
    std::string keys;
    std::vector<std::uint32_t> ends;
};

// Writes the keys of shown[first] .. shown[first + count - 1] into run and their entries into
// entries[first ..].
void MakeKeys(const UCollator* collator, const std::vector<QStringView>& shown, std::size_t first,
              std::size_t count, KeyRun& run, std::vector<KeyEntry>& entries) {
    std::string& keys = run.keys;
    run.ends.reserve(count);
    keys.reserve(count * 32);
    for (std::size_t i = first; i < first + count; ++i) {
        const QStringView text = shown[i];
        const std::size_t start = keys.size();
        std::size_t room = std::size_t(text.size()) * 4 + 16;
        keys.resize(start + room);
        const auto write = [&] {
            return ucol_getSortKey(collator, text.utf16(), int32_t(text.size()),
                                   reinterpret_cast<std::uint8_t*>(keys.data() + start),
                                   int32_t(room));
        };
        std::size_t length = std::size_t(std::max(write(), 0));
        if (length > room) {
            room = length;
            keys.resize(start + room);
            length = std::size_t(std::max(write(), 0));
        }
        // The terminating zero is no part of the comparison.
        keys.resize(start + (length > 0 ? length - 1 : 0));
        run.ends.push_back(std::uint32_t(keys.size()));
        std::uint64_t prefix[2] = {0, 0};
        for (std::size_t byte = 0; byte < kPrefix; ++byte) {
            const std::size_t at = start + byte;
            std::uint64_t& part = prefix[byte / 8];
            part = (part << 8) | (at < keys.size() ? std::uint8_t(keys[at]) : 0u);
        }
        entries[i] = {prefix[0], prefix[1], std::uint32_t(i)};
    }
}

// The order, as indices, in which count texts stand in the lists' string order; equal texts
// keep their order. text(i) gives the i-th text; it is called on this thread only.
template <class Text>
std::vector<std::uint32_t> ListOrder(std::size_t count, const Text& text) {
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), std::uint32_t(0));
    const OwnCollator collator(OpenListCollator(QLocale()));
    if (!collator) {
        const QCollator fallback;
        std::vector<QCollatorSortKey> keys;
        keys.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            keys.push_back(fallback.sortKey(text(i).toString()));
        }
        std::stable_sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
            return keys[a].compare(keys[b]) < 0;
        });
        return order;
    }

    std::vector<QStringView> shown;
    shown.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        shown.push_back(text(i));
    }
    // Keys of a long list are made and sorted on several threads, each over a run of rows with
    // a clone of the collator; this thread does the first run, then merges the sorted runs.
    // Asked once: the system reads it from a file.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::clamp<std::size_t>(count / kRowsPerThread, 1, std::min(cores, kMostThreads));
    const std::size_t perRun = std::max<std::size_t>((count + threads - 1) / threads, 1);
    std::vector<KeyRun> runs(threads);
    std::vector<KeyEntry> entries(count);
    std::vector<std::exception_ptr> failures(threads);

    // Keys hold no zero byte, so comparing them as bytes, a shorter key first when one begins
    // the other, is the comparison of QCollatorSortKey. The prefixes decide most comparisons
    // without touching the keys; the row index decides between equal keys, which keeps their
    // order. The key past its prefix; keys that differ within the prefix never get here.
    const auto rest = [&](std::uint32_t index) {
        const std::size_t run = index / perRun;
        const std::size_t local = index - run * perRun;
        const std::vector<std::uint32_t>& ends = runs[run].ends;
        const std::uint32_t start = local == 0 ? 0 : ends[local - 1];
        const std::uint32_t length = ends[local] - start;
        return length <= kPrefix
                   ? std::string_view()
                   : std::string_view(runs[run].keys).substr(start + kPrefix, length - kPrefix);
    };
    const auto before = [&rest](const KeyEntry& a, const KeyEntry& b) {
        if (a.high != b.high) {
            return a.high < b.high;
        }
        if (a.low != b.low) {
            return a.low < b.low;
        }
        if (const int order = rest(a.index).compare(rest(b.index)); order != 0) {
            return order < 0;
        }
        return a.index < b.index;
    };
    // A run's keys and their order among themselves; a run reads only its own keys.
    const auto sortRun = [&](const UCollator* with, std::size_t run) {
        const std::size_t first = run * perRun;
        const std::size_t length = std::min(perRun, count - first);
        MakeKeys(with, shown, first, length, runs[run], entries);
        const auto start = entries.begin() + std::ptrdiff_t(first);
        std::sort(start, start + std::ptrdiff_t(length), before);
    };
    {
        // The runs this thread does: the first, and any whose clone could not be made.
        std::vector<std::size_t> here{0};
        std::vector<std::jthread> workers;
        for (std::size_t run = 1; run < threads && run * perRun < count; ++run) {
            UErrorCode status = U_ZERO_ERROR;
            OwnCollator clone(ucol_clone(collator.get(), &status));
            if (U_FAILURE(status) || !clone) {
                here.push_back(run);
                continue;
            }
            workers.emplace_back([&, run, clone = std::move(clone)] {
                try {
                    sortRun(clone.get(), run);
                } catch (...) {
                    failures[run] = std::current_exception();
                }
            });
        }
        for (const std::size_t run : here) {
            sortRun(collator.get(), run);
        }
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // Neighbouring sorted runs merged, pairs of runs, then pairs of pairs.
    for (std::size_t width = perRun; width < count; width *= 2) {
        for (std::size_t low = 0; low + width < count; low += 2 * width) {
            const auto start = entries.begin() + std::ptrdiff_t(low);
            std::inplace_merge(start, start + std::ptrdiff_t(width),
                               entries.begin() + std::ptrdiff_t(std::min(low + 2 * width, count)),
                               before);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = entries[i].index;
    }
    return order;
}

}  // namespace

ReportTable ReportRows(RecordRows rows) {
    return ReportTable(std::move(rows));
}

ReportTable ReportRows(const std::vector<RecordRow>& rows) {
    RecordRows packed;
    std::size_t bytes = 0;
    for (const RecordRow& row : rows) {
        for (const std::string& cell : row.cells) {
            bytes += cell.size();
        }
        bytes += row.number.size();
    }
    packed.Reserve(rows.size(), rows.empty() ? 0 : rows.front().cells.size(), bytes);
    for (const RecordRow& row : rows) {
        for (const std::string& cell : row.cells) {
            packed.AddToCell(cell);
            packed.EndCell();
        }
        packed.EndRow(row.number);
    }
    return ReportTable(std::move(packed));
}

void SortInListOrder(QStringList& texts) {
    const QCollator collator;
    std::stable_sort(texts.begin(), texts.end(), collator);
}

void ReportTable::SortByFirstColumn() {
    const std::vector<std::uint32_t> order =
        ListOrder(std::size_t(RowCount()), [this](std::size_t row) { return Cell(int(row), 0); });
    std::vector<std::uint32_t> stored(order.size());
    for (std::size_t row = 0; row < order.size(); ++row) {
        stored[row] = std::uint32_t(Stored(int(order[row])));
    }
    order_ = std::move(stored);
}

void ReportTable::ShowInOrder(std::vector<std::uint32_t> order) {
    order_ = std::move(order);
}

void SortByFirstColumn(ReportTable& rows) {
    rows.SortByFirstColumn();
}

void SortByFirstColumn(std::vector<ReportRow>& rows) {
    const std::vector<std::uint32_t> order = ListOrder(rows.size(), [&rows](std::size_t row) {
        return rows[row].cells.isEmpty() ? QStringView() : QStringView(rows[row].cells.first());
    });
    std::vector<ReportRow> sorted;
    sorted.reserve(rows.size());
    for (const std::uint32_t index : order) {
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

void DeleteSelectedRecord(ReportView& view, MainContext& main, DatabaseChanges& changes,
                          RecordKind kind, const QString& noneSelected, const QString& question,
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
    const bool removed = changes.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
        if (const Result<int> count = remove(text, *number); !count) {
            return count.Error();
        }
        return {};
    });
    if (!removed) {
        return;
    }
    changes.RefreshLists({kind});
    if (neighbour) {
        view.SelectKey(*neighbour);
    }
}

void ShowError(MainContext& main, const Error& error) {
    ShowError(main.Services().messages, main.MainWindow(), error);
}

}  // namespace plendra
