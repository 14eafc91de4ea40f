// Files in the forms other programs write (small fixtures of tests/data/interchange, written
// for these tests): every record that arrives is checked field by field.

#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "records/task_records.h"
#include "support/exchange_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace plendra {
namespace {

using test::ContactsOf;
using test::CounterFolder;
using test::EmptyDatabase;
using test::EntriesOf;
using test::TasksOf;
using test::W;

constexpr CalendarDay kToday{4, 1, 2027};

std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(PLENDRA_SOURCE_DIR) + "/tests/data/interchange/" + name,
                       std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << name;
    return bytes.str();
}

// An entry as the lines that matter here: date, text, place, category, start and end time,
// repeat, signal time and switch.
Lines Shown(const CalendarEntry& e) {
    return {e.day + "." + e.month + "." + e.year,
            e.text,
            e.place,
            e.category,
            e.startHour + ":" + e.startMinute + "-" + e.endHour + ":" + e.endMinute,
            e.repeat,
            e.signalHour + ":" + e.signalMinute + " " + e.signalStatus};
}

Lines Shown(const TaskContent& t) {
    return {t.priority, t.comment, t.day + "." + t.month + "." + t.year, t.done};
}

TEST(ImportOfOtherProgramsFiles, CalendarsArriveWithEveryFieldAndTheirApproximationsCounted) {
    const struct {
        std::string file;
        std::vector<Lines> entries;
        std::vector<Lines> tasks;
        int approximated;
    } cases[] = {
        // To-dos without a due date are due today; PRIORITY:3 is high, none is medium.
        {"calcurse.ics",
         {{"15.1.2026", W("Приём у врача"), "", "", "9:0-10:0", "n", ": 0"},
          {"20.1.2026", W("Весь день, с запятой"), "", "", ":-:", "n", ": 0"}},
         {{kTaskPriorities[0], W("Купить хлеб"), "4.1.2027", "0"},
          {kTaskPriorities[1], W("Без приоритета и срока"), "4.1.2027", "1"}},
         2},
        // Berlin in February is two hours behind Moscow; an event without DTEND has no end.
        {"khal.ics",
         {{"10.2.2026", W("Созвон с Берлином"), W("Комната 5; второй этаж"), "", "11:0-11:30", "n",
           ": 0"},
          {"11.2.2026", W("Только начало"), "", "", "16:0-:", "n", ": 0"}},
         {},
         0},
        // The moved instance goes with its weekly series and is counted; the alarm ten minutes
        // before the start rings every week.
        {"google.ics",
         {{"5.1.2026", W("Планёрка"), W("Переговорная, 3 этаж"), "", "10:0-11:0", "w", "9:50 1"},
          {"1.3.2026", W("В UTC"), "", "", "10:0-11:0", "n", ": 0"}},
         {},
         1},
        // ACTION:NONE of 1976 is no alarm; a text from the location, or none at all;
        // PRIORITY:0 is undefined, so medium.
        {"apple.ics",
         {{"14.2.2026", W("Без будильника"), "", "", ":-:", "n", ": 0"},
          {"15.2.2026", W("Дача"), W("Дача"), "", ":-:", "n", ": 0"},
          {"16.2.2026", W("(без названия)"), "", "", ":-:", "n", ": 0"}},
         {{kTaskPriorities[1], W("Напоминание"), "1.3.2026", "0"}},
         0},
    };
    for (const auto& c : cases) {
        const CounterFolder folder;
        DatabaseText text = EmptyDatabase();
        const Result<ICalendarImport> imported =
            ImportICalendar(text, Fixture(c.file), c.file, folder.Path(), kToday);
        ASSERT_TRUE(imported.Ok()) << c.file << ": " << imported.Error().message;
        std::vector<Lines> entries;
        for (const CalendarEntry& entry : EntriesOf(text)) {
            entries.push_back(Shown(entry));
        }
        std::vector<Lines> tasks;
        for (const TaskContent& task : TasksOf(text)) {
            tasks.push_back(Shown(task));
        }
        EXPECT_EQ(entries, c.entries) << c.file;
        EXPECT_EQ(tasks, c.tasks) << c.file;
        EXPECT_EQ(imported->outcome.approximated, c.approximated) << c.file;
        EXPECT_TRUE(imported->outcome.passedOver.empty()) << c.file;
    }
}

TEST(ImportOfOtherProgramsFiles, CardsArriveWithEveryField) {
    using namespace contact;
    // Surname, first name and the other fields a card gives, by offset.
    struct Card {
        std::string surname;
        std::string firstName;
        std::vector<std::pair<std::size_t, std::string>> fields;
    };
    const struct {
        std::string file;
        std::vector<Card> cards;
    } cases[] = {
        // CHARSET of Windows-1251, KOI8-R and UTF-8.
        {"vcard21.vcf",
         {{W("Петров"), W("Иван"), {{kMobile, "+79001112233"}}},
          {W("Сидоров"), W("Олег"), {{kNote, W("Сосед")}}},
          {W("Ёлкина"), W("Анна"), {}}}},
        // A card with FN only; tel: and mailto: URIs give their values; https stays.
        {"vcard40.vcf",
         {{"",
           W("Служба поддержки"),
           {{kTelephone, "+7-495-000-00-00"},
            {kEmail, "help@example.ru"},
            {kWebAddress, "https://help.example.ru/"}}},
          {W("Кузнецова"), W("Мария"), {{kMobile, "+79005556677"}, {kBirthDate, "15.03.1990"}}}}},
        // Grouped lines of a phone; one name only.
        {"phone.vcf",
         {{"", W("Мама"), {{kMobile, "+7 916 123-45-67"}, {kEmail, "mama@example.ru"}}},
          {W("Смирнов"), "", {{kTelephone, "+7 495 765-43-21"}}}}},
    };
    for (const auto& c : cases) {
        const CounterFolder folder;
        DatabaseText text = EmptyDatabase();
        const Result<VCardImport> imported =
            ImportVCards(text, Fixture(c.file), c.file, folder.Path());
        ASSERT_TRUE(imported.Ok()) << c.file << ": " << imported.Error().message;
        EXPECT_TRUE(imported->outcome.passedOver.empty()) << c.file;
        const std::vector<ContactContent> contacts = ContactsOf(text);
        ASSERT_EQ(contacts.size(), c.cards.size()) << c.file;
        for (std::size_t i = 0; i < contacts.size(); ++i) {
            ContactContent expected;
            expected.mainField = contacts[i].mainField;
            expected.Field(kSurname) = c.cards[i].surname;
            expected.Field(kFirstName) = c.cards[i].firstName;
            for (const auto& [offset, value] : c.cards[i].fields) {
                expected.Field(offset) = value;
            }
            EXPECT_EQ(contacts[i].fields, expected.fields) << c.file << " card " << i + 1;
        }
    }
}

}  // namespace
}  // namespace plendra
