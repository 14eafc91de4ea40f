#include "contacts/contact_offers.h"

#include "storage/header_block.h"
#include "storage/record_counter.h"

namespace plendra {

namespace {

constexpr std::string_view kLinkComment = "Ссылка контакта";
constexpr std::string_view kBirthdayText = "День рождения: ";
// A birthday entry starts, ends and signals at noon.
constexpr std::string_view kNoonHour = "12";
constexpr std::string_view kNoonMinute = "00";
constexpr std::string_view kEveryYear = "y";
constexpr std::string_view kSignalOff = "0";

std::string ContactName(const ContactContent& contact) {
    return contact.Field(contact::kSurname) + " " + contact.Field(contact::kFirstName);
}

// The lines of a calendar entry after its number: date, category, place, text, start, end,
// repeat code, signal time and status, next-signal date.
Lines BirthdayEntryFields(const BirthdayEntry& entry) {
    const std::string hour(kNoonHour);
    const std::string minute(kNoonMinute);
    return {entry.day,
            entry.month,
            entry.year,
            "",
            "",
            entry.text,
            hour,
            minute,
            hour,
            minute,
            std::string(kEveryYear),
            hour,
            minute,
            std::string(kSignalOff),
            entry.day,
            entry.month,
            entry.nextYear};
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
    const Result<long long> setting = HeaderInteger(text, header::kContactWebAddress);
    if (!setting) {
        return setting.Error();
    }
    LinkOffer offer{
        OfferStepOf(*setting),
        {ContactName(contact), std::string(kLinkPrefixes[0]), address, std::string(kLinkComment)}};
    if (offer.step == OfferStep::Written) {
        AppendLink(text, *number, offer.link);
    }
    return offer;
}

Result<BirthdayOffer> OfferContactBirthday(DatabaseText& text, const ContactContent& contact,
                                           long long currentYear,
                                           const std::filesystem::path& counterBase) {
    const Result<RecordNumber> number = NextRecordNumber(counterBase);
    if (!number) {
        return number.Error();
    }
    const std::string& birth = contact.Field(contact::kBirthDate);
    if (birth.empty()) {
        return BirthdayOffer{};
    }
    const std::vector<std::string> parts = BirthDateParts(birth);
    const auto part = [&](std::size_t index) {
        return index < parts.size() ? parts[index] : std::string();
    };
    const Result<long long> setting = HeaderInteger(text, header::kContactBirthday);
    if (!setting) {
        return setting.Error();
    }
    BirthdayOffer offer{OfferStepOf(*setting),
                        {part(0), part(1), part(2), std::to_string(currentYear + 1),
                         std::string(kBirthdayText) + ContactName(contact)}};
    if (offer.step == OfferStep::Written) {
        AppendRecord(text, RecordKind::Calendar, *number, BirthdayEntryFields(offer.entry));
    }
    return offer;
}

Result<NewContact> SaveNewContact(DatabaseText& text, const ContactContent& contact,
                                  long long currentYear, const std::filesystem::path& counterBase) {
    NewContact saved;
    const Result<RecordNumber> number = AppendContact(text, contact, counterBase);
    if (!number) {
        return number.Error();
    }
    saved.number = *number;
    Result<LinkOffer> link = OfferContactLink(text, contact, counterBase);
    if (!link) {
        return link.Error();
    }
    saved.link = std::move(link).Value();
    Result<BirthdayOffer> birthday = OfferContactBirthday(text, contact, currentYear, counterBase);
    if (!birthday) {
        return birthday.Error();
    }
    saved.birthday = std::move(birthday).Value();
    return saved;
}

}  // namespace plendra
