// Records as the items of a collection: a record and the body it goes out as hash alike, a
// local edit merged into a phone's body keeps what the program does not model, and a conflict
// copy is marked and has a UID of its own.
#include "support/sync_records.h"

#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "sync/item_bodies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plendra {
namespace {

using test::CounterFolder;
using test::EmptyDatabase;
using test::kContactNumber;
using test::kEntryNumber;
using test::kSyncToday;
using test::kSyncZone;
using test::kTaskNumber;
using test::SetRecordLine;
using test::SyncDatabase;
using test::W;

struct KindCase {
    ItemKind kind;
    RecordNumber number;
};
constexpr KindCase kKinds[] = {{ItemKind::Event, kEntryNumber},
                               {ItemKind::Task, kTaskNumber},
                               {ItemKind::Contact, kContactNumber}};

std::string RecordHash(const DatabaseText& text, ItemKind kind, RecordNumber number) {
    return FieldHash(kind, RecordFields(text, kind, number).value());
}

// The first record of kind a body imports as into an empty database, through the import
// itself.
std::string ImportedHash(ItemKind kind, const std::string& body) {
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    if (kind == ItemKind::Contact) {
        EXPECT_TRUE(ImportVCards(text, body, "item.vcf", folder.Path()).Ok());
    } else {
        EXPECT_TRUE(ImportICalendar(text, body, "item.ics", folder.Path(), kSyncToday).Ok());
    }
    return RecordHash(text, kind, 101);
}

bool Has(const std::string& body, const std::string& line) {
    return body.find(line + "\r\n") != std::string::npos;
}

TEST(SyncItems, ARecordAndTheBodyItGoesOutAsHashAlike) {
    const DatabaseText text = SyncDatabase();
    for (const KindCase& item : kKinds) {
        SCOPED_TRACE(int(item.kind));
        const Result<std::string> body =
            UploadBody(text, item.kind, item.number, "uid-1", "", kSyncZone);
        ASSERT_TRUE(body) << body.Error().message;
        const std::string hash = RecordHash(text, item.kind, item.number);
        EXPECT_EQ(BodyFieldHash(item.kind, *body, kSyncToday), hash) << *body;
        EXPECT_EQ(ImportedHash(item.kind, *body), hash);
        EXPECT_EQ(BodyUid(item.kind, *body), "uid-1");
        EXPECT_EQ(item.kind == ItemKind::Contact ? item.kind : CalendarItemKind(*body), item.kind);
    }
    EXPECT_EQ(BodyTitle(ItemKind::Contact,
                        UploadBody(text, ItemKind::Contact, kContactNumber, "u", "", "").Value()),
              "Иванов Пётр");
}

TEST(SyncItems, TheNextSignalDateIsNoEditButEveryFieldIs) {
    DatabaseText text = SyncDatabase();
    const std::string before = RecordHash(text, ItemKind::Event, kEntryNumber);
    SetRecordLine(text, RecordKind::Calendar, kEntryNumber, calendar_line::kNextDay, "12");
    SetRecordLine(text, RecordKind::Calendar, kEntryNumber, calendar_line::kNextYear, "2027");
    EXPECT_EQ(RecordHash(text, ItemKind::Event, kEntryNumber), before);
    // "9" and "09" are the same hour to a server but not the same line to the editor.
    SetRecordLine(text, RecordKind::Calendar, kEntryNumber, calendar_line::kStartHour, "9");
    EXPECT_NE(RecordHash(text, ItemKind::Event, kEntryNumber), before);
    // A task and an entry with the same lines are no match.
    const Lines lines{"a", "b"};
    EXPECT_NE(FieldHash(ItemKind::Task, lines), FieldHash(ItemKind::Contact, lines));
}

// A phone's weekly meeting in Berlin time, with what the program does not model.
constexpr std::string_view kPhoneEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\nUID:phone-1@example.org\r\nDTSTAMP:20260101T000000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20260112T090000\r\nDTEND;TZID=Europe/Berlin:20260112T093000\r\n"
    "SUMMARY:Planning\r\nDESCRIPTION:Agenda:\\n1. Budget\r\nRRULE:COUNT=10;FREQ=WEEKLY\r\n"
    "EXDATE;TZID=Europe/Berlin:20260119T090000\r\n"
    "ATTENDEE;CN=Boris:mailto:boris@example.org\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

constexpr std::string_view kPhoneTodo =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VTODO\r\n"
    "UID:todo-1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Report\r\nDESCRIPTION:Long notes\r\n"
    "PRIORITY:3\r\nDUE;VALUE=DATE:20260401\r\nSTATUS:COMPLETED\r\n"
    "COMPLETED:20260301T100000Z\r\nPERCENT-COMPLETE:100\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";

constexpr std::string_view kPhoneCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-1\r\nN:Smith;Anna;;;\r\nFN:Anna Smith\r\n"
    "TEL;TYPE=HOME:+49 30 1234\r\nTEL;TYPE=CELL:+49 170 1\r\nEMAIL:anna@example.org\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg==\r\nX-PHONE-RINGTONE:bell\r\nEND:VCARD\r\n";

// The phone's item imported as the program's record, numbered 101.
DatabaseText Imported(ItemKind kind, std::string_view body, const CounterFolder& folder) {
    DatabaseText text = EmptyDatabase();
    if (kind == ItemKind::Contact) {
        EXPECT_TRUE(ImportVCards(text, body, "item.vcf", folder.Path()).Ok());
    } else {
        EXPECT_TRUE(ImportICalendar(text, body, "item.ics", folder.Path(), kSyncToday).Ok());
    }
    return text;
}

struct LineEdit {
    std::size_t offset;
    std::string line;  // UTF-8
};

struct MergeCase {
    const char* what;
    ItemKind kind;
    std::vector<LineEdit> edits;
    std::vector<std::string> kept;     // lines of the phone's body still there
    std::vector<std::string> written;  // lines of the record there
    std::vector<std::string> gone;     // lines of the phone's body no longer there
};

TEST(SyncItems, AnEditMergedIntoAPhonesBodyKeepsWhatTheProgramDoesNotWrite) {
    const std::vector<std::string> phoneExtras = {"DESCRIPTION:Agenda:\\n1. Budget",
                                                  "RRULE:COUNT=10;FREQ=WEEKLY",
                                                  "EXDATE;TZID=Europe/Berlin:20260119T090000",
                                                  "ATTENDEE;CN=Boris:mailto:boris@example.org",
                                                  "UID:phone-1@example.org",
                                                  "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT1H"};
    const auto with = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    const std::vector<MergeCase> cases = {
        {"summary only",
         ItemKind::Event,
         {{calendar_line::kText, "Planning 2"}},
         with(phoneExtras,
              {"DTSTART;TZID=Europe/Berlin:20260112T090000",
               "DTEND;TZID=Europe/Berlin:20260112T093000",
               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M"}),
         {"SUMMARY:Planning 2"},
         {"SUMMARY:Planning"}},
        // Moscow is two hours ahead of Berlin in winter: the phone's 09:00 was 11:00 here.
        {"start moved",
         ItemKind::Event,
         {{calendar_line::kStartHour, "10"}},
         phoneExtras,
         {"DTSTART;TZID=Europe/Moscow:20260112T100000", "DTEND;TZID=Europe/Moscow:20260112T113000",
          "TZID:Europe/Moscow", "SUMMARY:Planning", "TRIGGER:PT45M"},
         {"DTSTART;TZID=Europe/Berlin:20260112T090000", "TRIGGER:-PT15M"}},
        {"signal earlier, place given",
         ItemKind::Event,
         {{calendar_line::kSignalHour, "10"},
          {calendar_line::kSignalMinute, "0"},
          {calendar_line::kPlace, "Room 5"}},
         with(phoneExtras, {"DTSTART;TZID=Europe/Berlin:20260112T090000"}),
         {"LOCATION:Room 5", "X-PLENDRA-SIGNAL-TIME:10:0",
          "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1H"},
         {"TRIGGER:-PT15M"}},
        {"task no longer done",
         ItemKind::Task,
         {{task_line::kDone, "0"}},
         {"DESCRIPTION:Long notes", "PRIORITY:3", "DUE;VALUE=DATE:20260401", "SUMMARY:Report"},
         {"STATUS:NEEDS-ACTION"},
         {"STATUS:COMPLETED", "COMPLETED:20260301T100000Z", "PERCENT-COMPLETE:100"}},
        {"mobile changed",
         ItemKind::Contact,
         {{contact::kMobile, "+49 170 2"}},
         {"TEL;TYPE=HOME:+49 30 1234",
          "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg==", "X-PHONE-RINGTONE:bell", "N:Smith;Anna;;;",
          "EMAIL:anna@example.org", "UID:card-1", "VERSION:3.0"},
         {"TEL;TYPE=CELL:+49 170 2"},
         {"TEL;TYPE=CELL:+49 170 1"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string_view phone = c.kind == ItemKind::Event  ? kPhoneEvent
                                       : c.kind == ItemKind::Task ? kPhoneTodo
                                                                  : kPhoneCard;
        const CounterFolder folder;
        DatabaseText text = Imported(c.kind, phone, folder);
        const RecordKind recordKind = RecordKindOf(c.kind);
        // Unedited, the record is what the phone's body imports as.
        ASSERT_EQ(BodyFieldHash(c.kind, phone, kSyncToday), RecordHash(text, c.kind, 101));
        for (const LineEdit& edit : c.edits) {
            SetRecordLine(text, recordKind, 101, edit.offset, W(edit.line));
        }
        const Result<std::string> body =
            UploadBody(text, c.kind, 101, BodyUid(c.kind, phone), phone, kSyncZone);
        ASSERT_TRUE(body) << body.Error().message;
        for (const std::string& line : c.kept) {
            EXPECT_TRUE(Has(*body, line)) << line << "\n" << *body;
        }
        for (const std::string& line : c.written) {
            EXPECT_TRUE(Has(*body, line)) << line << "\n" << *body;
        }
        for (const std::string& line : c.gone) {
            EXPECT_FALSE(Has(*body, line)) << line << "\n" << *body;
        }
        EXPECT_EQ(BodyFieldHash(c.kind, *body, kSyncToday), RecordHash(text, c.kind, 101));
        EXPECT_FALSE(Has(*body, "DTSTAMP:20260101T000000Z"));
    }
}

// An alarm the phone set relative to the end moves with an end the record moved, which the
// plain merge would not see: the body then takes the record's alarm too.
TEST(SyncItems, AMergeThatWouldImportAsAnotherRecordTakesTheRecordsProperties) {
    std::string phone(kPhoneEvent);
    phone.replace(phone.find("TRIGGER:-PT15M"), 14, "TRIGGER;RELATED=END:-PT45M");
    const CounterFolder folder;
    DatabaseText text = Imported(ItemKind::Event, phone, folder);
    SetRecordLine(text, RecordKind::Calendar, 101, calendar_line::kEndHour, "12");
    const Result<std::string> body =
        UploadBody(text, ItemKind::Event, 101, "phone-1@example.org", phone, kSyncZone);
    ASSERT_TRUE(body);
    EXPECT_EQ(BodyFieldHash(ItemKind::Event, *body, kSyncToday),
              RecordHash(text, ItemKind::Event, 101));
    EXPECT_FALSE(Has(*body, "TRIGGER;RELATED=END:-PT45M")) << *body;
    EXPECT_TRUE(Has(*body, "RRULE:COUNT=10;FREQ=WEEKLY"));
    EXPECT_TRUE(Has(*body, "UID:phone-1@example.org"));
}

// Whatever the last body the state holds (another device may have put another item under the
// href), what goes out is the record under its own UID.
TEST(SyncItems, AnUploadIsTheRecordUnderItsUidWhateverTheLastBody) {
    const DatabaseText text = SyncDatabase();
    const std::string event =
        "BEGIN:VEVENT\r\nUID:mine\r\nDTSTART;VALUE=DATE:20260305\r\n"
        "SUMMARY:Old\r\nDESCRIPTION:Kept\r\nEND:VEVENT\r\n";
    const std::string todo = "BEGIN:VTODO\r\nUID:other\r\nSUMMARY:Todo\r\nEND:VTODO\r\n";
    const std::vector<std::string> lastBodies = {
        "BEGIN:VCALENDAR\r\n" + event + "END:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\r\n" + todo + event + "END:VCALENDAR\r\n",
        std::string(kPhoneEvent),
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:mine\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
    };
    const std::string hash = RecordHash(text, ItemKind::Event, kEntryNumber);
    for (const std::string& last : lastBodies) {
        const Result<std::string> body =
            UploadBody(text, ItemKind::Event, kEntryNumber, "mine", last, kSyncZone);
        ASSERT_TRUE(body) << body.Error().message;
        EXPECT_EQ(BodyUid(ItemKind::Event, *body), "mine") << *body;
        EXPECT_EQ(BodyFieldHash(ItemKind::Event, *body, kSyncToday), hash) << *body;
    }
}

TEST(SyncItems, AConflictCopyIsMarkedAfterItsTextAndHasAUidOfItsOwn) {
    struct CopyCase {
        ItemKind kind;
        std::string body;
        std::size_t offset;  // of the marked field in the record
        std::string marked;
    };
    const DatabaseText text = SyncDatabase();
    const auto upload = [&](ItemKind kind, RecordNumber number) {
        return UploadBody(text, kind, number, "old", "", kSyncZone).Value();
    };
    const std::string descriptionOnly =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:old\r\nDTSTART;VALUE=DATE:20260301\r\n"
        "DESCRIPTION:Only this\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:old\r\nRECURRENCE-ID;VALUE=DATE:20260308\r\n"
        "DTSTART;VALUE=DATE:20260309\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // Another item in the same body (one server takes such bodies) is no part of the copy: it
    // would be on the server twice.
    const std::string twoEvents =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:old\r\nDTSTART;VALUE=DATE:20260301\r\n"
        "SUMMARY:First\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nUID:other\r\nSUMMARY:Todo\r\n"
        "END:VTODO\r\nEND:VCALENDAR\r\n";
    const std::string twoCards =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:old\r\nN:Smith;Anna;;;\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:other\r\nN:Jones;Bob;;;\r\nEND:VCARD\r\n";
    const std::vector<CopyCase> cases = {
        {ItemKind::Event, upload(ItemKind::Event, kEntryNumber), calendar_line::kText,
         "Совещание; отдел (конфликт 05.01.2027)"},
        {ItemKind::Task, upload(ItemKind::Task, kTaskNumber), task_line::kComment,
         "Купить молоко (конфликт 05.01.2027)"},
        {ItemKind::Contact, upload(ItemKind::Contact, kContactNumber), contact::kSurname,
         "Иванов (конфликт 05.01.2027)"},
        {ItemKind::Event, descriptionOnly, calendar_line::kText, "Only this (конфликт 05.01.2027)"},
        {ItemKind::Event, twoEvents, calendar_line::kText, "First (конфликт 05.01.2027)"},
        {ItemKind::Contact, twoCards, contact::kSurname, "Smith (конфликт 05.01.2027)"},
        {ItemKind::Task,
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:old\r\nDESCRIPTION:Notes\r\n"
         "DUE;VALUE=DATE:20260401\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         task_line::kComment, "Notes (конфликт 05.01.2027)"},
    };
    for (const CopyCase& c : cases) {
        const std::string copy = ConflictCopyBody(c.kind, c.body, "new-uid", kSyncToday);
        SCOPED_TRACE(copy);
        EXPECT_EQ(BodyUid(c.kind, copy), "new-uid");
        EXPECT_EQ(copy.find("UID:old"), std::string::npos);
        EXPECT_EQ(copy.find("UID:other"), std::string::npos);
        const Result<Lines> fields = BodyFields(c.kind, copy, kSyncToday);
        ASSERT_TRUE(fields) << fields.Error().message;
        EXPECT_EQ(fields->at(c.offset - 2), W(c.marked));
        // Only the mark differs from the original.
        Lines original = BodyFields(c.kind, c.body, kSyncToday).Value();
        original.at(c.offset - 2) = fields->at(c.offset - 2);
        EXPECT_EQ(*fields, original);
    }
}

// A server's text may be no UTF-8 at all: its lines are folded all the same.
TEST(SyncItems, AConflictCopyOfATextOfNoUtf8IsFolded) {
    const std::string body =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:old\r\nSUMMARY:" + std::string(100, '\x80') +
        "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const std::string copy = ConflictCopyBody(ItemKind::Event, body, "new-uid", kSyncToday);
    EXPECT_TRUE(Has(copy, "UID:new-uid"));
    for (std::size_t at = 0, end; at < copy.size(); at = end + 2) {
        end = copy.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - at, 75u);
    }
}

TEST(SyncItems, BodiesWithoutARecordOfTheKind) {
    const DatabaseText text = SyncDatabase();
    const Result<std::string> missing = UploadBody(text, ItemKind::Task, 99, "u", "", kSyncZone);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Error().message, "Записи с номером 99 нет в базе данных.");
    EXPECT_FALSE(RecordFields(text, ItemKind::Task, kEntryNumber));

    const std::string moved =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID;VALUE=DATE:20260308\r\n"
        "DTSTART;VALUE=DATE:20260309\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const std::string todo = std::string(kPhoneTodo);
    struct NoRecord {
        ItemKind kind;
        std::string body;
        std::string why;
    };
    const std::vector<NoRecord> cases = {
        {ItemKind::Event, moved, "Перенесённое повторение без своей серии."},
        {ItemKind::Event, todo, "Элемент не содержит записи календаря."},
        {ItemKind::Contact, "BEGIN:VCARD\r\nFN:\r\nEND:VCARD\r\n", "Не введены имя или фамилия!"},
        {ItemKind::Contact, "hello", "Элемент не содержит контакта vCard."},
        {ItemKind::Task, std::string(200, '\0'), "Элемент не содержит задачи."},
    };
    for (const NoRecord& c : cases) {
        const Result<Lines> fields = BodyFields(c.kind, c.body, kSyncToday);
        ASSERT_FALSE(fields) << c.body;
        EXPECT_EQ(fields.Error().message, c.why);
        EXPECT_FALSE(BodyFieldHash(c.kind, c.body, kSyncToday));
    }
    // The UID and title of what is there all the same, for the lists of items passed over.
    EXPECT_EQ(BodyUid(ItemKind::Event, moved), "s");
    EXPECT_EQ(BodyUid(ItemKind::Event, todo), "todo-1");
    EXPECT_EQ(CalendarItemKind(todo), ItemKind::Task);
    EXPECT_EQ(BodyTitle(ItemKind::Task, todo), "Report");
    EXPECT_EQ(BodyUid(ItemKind::Contact, "hello"), "");
    EXPECT_EQ(BodyTitle(ItemKind::Contact, "hello"), "(без названия)");
}

}  // namespace
}  // namespace plendra
