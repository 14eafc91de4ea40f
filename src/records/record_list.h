#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"
#include "widgets/report_rows.h"
#include "widgets/report_view.h"

#include <QString>

#include <functional>

namespace plendra {

class MainContext;

// The deletion the notes, links and tasks pages share, with its question.

// The delete command: asks question in a box captioned "Удаление"; on Yes removes the records
// with the selected number and saves, as one change, and refills the list of kind when both
// succeeded.
void DeleteSelectedRecord(const ReportView& view, MainContext& main, RecordKind kind,
                          const QString& noneSelected, const QString& question,
                          const std::function<Result<int>(DatabaseText&, RecordNumber)>& remove);

}  // namespace plendra
