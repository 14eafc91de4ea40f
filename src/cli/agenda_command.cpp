#include "cli/cli_io.h"
#include "cli/commands.h"
#include "exchange/exchange_text.h"
#include "overviews/today_filters.h"

#include <chrono>
#include <ctime>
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

CalendarDay Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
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
    const std::optional<ReadDatabase> database = ReadDatabaseFile(*file);
    if (!database) {
        return kExitUsage;
    }
    Result<std::vector<RecordRow>> rows = RunTodayFilters(database->text, viewed, {});
    if (!rows) {
        std::cerr << rows.Error().message << "\n";
        return kExitProblems;
    }
    std::vector<Lines> cells;
    cells.reserve(rows->size());
    for (RecordRow& row : *rows) {
        cells.push_back(std::move(row.cells));
    }
    if (!PrintRows(cells)) {
        return kExitUsage;
    }
    return database->complete ? kExitDone : kExitProblems;
}

}  // namespace plendra::cli
