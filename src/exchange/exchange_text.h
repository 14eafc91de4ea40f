#pragma once

#include "storage/database_text.h"
#include "storage/record_identities.h"
#include "storage/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// Texts that travel between the database text (Windows-1251 lines) and the UTF-8 of iCalendar
// and vCard files.

// The Windows-1251 line a UTF-8 field of a file becomes: every line break (CR, LF or CR LF)
// turns into one space, since a database line holds one line, and the text then passes the one
// door of field text (FieldLineFromUtf8) with the field's name for its refusals.
Result<std::string> StorableField(std::string_view utf8, std::string_view field);

// The UID a record goes out with: the one it has, else a new one it keeps from now on; a new
// one each time for a record whose number line is no number.
std::string ExportedUid(RecordIdentities& identities, RecordKind kind, std::string_view number);

// The integer of a text made only of decimal digits (at most 9); none otherwise.
std::optional<long long> DigitsValue(std::string_view text);

// How a number is written back from a file: raw, the spelling the database had, when it is
// made of digits and has that value (so "05" stays "05"); otherwise the value without leading
// zeros. Without a value: raw when it is empty or digits, else empty.
std::string SpelledNumber(std::optional<long long> value, std::optional<std::string_view> raw);

// The parts of text between separator, empty ones included.
Lines SplitAt(std::string_view text, char separator);

}  // namespace plendra
