/*
 * Builds synthetic databases from word lists and a seeded generator, and turns their calendar
 * entries into another calendar program's text form. MakeLargeDatabase passes one Draw by
 * reference through the field builders, so a draw added or removed in one record changes the
 * records after it. The builders return the fields in the order the record stores them, and
 * AppendRecord adds them to the text as a block. CalcurseAppointments and SetRepeatingSignalDates
 * work on any finished text and reach its entries through ForEachCalendarEntry. Stored text is
 * Windows-1251, so Cyrillic literals are converted before they are joined to other fields.
 */
#include "large_database.h"

#include "calendar/calendar_entry.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace plendra::bench {
namespace {

// Word lists in UTF-8, turned into Windows-1251 once.
std::vector<std::string> Cp1251Words(std::initializer_list<const char*> words) {
    std::vector<std::string> out;
    for (const char* word : words) {
        out.push_back(Cp1251FromUtf8(word));
    }
    return out;
}

// Words are drawn by index, so adding, removing or reordering one changes the database a given
// seed produces.
struct Words {
    std::vector<std::string> surnames = Cp1251Words(
        {"Иванов",  "Петров",  "Сидоров",    "Кузнецов", "Смирнов",  "Попов",   "Волков",
         "Морозов", "Соколов", "Лебедев",    "Козлов",   "Новиков",  "Егоров",  "Павлов",
         "Семёнов", "Голубев", "Виноградов", "Богданов", "Воробьёв", "Фёдоров", "Михайлов",
         "Беляев",  "Тарасов", "Белов",      "Комаров",  "Орлов",    "Киселёв", "Макаров",
         "Андреев", "Ковалёв", "Ильин",      "Гусев",    "Титов",    "Кузьмин", "Кудрявцев",
         "Баранов", "Куликов", "Алексеев",   "Степанов", "Яковлев"});
    std::vector<std::string> names = Cp1251Words(
        {"Анна",    "Иван",     "Пётр",    "Мария",  "Ольга",   "Сергей", "Елена",    "Дмитрий",
         "Наталья", "Алексей",  "Татьяна", "Андрей", "Ирина",   "Михаил", "Светлана", "Николай",
         "Юлия",    "Владимир", "Галина",  "Павел",  "Людмила", "Роман",  "Вера",     "Игорь"});
    std::vector<std::string> patronymics =
        Cp1251Words({"Иванович", "Петрович", "Сергеевич", "Андреевна", "Михайловна", "Николаевна",
                     "Алексеевич", "Дмитриевна"});
    std::vector<std::string> adjectives = Cp1251Words(
        {"новый",    "важный",  "срочный", "старый",   "личный",    "рабочий", "годовой",
         "короткий", "длинный", "общий",   "семейный", "последний", "первый",  "весенний",
         "летний",   "осенний", "зимний",  "итоговый", "плановый",  "тихий"});
    std::vector<std::string> nouns = Cp1251Words(
        {"отчёт",   "звонок",  "план",    "договор",  "проект", "список",  "счёт",    "заказ",
         "визит",   "ремонт",  "экзамен", "праздник", "обед",   "перелёт", "ужин",    "приём",
         "семинар", "концерт", "платёж",  "черновик", "адрес",  "рецепт",  "маршрут", "вопрос"});
    std::vector<std::string> body = Cp1251Words(
        {"не забыть", "обсудить с коллегами", "позвонить заранее", "взять документы",
         "уточнить время", "купить билеты", "проверить почту", "записать итоги", "отправить письмо",
         "подготовить смету", "согласовать сроки", "передать ключи", "оплатить до пятницы",
         "встретить в аэропорту", "заказать столик", "обновить список"});
    std::vector<std::string> categories =
        Cp1251Words({"Встреча", "Звонок", "День рождения", "Работа", "Отдых", ""});
    std::vector<std::string> places = Cp1251Words({"Дом", "Офис", "Дача", "Кафе", ""});
    std::vector<std::string> priorities = Cp1251Words({"1.Высокий", "2.Средний", "3.Низкий"});
    std::vector<std::string> groups = Cp1251Words({"Работа", "Семья", "Друзья", ""});
    // Plain ASCII has the same bytes in UTF-8 and Windows-1251, so these need no conversion.
    std::vector<std::string> domains = {"example.ru", "mail.example.com", "lib.example.org",
                                        "news.example.net"};
};

const Words& TheWords() {
    // Built on the first call and kept until exit, so the references that Pick returns into these
    // lists stay valid.
    static const Words words;
    return words;
}

// The one source of chance for a database. Each draw advances the generator; a copied Draw would
// repeat the draws of the original, which is why the builders take it by reference.
class Draw {
  public:
    explicit Draw(std::uint32_t seed) : random_(seed) {}

    // Gives 0 to n - 1; n must not be zero. The standard fixes the output of mt19937 for a seed,
    // and a plain remainder keeps that, whereas the results of the library's distributions may
    // differ between implementations.
    std::size_t Below(std::size_t n) { return std::size_t(random_() % n); }
    // Both ends are included: Between(1, 28) is 1 plus a draw of 0 to 27. The upper end must not
    // be below the lower one.
    int Between(int from, int to) { return from + int(Below(std::size_t(to - from + 1))); }
    const std::string& Pick(const std::vector<std::string>& words) {
        return words[Below(words.size())];
    }

  private:
    std::mt19937 random_;
};

std::string Text(int value) {
    return std::to_string(value);
}

// Two-digit form, as many users type day and month.
std::string TwoDigits(int value) {
    char text[8];
    // The 2 is a least width, not a limit: 7 becomes "07", but 2024 would stay "2024". The buffer
    // holds seven characters and the final null.
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// A title no other record has: two words and the record number.
std::string Title(Draw& draw, std::size_t n) {
    const Words& w = TheWords();
    return draw.Pick(w.adjectives) + " " + draw.Pick(w.nouns) + " " + std::to_string(n);
}

Lines ContactFields(Draw& draw, std::size_t n) {
    const Words& w = TheWords();
    const std::string id = std::to_string(n);
    // True for two draws in three. A record without a birth date also skips the three draws of the
    // date, so the later draws shift.
    const bool withBirth = draw.Below(3) != 0;
    const std::string birth = withBirth ? TwoDigits(draw.Between(1, 28)) + "." +
                                              TwoDigits(draw.Between(1, 12)) + "." +
                                              Text(draw.Between(1940, 2010))
                                        : "";
    const std::array<std::string, 3> mainCodes = {"3", "6", "11"};
    // Fields are known by position alone, so blank ones must stay in place. There are 23, the same
    // number that BM_ReplaceInTheMiddle copies from a contact block.
    Lines fields{mainCodes[draw.Below(mainCodes.size())],
                 draw.Pick(w.surnames),
                 draw.Pick(w.names),
                 draw.Pick(w.patronymics),
                 "+7 495 " + Text(draw.Between(1000000, 9999999)),
                 draw.Below(2) ? "+7 916 " + Text(draw.Between(1000000, 9999999)) : "",
                 "",
                 Cp1251FromUtf8("г. Москва, ул. Садовая, д. ") + Text(draw.Between(1, 200)) +
                     Cp1251FromUtf8(", кв. ") + id,
                 "",
                 "user" + id + "@" + w.domains[draw.Below(w.domains.size())],
                 "www." + w.domains[draw.Below(w.domains.size())] + "/~" + id,
                 draw.Pick(w.body) + " " + id,
                 draw.Below(2) ? Cp1251FromUtf8("ООО «") + draw.Pick(w.nouns) + "-" + id + "»" : "",
                 "",
                 "",
                 "",
                 "",
                 "",
                 Text(draw.Between(100000, 199999)),
                 birth,
                 "",
                 "",
                 draw.Pick(w.groups)};
    return fields;
}

Lines NoteFields(Draw& draw, std::size_t n) {
    const Words& w = TheWords();
    const std::size_t bodyLines = 1 + draw.Below(30);
    // The first field tells how many body lines follow the title, so it must agree with the loop
    // below.
    Lines fields{std::to_string(bodyLines), Title(draw, n)};
    for (std::size_t i = 0; i < bodyLines; ++i) {
        // A note has at most 30 lines, so i stays below 31 and no two notes share a number: note 1
        // uses 31 to 60 at most, note 2 starts at 62.
        fields.push_back(draw.Pick(w.body) + ", " + draw.Pick(w.adjectives) + " " +
                         draw.Pick(w.nouns) + " " + std::to_string(n * 31 + i));
    }
    return fields;
}

Lines CalendarFields(Draw& draw, std::size_t n) {
    const Words& w = TheWords();
    const std::array<const char*, 5> repeats = {"n", "d", "w", "m", "y"};
    // Stopping at 28 gives a day that exists in every month. The three parts are drawn once and
    // kept, because the date is stored twice in the entry.
    const std::string day = Text(draw.Between(1, 28));
    const std::string month = Text(draw.Between(1, 12));
    const std::string year = Text(draw.Between(2021, 2030));
    const bool timed = draw.Below(5) != 0;
    // Drawn for untimed entries too, since the signal hour is derived from it.
    const int startHour = draw.Between(7, 20);
    // Taken from the record number and not drawn, so even-numbered entries have a signal.
    const bool signal = n % 2 == 0;
    // A timed entry ends on the next full hour, so the end is always later than the start: 20:45
    // runs to 21:00. Its signal is set for 45 minutes past the hour before, here 19:45.
    return {day,
            month,
            year,
            draw.Pick(w.categories),
            draw.Pick(w.places),
            Title(draw, n),
            timed ? Text(startHour) : "",
            timed ? Text(int(draw.Below(4)) * 15) : "",
            timed ? Text(startHour + 1) : "",
            timed ? "0" : "",
            repeats[draw.Below(repeats.size())],
            signal ? Text(startHour - 1) : "",
            signal ? "45" : "",
            signal ? "1" : "0",
            day,
            month,
            year};
}

Lines LinkFields(Draw& draw, std::size_t n) {
    const Words& w = TheWords();
    return {Title(draw, n), draw.Below(5) ? "http://" : "ftp://",
            w.domains[draw.Below(w.domains.size())] + "/page/" + std::to_string(n),
            draw.Pick(w.body)};
}

Lines TaskFields(Draw& draw, std::size_t n) {
    const Words& w = TheWords();
    return {draw.Pick(w.priorities),        Title(draw, n),
            Text(draw.Between(1, 28)),      Text(draw.Between(1, 12)),
            Text(draw.Between(2021, 2030)), draw.Below(4) == 0 ? "1" : "0"};
}

// "MM/DD/YYYY" of stored day, month and year lines.
std::string UsDate(const std::string& day, const std::string& month, const std::string& year) {
    // The stored order is day first, so the two are swapped: "7", "3", "2024" gives "03/07/2024".
    // Day and month must be numeric, as std::stoi throws otherwise.
    return TwoDigits(std::stoi(month)) + "/" + TwoDigits(std::stoi(day)) + "/" + year;
}

}  // namespace

DatabaseText MakeLargeDatabase(const Lines& templateLines, std::size_t records,
                               const std::string& verifier, std::uint32_t seed) {
    DatabaseText text(templateLines);
    text.SetLine(DatabaseText::kVerifierLine, verifier);
    Draw draw(seed);
    for (std::size_t n = 1; n <= records; ++n) {
        // The limits below are running totals out of 20: 0 to 7 is a contact, 8 to 11 a note, 12
        // to 16 a calendar entry, 17 a link, 18 and 19 a task.
        const std::size_t share = draw.Below(20);
        // Each round appends exactly one record, so the numbers run without gaps across the kinds.
        // BM_DeleteInTheMiddle relies on this when it looks for half the record count under each
        // kind.
        const RecordNumber number = RecordNumber(n);
        if (share < 8) {
            AppendRecord(text, RecordKind::Contact, number, ContactFields(draw, n));
        } else if (share < 12) {
            AppendRecord(text, RecordKind::Note, number, NoteFields(draw, n));
        } else if (share < 17) {
            AppendRecord(text, RecordKind::Calendar, number, CalendarFields(draw, n));
        } else if (share < 18) {
            AppendRecord(text, RecordKind::Link, number, LinkFields(draw, n));
        } else {
            AppendRecord(text, RecordKind::Task, number, TaskFields(draw, n));
        }
    }
    return text;
}

std::string CalcurseAppointments(const DatabaseText& text) {
    // (kind, year, month, day, minute of the day, line): kinds 0 repeating events, 1 events,
    // 2 repeating appointments, 3 appointments.
    using Item = std::tuple<int, int, int, int, int, std::string>;
    // Entries are gathered first because the output is grouped by kind and then by time, not in
    // the order of the text.
    std::vector<Item> items;
    ForEachCalendarEntry(text, [&items](std::size_t, const CalendarEntry& entry) {
        const int year = std::stoi(entry.year);
        const int month = std::stoi(entry.month);
        const int day = std::stoi(entry.day);
        const std::string date = UsDate(entry.day, entry.month, entry.year);
        // Stays empty for "n" or any code not listed here, and the entry then counts as a one-off.
        std::string repeat;
        if (entry.repeat == "d") {
            repeat = "{1D}";
        } else if (entry.repeat == "w") {
            repeat = "{1W}";
        } else if (entry.repeat == "m") {
            repeat = "{1M}";
        } else if (entry.repeat == "y") {
            repeat = "{1Y}";
        }
        const std::string description = Cp1251ToUtf8(entry.text);
        // An empty start hour alone decides that this is a day event; the other time fields are
        // then not read. The return leaves only the callback, and the walk goes on.
        if (entry.startHour.empty()) {
            const std::string line =
                date + " [1] " + (repeat.empty() ? "" : repeat + " ") + description;
            items.emplace_back(repeat.empty() ? 1 : 0, year, month, day, 0, line);
            return;
        }
        const int startHour = std::stoi(entry.startHour);
        const int startMinute = entry.startMinute.empty() ? 0 : std::stoi(entry.startMinute);
        // A missing end part is taken from the start, each on its own: a start of 9:30 with end
        // hour 10 and no end minute ends at 10:30.
        const int endHour = entry.endHour.empty() ? startHour : std::stoi(entry.endHour);
        const int endMinute = entry.endMinute.empty() ? startMinute : std::stoi(entry.endMinute);
        // A weekly entry with its signal on reads "03/07/2024 @ 09:30 -> 03/07/2024 @ 10:30 {1W}
        // !|text". The end always carries the start's date.
        const std::string line = date + " @ " + TwoDigits(startHour) + ":" +
                                 TwoDigits(startMinute) + " -> " + date + " @ " +
                                 TwoDigits(endHour) + ":" + TwoDigits(endMinute) + " " +
                                 (repeat.empty() ? "" : repeat + " ") +
                                 (entry.signalStatus == "1" ? "!" : "") + "|" + description;
        items.emplace_back(repeat.empty() ? 3 : 2, year, month, day, startHour * 60 + startMinute,
                           line);
    });
    // The line itself is left out of the comparison, so entries of the same kind, date and minute
    // keep their order in the database, which the stable sort preserves.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a),
                        std::get<4>(a)) < std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b),
                                                   std::get<3>(b), std::get<4>(b));
    });
    std::string out;
    for (const Item& item : items) {
        out += std::get<5>(item);
        out += '\n';
    }
    return out;
}

std::size_t SetRepeatingSignalDates(DatabaseText& text, int day, int month, int year) {
    // Tag lines are collected before anything is written, so the text does not change while
    // ForEachCalendarEntry is reading it. They stay right during the writes, since SetLine
    // replaces a line and moves none.
    std::vector<std::size_t> tags;
    ForEachCalendarEntry(text, [&tags](std::size_t tagLine, const CalendarEntry& entry) {
        // Any code but "n" counts as repeating here, including codes for which
        // CalcurseAppointments writes no repetition.
        if (entry.repeat != "n") {
            tags.push_back(tagLine);
        }
    });
    for (const std::size_t tag : tags) {
        text.SetLine(tag + calendar_line::kNextDay, Text(day));
        text.SetLine(tag + calendar_line::kNextMonth, Text(month));
        text.SetLine(tag + calendar_line::kNextYear, Text(year));
    }
    // Counts the entries written, including those that already had this date.
    return tags.size();
}

}  // namespace plendra::bench
