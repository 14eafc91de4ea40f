#pragma once

#include "records/record_rows.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"
#include "widgets/report_view.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plendra {

class MainContext;

// What the record pages share: the rows the core computed as the list shows them, the
// selected record, and the deletion with its question.

// The rows in Unicode, keyed by their record number.
std::vector<ReportRow> ReportRows(const std::vector<RecordRow>& rows);

// Sorts by the first column in the user locale's string order; equal texts keep their order.
void SortByFirstColumn(std::vector<ReportRow>& rows);

// The record number of the selected row. Without a selection noneSelected is shown; a number
// that is no integer is shown in the error box.
std::optional<RecordNumber> SelectedRecord(const ReportView& view, MainContext& main,
                                           const QString& noneSelected);

// The delete command: asks question in a box captioned "Удаление"; on Yes removes the records
// with the selected number, refills the lists and saves.
void DeleteSelectedRecord(const ReportView& view, MainContext& main, const QString& noneSelected,
                          const QString& question,
                          const std::function<Result<int>(DatabaseText&, RecordNumber)>& remove);

// Shows the error of a page command in its box, over the main window.
void ShowError(MainContext& main, const Error& error);

}  // namespace plendra
