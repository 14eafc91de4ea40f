#include "large_database.h"

#include "storage/blocks.h"

#include <array>
#include <random>
#include <string>

namespace plendra::bench {
namespace {

// Windows-1251 words: surnames, first names and a few nouns for texts.
const std::array<std::string, 8> kSurnames = {
    "\xC8\xE2\xE0\xED\xEE\xE2",     "\xCF\xE5\xF2\xF0\xEE\xE2",
    "\xD1\xE8\xE4\xEE\xF0\xEE\xE2", "\xCA\xF3\xE7\xED\xE5\xF6\xEE\xE2",
    "\xD1\xEC\xE8\xF0\xED\xEE\xE2", "\xCF\xEE\xEF\xEE\xE2",
    "\xC2\xEE\xEB\xEA\xEE\xE2",     "\xCC\xEE\xF0\xEE\xE7\xEE\xE2"};
const std::array<std::string, 6> kNames = {"\xC0\xED\xED\xE0",     "\xC8\xE2\xE0\xED",
                                           "\xCF\xE5\xF2\xF0",     "\xCC\xE0\xF0\xE8\xFF",
                                           "\xCE\xEB\xFC\xE3\xE0", "\xD1\xE5\xF0\xE3\xE5\xE9"};
const std::array<std::string, 4> kWords = {"\xE2\xF1\xF2\xF0\xE5\xF7\xE0",
                                           "\xE7\xE2\xEE\xED\xEE\xEA", "\xEF\xE8\xF1\xFC\xEC\xEE",
                                           "\xEE\xF2\xF7\xB8\xF2"};

template <typename Words>
const std::string& Pick(const Words& words, std::mt19937& random) {
    return words[random() % words.size()];
}

std::string Number(std::mt19937& random, unsigned from, unsigned to) {
    return std::to_string(from + random() % (to - from + 1));
}

Lines ContactFields(std::mt19937& random, std::size_t n) {
    const std::string id = std::to_string(n);
    const std::string birth = std::string("0") + Number(random, 1, 9) + ".0" +
                              Number(random, 1, 9) + "." + Number(random, 1950, 2005);
    // Main-field code 3 (surname), then the 22 fields and the group.
    return {"3",
            Pick(kSurnames, random),
            Pick(kNames, random),
            "",
            std::string("+7 495 ") + Number(random, 1000000, 9999999),
            "",
            "",
            "",
            "",
            std::string("user") + id + "@example.ru",
            std::string("www.example.ru/") + id,
            "",
            "",
            "",
            "",
            "",
            "",
            "",
            "",
            birth,
            "",
            "",
            n % 3 == 0 ? "\xD0\xE0\xE1\xEE\xF2\xE0" : ""};
}

Lines NoteFields(std::mt19937& random) {
    const std::size_t bodyLines = 1 + random() % 6;
    Lines fields{std::to_string(bodyLines), Pick(kWords, random)};
    for (std::size_t i = 0; i < bodyLines; ++i) {
        fields.push_back(Pick(kWords, random) + " " + Pick(kWords, random));
    }
    return fields;
}

Lines CalendarFields(std::mt19937& random) {
    const std::string day = Number(random, 1, 28);
    const std::string month = Number(random, 1, 12);
    const std::string year = Number(random, 2020, 2030);
    return {day,
            month,
            year,
            "\xC2\xF1\xF2\xF0\xE5\xF7\xE0",
            "\xC4\xEE\xEC",
            Pick(kWords, random),
            "10",
            "0",
            "11",
            "30",
            "n",
            "9",
            "45",
            "1",
            day,
            month,
            year};
}

Lines LinkFields(std::size_t n) {
    return {std::string("link ") + std::to_string(n), "http://",
            std::string("example.ru/") + std::to_string(n), ""};
}

Lines TaskFields(std::mt19937& random) {
    return {"2.\xD1\xF0\xE5\xE4\xED\xE8\xE9",
            "\xE7\xE2\xEE\xED\xEE\xEA",
            Number(random, 1, 28),
            Number(random, 1, 12),
            Number(random, 2020, 2030),
            "0"};
}

}  // namespace

DatabaseText MakeLargeDatabase(const Lines& templateLines, std::size_t records,
                               const std::string& verifier) {
    DatabaseText text(templateLines);
    text.SetLine(DatabaseText::kVerifierLine, verifier);
    std::mt19937 random(20240601);
    for (std::size_t n = 1; n <= records; ++n) {
        switch (n % 10) {
            case 0:
                AppendRecord(text, RecordKind::Link, RecordNumber(n), LinkFields(n));
                break;
            case 1:
                AppendRecord(text, RecordKind::Task, RecordNumber(n), TaskFields(random));
                break;
            case 2:
            case 3:
                AppendRecord(text, RecordKind::Note, RecordNumber(n), NoteFields(random));
                break;
            case 4:
            case 5:
                AppendRecord(text, RecordKind::Calendar, RecordNumber(n), CalendarFields(random));
                break;
            default:
                AppendRecord(text, RecordKind::Contact, RecordNumber(n), ContactFields(random, n));
        }
    }
    return text;
}

}  // namespace plendra::bench
