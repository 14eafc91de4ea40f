#pragma once

#include "records/calendar_day.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_identities.h"
#include "storage/result.h"
#include "sync/sync_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// One record as an item of a CalDAV or CardDAV collection, and an item's body as a record.
// Pure functions of their arguments: the network step of a sync calls the ones without a
// database text from its worker thread.

// The kind of record an item kind is, and back.
RecordKind RecordKindOf(ItemKind kind);
std::optional<ItemKind> ItemKindOf(RecordKind kind);

// The hash (lower-case hex SHA-256) of a record's field lines, leaving out the lines that move
// by themselves (the next-signal date of a calendar entry): a record and the record its
// server body imports as hash alike, so an unchanged record is never taken for an edit.
std::string FieldHash(ItemKind kind, const Lines& fields);
// The field lines of the record of kind with number in text; none when it has no such record.
std::optional<Lines> RecordFields(const DatabaseText& text, ItemKind kind, RecordNumber number);

// The field lines of the record a server body imports as (today: the due date of a to-do
// without one): of its first VEVENT, VTODO or vCard, a moved instance of a series on its own
// being none. The import's message when it would pass the body over, a refusal when the body
// holds no record of kind.
Result<Lines> BodyFields(ItemKind kind, std::string_view body, CalendarDay today);
// The hash of the record a server body would import as (today: the due date of a to-do
// without one); none when the body holds no record the import takes. What a lost identity is
// found again by.
std::optional<std::string> BodyFieldHash(ItemKind kind, std::string_view body, CalendarDay today);
// The UID of the one VEVENT, VTODO or vCard of body; empty without one. For a calendar item
// (Event or Task) of whichever of the two it holds.
std::string BodyUid(ItemKind kind, std::string_view body);
// The kind of a calendar collection's item: Task when its first record is a VTODO, else Event.
ItemKind CalendarItemKind(std::string_view body);

// The body to upload for the record of kind with number under uid: a VCALENDAR holding the
// one VEVENT or VTODO (with the zone's VTIMEZONE), or a vCard 3.0. With the server's last
// body, the record's edit is merged into it: a property the program models takes the record's
// value only where the record's value differs from what the last body imports as, so the
// properties the program does not model (DESCRIPTION, EXDATE, COUNT, TZID, attendees,
// photos, alarms beyond the first) stay as the server had them. The conversion error of a
// date line that is no number.
Result<std::string> UploadBody(const DatabaseText& text, ItemKind kind, RecordNumber number,
                               const std::string& uid, std::string_view last_server_body,
                               std::string_view zone);

// body with its UID replaced by uid and " (конфликт ДД.ММ.ГГГГ)" (today's date) after the
// calendar entry's text, the task's comment or the contact's surname: the local version a
// conflict keeps as a record of its own.
std::string ConflictCopyBody(ItemKind kind, std::string_view body, const std::string& uid,
                             CalendarDay today);

// What the program's lists would show of the item: the entry's text, the task's comment, the
// contact's surname and first name; for the lists of conflicts and items passed over.
std::string BodyTitle(ItemKind kind, std::string_view body);

}  // namespace plendra
