#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"

#include <cstdint>
#include <random>
#include <string>

namespace plendra::test {

// A database text of about count calendar entries, tasks and contacts, the same for the same
// seed, whose fields hold what trips writers of other file forms: escapes and separators,
// control bytes and NUL, Windows-1251 letters, long texts with and without spaces, numbers
// that are no dates or out of every range, and now and then a block opened inside another or
// cut short by the end of the text. A calendar entry's date lines are numbers unless
// brokenDates.
inline DatabaseText VariedDatabase(std::uint32_t seed, int count, bool brokenDates = false) {
    std::mt19937 random(seed);
    const auto pick = [&random](std::size_t n) { return std::size_t(random() % n); };
    static const char* const kNumbers[] = {
        "",    "0",    "5",          "05",          "12",
        "31",  "-3",   "99",         "23",          "59",
        "60",  "2026", "2147483647", "2147483648",  " 7",
        "$1F", "1440", "-1440",      "-2147483649", "9223372036854775807"};
    static const char kBytes[] = {'a',  'b',    ' ',    ',',    ';',    '\\',   ':',    '\t',
                                  '\b', '\f',   '\0',   '"',    '=',    '-',    '.',    '/',
                                  '<',  '\x01', '\xC0', '\xE0', '\xFF', '\xB8', '\xCF', '\xF0'};
    const auto number = [&] { return std::string(kNumbers[pick(std::size(kNumbers))]); };
    const auto text = [&] {
        std::string made;
        const std::size_t length = pick(4) == 0 ? pick(240) : pick(24);
        for (std::size_t i = 0; i < length; ++i) {
            made += kBytes[pick(sizeof kBytes)];
        }
        return made;
    };
    const auto date = [&] {
        return brokenDates && pick(8) == 0 ? text() : std::to_string(pick(40));
    };
    Lines lines(63, "h");
    lines.insert(lines.end(), {"<groups>", "</groups>", "<categories>", "</categories>", "<places>",
                               "</places>"});
    static const char* const kRepeats[] = {"n", "d", "w", "m", "y", "x", ""};
    static const char* const kPriorities[] = {"1.\xC2\xFB\xF1\xEE\xEA\xE8\xE9",
                                              "2.\xD1\xF0\xE5\xE4\xED\xE8\xE9",
                                              "3.\xCD\xE8\xE7\xEA\xE8\xE9", "x", ""};
    for (int record = 1; record <= count; ++record) {
        const std::string numberLine = pick(10) == 0 ? text() : std::to_string(record);
        switch (pick(3)) {
            case 0:
                lines.insert(lines.end(), {"<calendar>",
                                           numberLine,
                                           date(),
                                           date(),
                                           date(),
                                           pick(2) ? text() : "",
                                           pick(2) ? text() : "",
                                           text(),
                                           number(),
                                           number(),
                                           number(),
                                           number(),
                                           kRepeats[pick(std::size(kRepeats))],
                                           number(),
                                           number(),
                                           pick(2) ? "1" : "0",
                                           number(),
                                           number(),
                                           number(),
                                           "</calendar>"});
                break;
            case 1:
                lines.insert(
                    lines.end(),
                    {"<todo>", numberLine, kPriorities[pick(std::size(kPriorities))], text(),
                     number(), number(), number(), pick(2) ? "1" : "0", "</todo>"});
                break;
            default: {
                lines.insert(lines.end(), {"<contact>", numberLine, std::to_string(pick(30))});
                for (int field = 0; field < 22; ++field) {
                    lines.push_back(field == 18 && pick(2) ? "05.03.1980" : text());
                }
                lines.emplace_back("</contact>");
            }
        }
        // A block opened among the lines of another, as a damaged or hand-edited file has it
        // (an entry's date lines are then whatever follows).
        if (pick(40) == 0) {
            lines.insert(lines.end() - std::ptrdiff_t(1 + pick(8)),
                         brokenDates && pick(2) ? "<calendar>" : "<todo>");
        }
    }
    lines.resize(lines.size() - pick(12));
    return DatabaseText(lines);
}

}  // namespace plendra::test
