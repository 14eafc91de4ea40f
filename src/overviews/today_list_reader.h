#pragma once

#include "overviews/today_filters.h"
#include "records/calendar_day.h"
#include "storage/record_rows.h"
#include "storage/result.h"

#include <functional>
#include <memory>
#include <string_view>

namespace plendra {

// RunTodayFilters over a database text given as its decoded bytes, piece by piece as they are
// read, without holding the text: the lines split as DatabaseText::FromBytes splits the bytes
// (the pieces may cut anywhere, even between the CR and LF of a line end), and only the
// calendar entries and tasks that can show on the viewed day are kept. The rows, their order
// and the errors are those of RunTodayFilters on the whole text.
class TodayListReader {
  public:
    TodayListReader(CalendarDay viewed, TodayFilters filters);
    ~TodayListReader();
    TodayListReader(const TodayListReader&) = delete;
    TodayListReader& operator=(const TodayListReader&) = delete;

    // The next decoded bytes of the text.
    void Take(std::string_view bytes);
    // The end of the text: a last line without a line end is read.
    void Finish();
    // Whether the text has at least the header block's lines (DatabaseText::HasHeader).
    bool HasHeader() const;

    // After Finish: visit(kind word, text, record number) for every row in order, or the error
    // of RunTodayFilters with no row visited.
    Result<void> ForEachRow(const std::function<void(std::string_view kind, std::string_view text,
                                                     std::string_view number)>& visit) const;
    // The rows as RunTodayFilters gives them.
    Result<RecordRows> Rows() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace plendra
