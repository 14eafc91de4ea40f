/*
 * Supplies the fixed records that sync tests start from, and a database holding one of each. The
 * record makers give the content, SyncDatabase turns it into lines and appends them under the
 * fixed numbers, and SetRecordLine then changes single lines by those numbers.
 */
#pragma once

#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "records/calendar_day.h"
#include "records/task_records.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "support/empty_database.h"
#include "support/exchange_fixture.h"

#include <string_view>

// What the tests of sync share: a database with a record of each kind that syncs, and the
// bodies a phone would keep of them.
namespace plendra::test {

// The same zone that the test program sets in TZ, so local times agree.
constexpr std::string_view kSyncZone = "Europe/Moscow";
constexpr CalendarDay kSyncToday{5, 1, 2027};

// The numbers of the three records of SyncDatabase.
constexpr RecordNumber kEntryNumber = 10;
constexpr RecordNumber kTaskNumber = 11;
constexpr RecordNumber kContactNumber = 12;

inline CalendarEntry SyncEntry() {
    CalendarEntry entry;
    entry.day = entry.nextDay = "05";
    entry.month = entry.nextMonth = "03";
    entry.year = entry.nextYear = "2026";
    // Cyrillic goes through W because the database keeps Windows-1251, while this source is UTF-8.
    // The semicolon is a character that iCalendar text has to escape.
    entry.text = W("Совещание; отдел");
    entry.category = W("Работа");
    entry.place = W("Офис");
    entry.startHour = "09";
    entry.startMinute = "00";
    entry.endHour = "10";
    entry.endMinute = "30";
    entry.repeat = "w";
    entry.signalHour = "8";
    entry.signalMinute = "45";
    entry.signalStatus = "1";
    return entry;
}

inline TaskContent SyncTask() {
    return {kTaskPriorities[0], W("Купить молоко"), "31", "4", "2026", "0"};
}

inline ContactContent SyncContact() {
    ContactContent contact;
    contact.Field(contact::kSurname) = W("Иванов");
    contact.Field(contact::kFirstName) = W("Пётр");
    contact.Field(contact::kMobile) = "8-916-000-00-00";
    contact.Field(contact::kEmail) = "petr@example.org";
    contact.Field(contact::kGroup) = W("Работа");
    return contact;
}

// Flattens a contact into the order of its record's lines: the main field first, then the others
// by index.
inline Lines ContactFields(const ContactContent& contact) {
    Lines fields{contact.mainField};
    fields.insert(fields.end(), contact.fields.begin(), contact.fields.end());
    return fields;
}

// The lists already name the group, category and place that the records use, so no record refers
// to a missing item.
inline DatabaseText SyncDatabase() {
    DatabaseText text = EmptyDatabase({{W("Работа")}, {W("Работа")}, {W("Офис")}});
    AppendRecord(text, RecordKind::Calendar, kEntryNumber, CalendarEntryFields(SyncEntry()));
    AppendRecord(text, RecordKind::Task, kTaskNumber, TaskFields(SyncTask()));
    AppendRecord(text, RecordKind::Contact, kContactNumber, ContactFields(SyncContact()));
    return text;
}

// The line at offset of the first record of kind with number.
inline void SetRecordLine(DatabaseText& text, RecordKind kind, RecordNumber number,
                          std::size_t offset, std::string_view line) {
    // The offset counts from the line FindRecord gives, so the record must exist.
    text.SetLine(FindRecord(text, kind, number).Value().value() + offset, line);
}

}  // namespace plendra::test
