#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_rows.h"
#include "storage/result.h"
#include "widgets/report_view.h"
#include "widgets/show_error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace plendra {

class DatabaseChanges;
class MainContext;

// What every page with a record list shares: the rows the core computed as the list shows
// them, the selected record, and the box for a failed command.

// The rows in Unicode, keyed by their record number.
ReportTable ReportRows(RecordRows rows);
ReportTable ReportRows(const std::vector<RecordRow>& rows);

// Sorts by the first column in the user locale's string order; equal texts keep their order.
void SortByFirstColumn(ReportTable& rows);
void SortByFirstColumn(std::vector<ReportRow>& rows);

// Sorts texts in the same order as the lists (the login window's user names).
void SortInListOrder(QStringList& texts);

// The record number of the selected row. Without a selection, or on a row without a key,
// noneSelected is shown; a number
// that is no integer is shown in the error box.
std::optional<RecordNumber> SelectedRecord(const ReportView& view, MainContext& main,
                                           const QString& noneSelected);

// The delete command of every record page: asks question in a box captioned "Удаление"; on Yes
// removes the records with the selected number and saves, as one change, and when both
// succeeded refills the list of kind and selects the row that took the deleted one's place.
void DeleteSelectedRecord(ReportView& view, MainContext& main, DatabaseChanges& changes,
                          RecordKind kind, const QString& noneSelected, const QString& question,
                          const std::function<Result<int>(DatabaseText&, RecordNumber)>& remove);

// Shows the error of a page command in the box its kind asks for, belonging to the main window.
void ShowError(MainContext& main, const Error& error);

}  // namespace plendra
