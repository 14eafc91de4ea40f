#pragma once

#include "exchange/icalendar.h"
#include "storage/database_file.h"
#include "storage/record_identities.h"
#include "storage/result.h"
#include "storage/whole_blocks.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The iCalendar and vCard exports of a database text given as its decoded bytes, piece by piece
// as they are read, without holding the text: the same bytes as ExportICalendar and
// ExportVCards of the whole text, handed to a sink a buffer at a time, record by record, and
// the records the text holds that identities are kept for (RecordIdentities::Write).

// Writes what it is given to a sink in buffers of a quarter of a megabyte; without a sink it
// writes nothing. Nothing is handed to a sink after it refused a buffer.
class PieceOutput {
  public:
    explicit PieceOutput(ByteSink sink) : sink_(std::move(sink)) {}
    bool Writes() const { return static_cast<bool>(sink_); }
    void Write(std::string_view bytes);
    // Hands over what is kept.
    void Flush();

  private:
    ByteSink sink_;
    std::string buffer_;
    bool refused_ = false;
};

// The numbers and kinds of the records that may have identities, as the pieces come.
class RecordsInPieces {
  public:
    void Note(RecordKind kind, std::string_view numberLine);
    // Sorted, as RecordsOf gives them for the whole text.
    RecordsWithIdentities Take();

  private:
    RecordsWithIdentities records_;
};

// The calendar entries as they come; the tasks, whose components follow all entries, are kept
// as text until the end. Without a sink it writes nothing and mints no identity: it only looks
// for the error the export would meet.
class ICalendarExportInPieces {
  public:
    ICalendarExportInPieces(const UtcStamp& stamp, std::string_view zone,
                            RecordIdentities& identities, ByteSink sink);
    ICalendarExportInPieces(const ICalendarExportInPieces&) = delete;
    ICalendarExportInPieces& operator=(const ICalendarExportInPieces&) = delete;

    void Add(std::string_view bytes) { blocks_.Add(bytes); }
    // The rest of the file; the conversion error of the first entry whose date is no number
    // (nothing after it is written).
    Result<void> Finish();
    std::size_t LineCount() const { return blocks_.LineCount(); }
    int CorrectedDates() const { return writer_.CorrectedDates(); }
    // After Finish.
    RecordsWithIdentities Records() { return records_.Take(); }

  private:
    void Block(RecordKind kind, std::span<const std::string_view> lines);

    ICalendarWriter writer_;
    PieceOutput out_;
    std::string todos_;
    std::optional<Error> failure_;
    RecordsInPieces records_;
    WholeBlockReader blocks_;
};

// The contacts' cards as they come.
class VCardExportInPieces {
  public:
    VCardExportInPieces(RecordIdentities& identities, ByteSink sink);
    VCardExportInPieces(const VCardExportInPieces&) = delete;
    VCardExportInPieces& operator=(const VCardExportInPieces&) = delete;

    void Add(std::string_view bytes) { blocks_.Add(bytes); }
    // The rest of the file.
    void Finish();
    std::size_t LineCount() const { return blocks_.LineCount(); }
    // After Finish.
    RecordsWithIdentities Records() { return records_.Take(); }

  private:
    RecordIdentities& identities_;
    PieceOutput out_;
    RecordsInPieces records_;
    WholeBlockReader blocks_;
};

}  // namespace plendra
