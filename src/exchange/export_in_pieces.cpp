/*
 * Turns database bytes into iCalendar or vCard text while they are still arriving. Bytes passed to
 * Add go to a block reader, which calls back with number lines, noted for the identities, and with
 * record blocks, which become text in PieceOutput's buffer and then go to the sink. Finish has to
 * follow the last Add, because it ends the reader before flushing what is left.
 */
#include "exchange/export_in_pieces.h"

#include "contacts/contact_record.h"
#include "exchange/contact_vcard.h"
#include "storage/integer_text.h"

#include <algorithm>

namespace plendra {
namespace {

constexpr std::size_t kBufferBytes = std::size_t(1) << 18;

// The kinds that may have identities, whose number lines are noted.
std::vector<RecordKind> KindsWithIdentities() {
    std::vector<RecordKind> kinds;
    std::copy_if(kRecordKinds.begin(), kRecordKinds.end(), std::back_inserter(kinds),
                 MayHaveIdentity);
    return kinds;
}

}  // namespace

void PieceOutput::Write(std::string_view bytes) {
    if (!sink_ || refused_) {
        return;
    }
    buffer_ += bytes;
    // The size is checked after appending, so a buffer handed over can exceed kBufferBytes by part
    // of the last text.
    if (buffer_.size() >= kBufferBytes) {
        Flush();
    }
}

void PieceOutput::Flush() {
    if (sink_ && !refused_ && !buffer_.empty()) {
        // A false from the sink is remembered for good; later writes are dropped without an error
        // to the caller.
        refused_ = !sink_(buffer_);
    }
    buffer_.clear();
}

void RecordsInPieces::Note(RecordKind kind, std::string_view numberLine) {
    // A number line that does not parse is skipped, so its record is missing from Take.
    if (const std::optional<long long> number = TryParseInteger(numberLine)) {
        records_.emplace_back(*number, kind);
    }
}

RecordsWithIdentities RecordsInPieces::Take() {
    // Sorting comes first because std::unique drops only neighbouring duplicates. The list is
    // moved out, so take it once.
    std::sort(records_.begin(), records_.end());
    records_.erase(std::unique(records_.begin(), records_.end()), records_.end());
    return std::move(records_);
}

// The callbacks capture this, so the object must stay where it was built; blocks_ is declared last
// and is built after the members they use.
ICalendarExportInPieces::ICalendarExportInPieces(const UtcStamp& stamp, std::string_view zone,
                                                 RecordIdentities& identities, ByteSink sink)
    : writer_(stamp, zone, identities),
      out_(std::move(sink)),
      blocks_(
          {RecordKind::Calendar, RecordKind::Task},
          [this](RecordKind kind, std::span<const std::string_view> lines) { Block(kind, lines); },
          KindsWithIdentities(),
          [this](RecordKind kind, std::string_view line) { records_.Note(kind, line); }) {
    if (out_.Writes()) {
        out_.Write(writer_.Start());
    }
}

void ICalendarExportInPieces::Block(RecordKind kind, std::span<const std::string_view> lines) {
    // The first failure stands; later blocks are ignored.
    if (failure_) {
        return;
    }
    if (kind == RecordKind::Task) {
        if (out_.Writes()) {
            todos_ += writer_.Todo(std::string(lines[task_line::kNumber]), TaskOfBlock(lines));
        }
        return;
    }
    const CalendarEntry entry = CalendarEntryOfBlock(lines);
    if (!out_.Writes()) {
        if (const Result<CalendarDay> date = EntryDate(entry); !date) {
            failure_ = date.Error();
        }
        return;
    }
    Result<std::string> event = writer_.Event(entry);
    if (!event) {
        failure_ = event.Error();
        return;
    }
    out_.Write(*event);
}

Result<void> ICalendarExportInPieces::Finish() {
    // The reader ends first, since a block it delivers now can still add a task or set failure_.
    blocks_.Finish();
    // Returning here skips the flush, but buffers that filled earlier have already gone to the
    // sink.
    if (failure_) {
        return *failure_;
    }
    out_.Write(todos_);
    out_.Write(ICalendarWriter::End());
    out_.Flush();
    return {};
}

VCardExportInPieces::VCardExportInPieces(RecordIdentities& identities, ByteSink sink)
    : identities_(identities),
      out_(std::move(sink)),
      blocks_(
          {RecordKind::Contact},
          [this](RecordKind, std::span<const std::string_view> lines) {
              if (out_.Writes()) {
                  out_.Write(
                      ContactVCard(lines[contact::kNumber], ContactOfBlock(lines), identities_));
              }
          },
          KindsWithIdentities(),
          [this](RecordKind kind, std::string_view line) { records_.Note(kind, line); }) {}

void VCardExportInPieces::Finish() {
    blocks_.Finish();
    out_.Flush();
}

}  // namespace plendra
