/*
 * Tests the calendar digest, a parsed form of the calendar entries kept with a database text, by
 * comparing it with slow readings made straight from the lines. The ByLines functions work out
 * which signals are due, which entries are past and which dates must move; random edits then
 * change a text, and after each step the digest and the production functions must give the same
 * answers. Two smaller tests check that the digest is reused when it can be, and that entries
 * sharing lines are read again. Failures name the seed and step, or the offset, that led to them.
 */
#include "calendar/calendar_digest.h"
#include "alarms/calendar_signals.h"
#include "calendar/calendar_entry.h"
#include "calendar/calendar_records.h"
#include "calendar/next_signal_date.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace plendra {
namespace {

using namespace calendar_line;

// The index under which the text's tag lines are looked up for calendar entries.
constexpr std::size_t kCalendar = std::size_t(RecordKind::Calendar);

// The calendar entry blocks as the lines show them, found without the tag index.
std::vector<std::size_t> WholeEntriesByLines(const DatabaseText& text) {
    // Goes line by line instead of jumping over a found block, so an entry whose tag stands inside
    // another one is found as well. An entry cut off by the end of the text is left out, as its
    // fields could not all be read. The closing tag is not checked.
    std::vector<std::size_t> found;
    for (std::size_t line = 0; line + kLength <= text.Size(); ++line) {
        if (text.Line(line) == "<calendar>") {
            found.push_back(line);
        }
    }
    return found;
}

// The three rules read straight from the lines, as they were before the digest.
std::vector<std::string> DueByLines(const DatabaseText& text, CalendarDay today, TimeOfDay now) {
    // An entry is due when its status is exactly "1" and its signal hour, minute and next date
    // equal the given ones. A field that cannot be read makes the entry not due and is no error,
    // unlike in the two functions below. The number is returned as the text on its line, so a
    // damaged one can be compared too.
    std::vector<std::string> due;
    for (const std::size_t tag : WholeEntriesByLines(text)) {
        const auto hour = TryParseInteger(text.Line(tag + kSignalHour));
        const auto minute = TryParseInteger(text.Line(tag + kSignalMinute));
        const Result<CalendarDay> next = NextSignalDateAt(text, tag);
        if (text.Line(tag + kSignalStatus) == "1" && hour && minute && *hour == now.hour &&
            *minute == now.minute && next && next->day == today.day && next->month == today.month &&
            next->year == today.year) {
            due.push_back(std::string(text.Line(tag + kNumber)));
        }
    }
    return due;
}

// Gives the tag lines of past entries that do not repeat, or the error of the first such entry
// whose date cannot be read.
Result<std::vector<std::size_t>> PastByLines(const DatabaseText& text, CalendarDay today) {
    std::vector<std::size_t> past;
    for (const std::size_t tag : WholeEntriesByLines(text)) {
        // An unknown code gives an empty optional, which differs from Repeat::None, so the entry
        // is left alone. This check comes before the date is read: a bad date in a repeating entry
        // must not cause an error.
        if (RepeatOfCode(text.Line(tag + kRepeat)) != Repeat::None) {
            continue;
        }
        const Result<CalendarDay> date =
            DayFromLines(text.Line(tag + kDay), text.Line(tag + kMonth), text.Line(tag + kYear));
        if (!date) {
            return date.Error();
        }
        if (IsPastDay(*date, today)) {
            past.push_back(tag);
        }
    }
    return past;
}

// Gives the tag line and new date of each repeating entry whose next signal date is past. An
// unreadable next date ends the whole plan with an error, but only for entries with a known repeat
// code, since the others are skipped first. Dates become text such as "28.12.2026", so a failed
// comparison prints them readably.
Result<std::vector<std::pair<std::size_t, std::string>>> PlanByLines(const DatabaseText& text,
                                                                     CalendarDay today) {
    std::vector<std::pair<std::size_t, std::string>> moves;
    for (const std::size_t tag : WholeEntriesByLines(text)) {
        const std::optional<Repeat> repeat = RepeatOfCode(text.Line(tag + kRepeat));
        if (!repeat || *repeat == Repeat::None) {
            continue;
        }
        const Result<CalendarDay> next = NextSignalDateAt(text, tag);
        if (!next) {
            return next.Error();
        }
        if (!IsPastDay(*next, today)) {
            continue;
        }
        // No result here means no move for this entry; it is neither an error nor the end of the
        // plan.
        if (const auto moved = AdvancedSignalDate(*next, *repeat, today)) {
            moves.emplace_back(tag, std::to_string(moved->day) + "." +
                                        std::to_string(moved->month) + "." +
                                        std::to_string(moved->year));
        }
    }
    return moves;
}

// Joins all compared values into one string, so that a mismatch shows the whole entry at once
// instead of its first differing field. A field added to the digest has to be added here to be
// tested.
std::string Fields(const CalendarDigestEntry& e) {
    return std::to_string(e.flags) + "/" + std::to_string(e.repeat) + "/" +
           std::to_string(e.signalHour) + ":" + std::to_string(e.signalMinute) + "/" +
           std::to_string(e.day) + "." + std::to_string(e.month) + "." + std::to_string(e.year) +
           "/" + std::to_string(e.nextDay) + "." + std::to_string(e.nextMonth) + "." +
           std::to_string(e.nextYear);
}

// The digest kept with the text against one read from its lines now, entry by entry.
void ExpectDigestAsTheLinesAre(const DatabaseText& text, const std::string& step) {
    // The entries are matched with the tag lines by position: entry 0 belongs to the first
    // calendar tag, and so on. The sizes must therefore agree before the loop indexes both. A
    // failed ASSERT leaves only this function, and the calling test goes on.
    const std::shared_ptr<const CalendarDigest> digest = CalendarDigestOf(text);
    const std::shared_ptr<const TagIndex::TagLines> tags = text.TagLines(kCalendar);
    ASSERT_EQ(digest->Entries().size(), tags->size()) << step;
    for (std::size_t place = 0; place < tags->size(); ++place) {
        ASSERT_EQ(Fields(digest->Entries()[place]),
                  Fields(ReadCalendarDigestEntry(text, (*tags)[place])))
            << step << ": entry at line " << (*tags)[place];
    }
}

std::vector<std::string> Numbers(const std::vector<Notification>& due) {
    std::vector<std::string> numbers;
    for (const Notification& one : due) {
        numbers.push_back(one.number);
    }
    return numbers;
}

// Reduces results of different types to a comparable text, so that both the fact and the message
// of an error must agree before values are looked at.
template <typename T>
std::string Outcome(const Result<T>& result) {
    return result ? "ok" : result.Error().message;
}

// What each line of an entry is drawn from: mostly what the program writes, sometimes what a
// hand-edited file holds (no number, an integer beyond 32 bits, an unknown code, blanks, hex).
const std::vector<std::string> kNumberLines = {"1", "05", "12", "2026", "2025", "21",
                                               "",  "x",  " 7", "$1A",  "-3",   "99999999999"};
// "q" and the empty line are no known codes and test the branches where RepeatOfCode has no
// answer.
const std::vector<std::string> kRepeatLines = {"n", "d", "w", "m", "y", "q", ""};
// "1" stands here twice, so that two picks in five switch the signal on.
const std::vector<std::string> kStatusLines = {"1", "0", "1", "2", ""};
// 25 and -1 are no hours of a day, but the test also asks for these times, so such entries can
// fall due.
const std::vector<std::string> kTimeLines = {"10", "5", "", "25", "9999999999", "-1", "010"};

// Source of random blocks and edits. A seed repeats the same run with the same standard library;
// the engine's sequence is fixed by the standard, while the distributions may differ between
// libraries.
class RandomText {
  public:
    explicit RandomText(unsigned seed) : random_(seed) {}

    // Returns a reference into the given list, which must not be empty.
    const std::string& Pick(const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
    }
    // A number from 0 to n - 1. n must be at least 1, because 0 - 1 would wrap round to the
    // largest size.
    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    Lines EntryFields() {
        // Mostly 21.12.2026 and 10:05, so that signals fall due and entries are past.
        const auto number = [&] { return Below(3) == 0 ? Pick(kNumberLines) : "21"; };
        // Seventeen fields, which with the tag, the number and the closing tag make a block of 20
        // lines. The order is the order of the lines in the file. A braced list is evaluated from
        // left to right, so the random draws come in a fixed order as well.
        return {number(),
                Below(3) == 0 ? Pick(kNumberLines) : "12",
                Below(2) == 0 ? "2026" : Pick(kNumberLines),
                "cat",
                "place",
                "text",
                "9",
                "0",
                "11",
                "0",
                Pick(kRepeatLines),
                Below(3) == 0 ? Pick(kTimeLines) : "10",
                Below(3) == 0 ? Pick(kTimeLines) : "5",
                Pick(kStatusLines),
                number(),
                Below(3) == 0 ? Pick(kNumberLines) : "12",
                Below(2) == 0 ? "2026" : Pick(kNumberLines)};
    }

    // Meant for contacts and calendar entries alone: any other kind would get its own opening tag
    // but the body and closing tag of a contact. Numbers rise with each block, so due entries can
    // be told apart.
    Lines Block(RecordKind kind) {
        Lines block{std::string(kRecordOpenTags[std::size_t(kind)]), std::to_string(++number_)};
        if (kind == RecordKind::Calendar) {
            const Lines fields = EntryFields();
            block.insert(block.end(), fields.begin(), fields.end());
            block.push_back("</calendar>");
        } else {
            block.insert(block.end(), 23, "c");
            block.push_back("</contact>");
        }
        return block;
    }

    // One edit of the text somewhere among the records.
    void Edit(DatabaseText& text) {
        // No edit starts above this line, so the header stays whole and size - first cannot go
        // below zero.
        const std::size_t first = DatabaseText::kHeaderLines;
        const std::size_t size = text.Size();
        // If there are no records left, this gives line == size, which is why the cases below
        // check the line or clip it before using it.
        const std::size_t line = first + Below(std::max<std::size_t>(size - first, 1));
        const RecordKind kind = Below(3) == 0 ? RecordKind::Contact : RecordKind::Calendar;
        switch (Below(8)) {
            case 0:
            case 1:
                if (line < size) {
                    // One time in twenty a tag is written over some line, which starts an entry in
                    // the middle of a block or makes one out of a contact's lines.
                    text.SetLine(line, Below(20) == 0 ? "<calendar>" : Pick(kNumberLines));
                }
                break;
            case 2: {
                std::vector<std::pair<std::size_t, std::string>> lines;
                // Steps of 20, the length of a calendar block, hit the same field in entries that
                // follow one another, so a single call changes several entries.
                for (int k = 0; k < 4 && line + 20 * k < size; ++k) {
                    lines.emplace_back(line + 20 * k,
                                       Pick(Below(2) == 0 ? kTimeLines : kRepeatLines));
                }
                text.SetLines(lines);
                break;
            }
            case 3:
                text.Append(Block(kind));
                break;
            case 4:
                // The line may lie inside another block, which is then split by the new one.
                text.Insert(std::min(line, size), Block(kind));
                break;
            case 5:
                if (line < size) {
                    // Takes 1 to 30 lines, clipped at the end of the text, and so may remove part
                    // of a block, a whole one or pieces of two.
                    text.Erase(line, std::min<std::size_t>(1 + Below(30), size - line));
                }
                break;
            case 6: {
                std::vector<LineRange> ranges;
                // Keeps the ranges in rising order and apart: a range has at most 20 lines and the
                // next one starts at least 20 further on. With at = 100 the longest covers 100 to
                // 119 and the next begins at 120 or later. The bound at + 20 < size keeps them
                // inside the text.
                for (std::size_t at = line; at + 20 < size && ranges.size() < 4;
                     at += 20 + Below(60)) {
                    ranges.push_back({at, 1 + Below(20)});
                }
                text.EraseRanges(ranges);
                break;
            }
            case 7:
                if (line + kSignalStatus < size) {
                    text.SetLine(line, Pick(kStatusLines));
                }
                break;
        }
    }

  private:
    std::mt19937 random_;
    RecordNumber number_ = 0;
};

// Edits of every kind, changes kept and undone, copies: after each step the digest and the three
// rules that read it agree with the lines.
TEST(CalendarDigest, FollowsEveryEditAsAFreshReadingWould) {
    const CalendarDay today{21, 12, 2026};
    // 10:05 is the time most entries carry. Hours 25 and -1 check that the production code
    // compares plain numbers as DueByLines does, without a range check of its own.
    const std::vector<TimeOfDay> times = {{10, 5}, {10, 10}, {25, 5}, {-1, 10}};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        RandomText random(seed);
        DatabaseText text(Lines(DatabaseText::kHeaderLines, "h"));
        for (int k = 0; k < 40; ++k) {
            // Every third block is a contact, which gives 14 contacts and 26 calendar entries, so
            // edits also land outside the calendar.
            text.Append(random.Block(k % 3 == 0 ? RecordKind::Contact : RecordKind::Calendar));
        }
        // One watch lives through all steps of a seed, so anything it keeps from an earlier check
        // has to stand up to the edits made since. CheckCalendarSignals is asked next to it,
        // without such a past.
        CalendarSignalWatch watch;
        for (int step = 0; step < 120; ++step) {
            const std::string name =
                "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            // Seven draws in ten make a plain edit; the other three go to the special cases.
            switch (random.Below(10)) {
                case 0: {
                    // A change with several edits, kept or undone (as a failed save undoes it),
                    // read in the middle.
                    text.BeginChange();
                    random.Edit(text);
                    // Reading here gives the digest a state that belongs to the half-made change.
                    // If the change is undone, that state must not survive.
                    ExpectDigestAsTheLinesAre(text, name + " (open change)");
                    random.Edit(text);
                    if (random.Below(2) == 0) {
                        text.UndoChange();
                    } else {
                        text.KeepChange();
                    }
                    break;
                }
                case 1: {
                    // The copy is made before the edit, so its digest must still show the old
                    // lines while the original moves on.
                    const DatabaseText copy = text;
                    random.Edit(text);
                    ExpectDigestAsTheLinesAre(copy, name + " (copy)");
                    break;
                }
                case 2: {
                    // The planned dates written, which the digest learns without reading.
                    ExpectDigestAsTheLinesAre(text, name + " (before the advance)");
                    // When an entry's date cannot be read there is no plan, and the text stays as
                    // it is for this step.
                    if (const auto moves = PlanNextSignalDates(text, today)) {
                        ApplyNextSignalDates(text, *moves);
                    }
                    break;
                }
                default:
                    random.Edit(text);
            }
            ExpectDigestAsTheLinesAre(text, name);
            for (const TimeOfDay now : times) {
                const std::vector<std::string> due = DueByLines(text, today, now);
                ASSERT_EQ(Numbers(CheckCalendarSignals(text, today, now)), due) << name;
                ASSERT_EQ(Numbers(watch.Check(text, today, now)), due) << name;
            }

            const auto plan = PlanByLines(text, today);
            const auto planned = PlanNextSignalDates(text, today);
            // Compared first, because the values below may be read only if both sides succeeded.
            ASSERT_EQ(Outcome(planned), Outcome(plan)) << name;
            if (planned) {
                std::vector<std::pair<std::size_t, std::string>> moves;
                for (const SignalDateMove& move : *planned) {
                    moves.emplace_back(move.tagLine, std::to_string(move.to.day) + "." +
                                                         std::to_string(move.to.month) + "." +
                                                         std::to_string(move.to.year));
                }
                ASSERT_EQ(moves, *plan) << name;
            }

            const auto past = PastByLines(text, today);
            // Deletes from a copy, so that the past entries stay in the main text and later steps
            // still have some to work on.
            DatabaseText removed = text;
            const Result<int> count = DeletePastCalendarEntries(removed, today);
            ASSERT_EQ(Outcome(count), Outcome(past)) << name;
            if (count) {
                ASSERT_EQ(std::size_t(*count), past->size()) << name;
                // Removing several blocks at once must leave a digest that matches the remaining
                // lines.
                ExpectDigestAsTheLinesAre(removed, name + " (past removed)");
                EXPECT_TRUE(PastByLines(removed, today)->empty() || past->empty()) << name;
            }
        }
    }
}

// An edit outside the calendar blocks keeps the digest itself; an edit of one entry reads that
// entry again and keeps every other.
TEST(CalendarDigest, AnEditElsewhereKeepsItAndAnEntryEditRenewsThatEntry) {
    RandomText random(7);
    DatabaseText text(Lines(DatabaseText::kHeaderLines, "h"));
    text.Append(random.Block(RecordKind::Contact));
    const std::size_t contact = DatabaseText::kHeaderLines;
    for (int k = 0; k < 5; ++k) {
        text.Append(random.Block(RecordKind::Calendar));
    }
    // Held to the end of the test, so its address cannot be used again for a new digest. Comparing
    // the pointers therefore tells whether the same object was kept.
    const std::shared_ptr<const CalendarDigest> before = CalendarDigestOf(text);
    text.SetLine(contact + 3, "edited");
    // Moves all calendar tags down by one line. The digest may stay the same object because its
    // entries are matched by position among the tags and not by line number.
    text.Insert(contact, {"a line above"});
    EXPECT_EQ(CalendarDigestOf(text), before);

    // Looked up after the insertion, since the tag lines have moved.
    const std::size_t third = (*text.TagLines(kCalendar))[2];
    text.SetLine(third + kSignalHour, "23");
    const std::shared_ptr<const CalendarDigest> after = CalendarDigestOf(text);
    ASSERT_NE(after, before);
    EXPECT_EQ(after->Entries()[2].signalHour, 23);
    // Checks the four other entries too, which must still hold what their lines say.
    ExpectDigestAsTheLinesAre(text, "one entry edited");
}

// Moving next-signal dates of entries whose blocks share lines (a hand-edited file) changes other
// fields of the block that starts inside another one: the digest reads those entries again.
TEST(CalendarDigest, AdvancingEntriesThatShareLinesReadsThemAgain) {
    const CalendarDay today{21, 12, 2026};
    // The next signal date stands at offsets 16 to 18. With 14, these are offsets 2 to 4 of the
    // second block, its own date. With 15, they are offsets 1 to 3, its number, day and month, so
    // the first entry reads 2, 1, 12 as its next date.
    for (const std::size_t inside : {std::size_t(14), std::size_t(15)}) {
        SCOPED_TRACE(inside);
        DatabaseText text(Lines(DatabaseText::kHeaderLines, "h"));
        // A weekly entry whose line at offset inside is the tag line of another weekly one.
        Lines lines = {"<calendar>", "1", "1", "12", "2025", "c", "p", "t",  "9",    "0",
                       "10",         "0", "w", "",   "",     "0", "1", "12", "2025", "</calendar>"};
        // Copied before the cut below, so the second block keeps all its 20 lines and the text
        // gets 34 or 35 lines after the header.
        Lines second = lines;
        second[1] = "2";
        lines.resize(inside);
        lines.insert(lines.end(), second.begin(), second.end());
        text.Append(lines);
        ExpectDigestAsTheLinesAre(text, "before");
        const auto moves = PlanNextSignalDates(text, today);
        ASSERT_TRUE(moves.Ok());
        // Writing the first entry's new date also changes fields of the second one. A digest that
        // only took over the planned dates would keep the second entry's old values, and the next
        // check would show it.
        ApplyNextSignalDates(text, *moves);
        ExpectDigestAsTheLinesAre(text, "after");
    }
}

}  // namespace
}  // namespace plendra
