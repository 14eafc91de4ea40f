#pragma once

#include "storage/database_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plendra::bench {

// A realistic user database text, the same for the same seed and count: the header and list
// blocks of templateLines (the shipped template database), line 62 set to verifier, then
// `records` record blocks numbered 1 to records in the mix of a long-time user: 40 % contacts,
// 20 % notes of 1 to 30 body lines, 25 % calendar entries (every repeat code, half with a
// signal, dates over ten years from 2021), 5 % links and 10 % tasks. Titles and texts are built
// from word lists and the record number, so no two records read alike. All text is
// Windows-1251.
DatabaseText MakeLargeDatabase(const Lines& templateLines, std::size_t records,
                               const std::string& verifier, std::uint32_t seed = 20240601);

// The calendar entries of text as the appointments file of a console calendar ("apts" of its
// data directory, UTF-8): an entry with a start time is an appointment from start to end (or
// to its start), one without is a day event; the repeat code becomes a repetition every day,
// week, month or year from the entry date, and a signal set on marks it for notification.
// Lines come in start order within each kind of item, the order that program keeps them in,
// so that it can load them without re-sorting.
std::string CalcurseAppointments(const DatabaseText& text);

// Sets the next-signal date of every repeating calendar entry of text to day, as after a long
// time without starting the program; how many entries were changed.
std::size_t SetRepeatingSignalDates(DatabaseText& text, int day, int month, int year);

}  // namespace plendra::bench
