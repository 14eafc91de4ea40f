#pragma once

#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "records/calendar_day.h"
#include "records/link_records.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <filesystem>
#include <string>

namespace plendra {

// What a newly saved contact's web address (header line 10) or birth date (header line 11)
// becomes: written at once, offered in its editor, offered after a question, or nothing.
enum class OfferStep { Written, OpenEditor, AskFirst, Nothing };

// The step of a header value: 0 written, 1 editor, 2 question, anything else nothing.
OfferStep OfferStepOf(long long headerValue);

// The link offered for a contact's web address.
struct LinkOffer {
    OfferStep step = OfferStep::Nothing;
    LinkContent link;
};

// The yearly calendar entry offered for a contact's birth date: the date as typed, no category
// or place, the text, 12:00 as start, end and signal time with the signal off, and the next
// signal on the first birthday from today on (today's included), as the login's advance of a
// yearly entry gives it.
struct BirthdayOffer {
    OfferStep step = OfferStep::Nothing;
    CalendarEntry entry;
};

// The link for a new contact. A record number is taken first, whatever follows. Without a web
// address nothing is offered; otherwise header line 10 decides, and for 0 the link block
// ("<surname> <first name>", "http://", the address, "Ссылка контакта") is appended under the
// number taken.
Result<LinkOffer> OfferContactLink(DatabaseText& text, const ContactContent& contact,
                                   const std::filesystem::path& counterBase);

// The birthday entry for a new contact. A record number is taken first, whatever follows.
// Without a birth date nothing is offered; otherwise header line 11 decides, and for 0 the
// yearly entry "День рождения: <surname> <first name>" on the birth date, at 12:00 with its
// signal off and next signal on the first birthday from today on, is appended under the number
// taken. A day or month of the birth date that is no number is the conversion error.
Result<BirthdayOffer> OfferContactBirthday(DatabaseText& text, const ContactContent& contact,
                                           CalendarDay today,
                                           const std::filesystem::path& counterBase);

// What the calendar entry editor is filled with when a birthday is offered there: the written
// entry, but dated on its next signal (the editor takes its entry date for the next signal as
// well).
CalendarEntry BirthdayEditorEntry(const CalendarEntry& entry);

// A new contact saved: its number and what became of its web address and birth date.
struct NewContact {
    RecordNumber number = 0;
    LinkOffer link;
    BirthdayOffer birthday;
};

// Saving a new contact: AppendContact, OfferContactLink, OfferContactBirthday, so the counter
// advances by three. Meant to run as one change: on an error the caller's change is undone.
Result<NewContact> SaveNewContact(DatabaseText& text, const ContactContent& contact,
                                  CalendarDay today, const std::filesystem::path& counterBase);

}  // namespace plendra
