#include "cli/cli_io.h"
#include "cli/commands.h"
#include "exchange/exchange_text.h"
#include "overviews/today_list_reader.h"
#include "storage/cp1251_text.h"

#include <chrono>
#include <iostream>

namespace plendra::cli {
namespace {

constexpr std::string_view kUsage = "agenda ФАЙЛ [--date Д.М.ГГГГ]";

// 1 or 2 digits for the day and the month, 4 for the year; nothing else.
std::optional<long long> DigitsOf(std::string_view text, std::size_t least, std::size_t most) {
    if (text.size() < least || text.size() > most) {
        return std::nullopt;
    }
    return DigitsValue(text);
}

// A day of the calendar written day.month.year, with or without leading zeros.
std::optional<CalendarDay> ParseDay(std::string_view text) {
    const std::size_t firstDot = text.find('.');
    const std::size_t secondDot =
        firstDot == std::string_view::npos ? firstDot : text.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto day = DigitsOf(text.substr(0, firstDot), 1, 2);
    const auto month = DigitsOf(text.substr(firstDot + 1, secondDot - firstDot - 1), 1, 2);
    const auto year = DigitsOf(text.substr(secondDot + 1), 4, 4);
    if (!day || !month || !year) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(int(*year)),
                                           std::chrono::month(unsigned(*month)),
                                           std::chrono::day(unsigned(*day))};
    if (!date.ok()) {
        return std::nullopt;
    }
    return CalendarDay{*day, *month, *year};
}

}  // namespace

// The Today list of a user database file for a day (today when none is given) with no filter
// set: one row a line, kind, text and record number separated by tabs. It only reads the file.
int RunAgenda(const std::vector<std::string>& args) {
    std::optional<std::string> file;
    std::optional<std::string> dateText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--date" && i + 1 < args.size() && !dateText) {
            dateText = args[++i];
        } else if (args[i] != "--date" && !file) {
            file = args[i];
        } else {
            return PrintUsage(kUsage);
        }
    }
    if (!file) {
        return PrintUsage(kUsage);
    }
    CalendarDay viewed = Today();
    if (dateText) {
        const std::optional<CalendarDay> parsed = ParseDay(*dateText);
        if (!parsed) {
            std::cerr << "Дата задана неправильно: " << *dateText << ". Формат: Д.М.ГГГГ\n";
            return kExitUsage;
        }
        viewed = *parsed;
    }
    // The decoded bytes go straight to the Today list's reader: neither the file nor its text is
    // ever held whole.
    TodayListReader reader(viewed, {});
    const std::optional<DecodedFile> decoded =
        DecodeDatabaseInPieces(*file, [&reader](std::string_view bytes) { reader.Take(bytes); });
    if (!decoded) {
        return kExitUsage;
    }
    reader.Finish();
    // As the commands that read the whole text: a part is worked on with a warning, a whole
    // text without the header block not at all.
    if (!decoded->ok) {
        std::cerr << "Файл " << *file << " прочитан не до конца: декодирование прервано.\n";
    } else if (!reader.HasHeader()) {
        std::cerr << "Файл " << *file
                  << ": файл базы данных пользователя отсутствует или повреждён.\n";
        return kExitUsage;
    }
    std::string out;
    const Result<void> rows = reader.ForEachRow(
        [&out](std::string_view kind, std::string_view text, std::string_view number) {
            AppendCp1251AsUtf8(out, kind);
            out += '\t';
            AppendCp1251AsUtf8(out, text);
            out += '\t';
            AppendCp1251AsUtf8(out, number);
            out += '\n';
        });
    if (!rows) {
        std::cerr << rows.Error().message << "\n";
        return kExitProblems;
    }
    if (!WriteOutput(std::nullopt, out)) {
        return kExitUsage;
    }
    return decoded->ok ? kExitDone : kExitProblems;
}

}  // namespace plendra::cli
