/*
 * Saves a new contact and derives from it a link for its web address and a yearly calendar entry
 * for its birth date. Both derivations take the same path: draw a record number, stop with an
 * empty offer when the field is empty, read the setting, build the content, and append it only
 * when the step is Written. For the other steps the content goes back to the caller and the drawn
 * number appears in no record. The calls share one counter and one text, so their order decides
 * which record gets which number.
 */
#include "contacts/contact_offers.h"

#include "calendar/next_signal_date.h"
#include "storage/cp1251_text.h"
#include "storage/header_block.h"
#include "storage/integer_text.h"
#include "storage/record_counter.h"

namespace plendra {

namespace {

// Stored texts, written in Windows-1251 as every line of the database text.
const std::string& LinkComment() {
    // Converted once, on the first call; the returned reference stays valid until the program
    // ends.
    static const std::string comment = Cp1251FromUtf8("Ссылка контакта");
    return comment;
}
const std::string& BirthdayText() {
    static const std::string text = Cp1251FromUtf8("День рождения: ");
    return text;
}
// A birthday entry starts, ends and signals at noon.
constexpr std::string_view kNoonHour = "12";
constexpr std::string_view kNoonMinute = "00";

std::string ContactName(const ContactContent& contact) {
    return contact.Field(contact::kSurname) + " " + contact.Field(contact::kFirstName);
}

Result<CalendarEntry> BirthdayEntry(const std::vector<std::string>& birthDate, CalendarDay today,
                                    std::string text) {
    // A date with fewer than three parts gives empty strings here instead of an access past the
    // vector. An empty day or month then fails in ParseInteger below; the year is kept as typed
    // and is not parsed, since the next signal depends only on day and month.
    const auto part = [&](std::size_t index) {
        return index < birthDate.size() ? birthDate[index] : std::string();
    };
    CalendarEntry entry;
    entry.day = part(0);
    entry.month = part(1);
    entry.year = part(2);
    const Result<long long> day = ParseInteger(entry.day);
    if (!day) {
        return day.Error();
    }
    const Result<long long> month = ParseInteger(entry.month);
    if (!month) {
        return month.Error();
    }
    entry.text = std::move(text);
    entry.startHour = entry.endHour = entry.signalHour = std::string(kNoonHour);
    entry.startMinute = entry.endMinute = entry.signalMinute = std::string(kNoonMinute);
    entry.repeat = std::string(RepeatCode(Repeat::Yearly));
    entry.signalStatus = std::string(kSignalOff);
    // The first birthday from today on, where the login's advance moves a yearly entry from
    // last year's: this year's while it is still ahead (a 29 February too, as that advance
    // counts it), else next year's. A yearly date always leaves the past.
    const CalendarDay next =
        *AdvancedSignalDate({*day, *month, today.year - 1}, Repeat::Yearly, today);
    // Day and month keep their typed spelling, such as "03"; only the year comes from the computed
    // date. For 03.02.1990 with today 10.05.2024 the advance starts at 3.2.2023 and ends in 2025;
    // for 20.08.1990 it ends in 2024.
    entry.nextDay = entry.day;
    entry.nextMonth = entry.month;
    entry.nextYear = std::to_string(next.year);
    return entry;
}

}  // namespace

OfferStep OfferStepOf(long long headerValue) {
    switch (headerValue) {
        case 0:
            return OfferStep::Written;
        case 1:
            return OfferStep::OpenEditor;
        case 2:
            return OfferStep::AskFirst;
        default:
            return OfferStep::Nothing;
    }
}

Result<LinkOffer> OfferContactLink(DatabaseText& text, const ContactContent& contact,
                                   const std::filesystem::path& counterBase) {
    const Result<RecordNumber> number = NextRecordNumber(counterBase);
    if (!number) {
        return number.Error();
    }
    const std::string& address = contact.Field(contact::kWebAddress);
    if (address.empty()) {
        return LinkOffer{};
    }
    // Read only after the check for an empty address, so an unreadable setting is no error for a
    // contact without one.
    const Result<long long> setting = HeaderInteger(text, header::kContactWebAddress);
    if (!setting) {
        return setting.Error();
    }
    // The link is filled in for every step, even Nothing, so a caller must go by the step and not
    // by whether the link has content.
    LinkOffer offer{OfferStepOf(*setting),
                    {ContactName(contact), std::string(kLinkPrefixes[0]), address, LinkComment()}};
    if (offer.step == OfferStep::Written) {
        AppendLink(text, *number, offer.link);
    }
    return offer;
}

Result<BirthdayOffer> OfferContactBirthday(DatabaseText& text, const ContactContent& contact,
                                           CalendarDay today,
                                           const std::filesystem::path& counterBase) {
    const Result<RecordNumber> number = NextRecordNumber(counterBase);
    if (!number) {
        return number.Error();
    }
    const std::string& birth = contact.Field(contact::kBirthDate);
    if (birth.empty()) {
        return BirthdayOffer{};
    }
    const Result<long long> setting = HeaderInteger(text, header::kContactBirthday);
    if (!setting) {
        return setting.Error();
    }
    // Built before the step is looked at, so a birth date such as "ab.05.1990" fails the call even
    // when the setting asks for nothing.
    Result<CalendarEntry> entry =
        BirthdayEntry(BirthDateParts(birth), today, BirthdayText() + ContactName(contact));
    if (!entry) {
        return entry.Error();
    }
    BirthdayOffer offer{OfferStepOf(*setting), std::move(entry).Value()};
    if (offer.step == OfferStep::Written) {
        AppendRecord(text, RecordKind::Calendar, *number, CalendarEntryFields(offer.entry));
    }
    return offer;
}

// Day and month need no change, because BirthdayEntry copies them into the next signal as they
// are. An entry of 03.02.1990 with next year 2025 is edited as 03.02.2025.
CalendarEntry BirthdayEditorEntry(const CalendarEntry& entry) {
    CalendarEntry filled = entry;
    filled.year = entry.nextYear;
    return filled;
}

Result<NewContact> SaveNewContact(DatabaseText& text, const ContactContent& contact,
                                  CalendarDay today, const std::filesystem::path& counterBase) {
    NewContact saved;
    const Result<RecordNumber> number = AppendContact(text, contact, counterBase);
    if (!number) {
        return number.Error();
    }
    saved.number = *number;
    // From here on the text already holds the contact. An error below returns without taking out
    // the contact or a link written in between.
    Result<LinkOffer> link = OfferContactLink(text, contact, counterBase);
    if (!link) {
        return link.Error();
    }
    saved.link = std::move(link).Value();
    Result<BirthdayOffer> birthday = OfferContactBirthday(text, contact, today, counterBase);
    if (!birthday) {
        return birthday.Error();
    }
    saved.birthday = std::move(birthday).Value();
    return saved;
}

}  // namespace plendra
