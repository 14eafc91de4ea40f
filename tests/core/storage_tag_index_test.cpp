// The tag lines a database text keeps through its edits: after any edit, undo or copy they are
// what a fresh pass over the text finds, and a kind's revision stays only while none of its
// blocks changed.

#include "storage/blocks.h"
#include "storage/saved_change.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace plendra {
namespace {

// What a pass over the text finds.
std::vector<std::uint32_t> FreshTagLines(const DatabaseText& text, std::size_t kind) {
    // Compares whole lines without using the kept index, so it can serve as the measure for it. A
    // tag with a trailing space or a missing bracket doesn't count.
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < text.Size(); ++i) {
        if (text.Line(i) == kRecordOpenTags[kind]) {
            found.push_back(std::uint32_t(i));
        }
    }
    return found;
}

// What a reader of a kind's blocks may keep while its revision stays: for each tag line, the
// lines of its block (cut at the end of the text); for notes every line from the first note.
std::vector<Lines> BlocksOf(const DatabaseText& text, std::size_t kind) {
    std::vector<Lines> blocks;
    const std::vector<std::uint32_t> tags = FreshTagLines(text, kind);
    // A span of 0 marks notes, whose length varies with their content. They are taken as one piece
    // from the first note to the end of the text, so a change anywhere behind that tag counts as a
    // change to them.
    if (kRecordSpans[kind] == 0) {
        if (!tags.empty()) {
            blocks.emplace_back(text.Lines().begin() + tags.front(), text.Lines().end());
        }
        return blocks;
    }
    for (const std::uint32_t tag : tags) {
        const std::size_t end = std::min(text.Size(), tag + kRecordSpans[kind]);
        blocks.emplace_back(text.Lines().begin() + tag, text.Lines().begin() + std::ptrdiff_t(end));
    }
    return blocks;
}

// One kind's state at one moment. The blocks are copied, so later edits can't change them. For
// kinds with a fixed span, blocks and stamps run in parallel; for notes there is at most one block
// but a stamp for each tag.
struct Seen {
    std::uint64_t revision;
    std::vector<Lines> blocks;
    std::vector<std::uint64_t> stamps;
};

// Does two jobs: checks the kept tags of each kind against a fresh pass, and returns a snapshot
// for the comparison after the next edit.
std::vector<Seen> Look(const DatabaseText& text) {
    std::vector<Seen> seen;
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        const auto tags = text.Tags(kind);
        EXPECT_EQ(tags->lines, FreshTagLines(text, kind)) << "kind " << kind;
        // The record number after each tag line, as a reading of that line gives it.
        std::vector<std::optional<long long>> numbers;
        // A number that can't be read, such as "x1" or one past the end of the text, has to be
        // kept as an empty entry, so that numbers stay in step with the lines.
        for (const std::uint32_t line : tags->lines) {
            const Result<RecordNumber> number = RecordNumberAt(text, line);
            numbers.push_back(number ? std::optional<long long>(*number) : std::nullopt);
        }
        EXPECT_EQ(tags->numbers, numbers) << "kind " << kind;
        EXPECT_EQ(tags->stamps.size(), tags->lines.size()) << "kind " << kind;
        seen.push_back({text.TagRevision(kind), BlocksOf(text, kind), tags->stamps});
    }
    return seen;
}

// The kept lines equal a fresh pass, and a kind whose revision stayed has the same blocks.
void ExpectKept(const DatabaseText& text, const std::vector<Seen>& before,
                const std::string& step) {
    SCOPED_TRACE(step);
    // Look already checks the index against the text; what follows compares with the state before
    // the step.
    const std::vector<Seen> now = Look(text);
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        // The rule runs one way. An unchanged revision promises unchanged blocks, while a new
        // revision may come with equal blocks and is no error.
        if (now[kind].revision == before[kind].revision) {
            EXPECT_EQ(now[kind].blocks, before[kind].blocks) << "kind " << kind;
        }
        // Notes have no block per tag, so a stamp's place can't be used to look up a block.
        if (kRecordSpans[kind] == 0) {
            continue;
        }
        // A block that kept its stamp kept its lines, wherever it moved.
        std::map<std::uint64_t, const Lines*> stamped;
        for (std::size_t place = 0; place < before[kind].stamps.size(); ++place) {
            // The pointers lead into the snapshot passed in, which outlives this map.
            stamped[before[kind].stamps[place]] = &before[kind].blocks[place];
        }
        for (std::size_t place = 0; place < now[kind].stamps.size(); ++place) {
            const auto found = stamped.find(now[kind].stamps[place]);
            // A stamp that wasn't there before belongs to a new or changed block, about which
            // nothing is promised.
            if (found != stamped.end()) {
                EXPECT_EQ(now[kind].blocks[place], *found->second)
                    << "kind " << kind << ", block " << place;
            }
        }
    }
}

Lines RandomLines(std::mt19937& random, std::size_t count) {
    // Tags, near-tags and fields, so that lines become and stop being tag lines.
    static const std::vector<std::string> pool = {
        "<contact>",  "<note>",   "<calendar>", "<link>", "<todo>",
        "</contact>", "<contact", "<note> ",    "1",      "2",
        "",           "text",     "<groups>",   "x1",     "12"};
    Lines lines;
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back(pool[random() % pool.size()]);
    }
    return lines;
}

TEST(TagIndex, RandomEditsUndoAndCopiesKeepTheTagLinesOfAFreshPass) {
    // The fixed seed makes the same build repeat the same edits, so a failing round and step can
    // be reached again.
    std::mt19937 random(20261221);
    for (int round = 0; round < 40; ++round) {
        DatabaseText text(RandomLines(random, random() % 60));
        std::vector<Seen> seen = Look(text);
        for (int step = 0; step < 60; ++step) {
            const std::size_t size = text.Size();
            // The position may equal the size, which is valid for inserting at the end but not for
            // setting a line.
            const std::size_t at = size == 0 ? 0 : random() % (size + 1);
            // The first test avoids a remainder by zero at the end of the text. Otherwise the
            // count stays below what is left: with 10 lines and position 8 it is 0 or 1.
            const std::size_t count =
                at == size ? 0 : random() % std::min<std::size_t>(size - at, 30);
            const std::string name = "round " + std::to_string(round) + " step " +
                                     std::to_string(step) + " at " + std::to_string(at);
            // Ten numbered edits and the one numbered 11 leave 10 for the default branch.
            switch (random() % 12) {
                case 0:
                    if (at < size) {
                        text.SetLine(at, RandomLines(random, 1).front());
                    }
                    break;
                case 11: {
                    std::vector<std::pair<std::size_t, std::string>> lines;
                    // Picks up to five lines in rising order, 1 to 8 apart, so no line is set
                    // twice.
                    for (std::size_t line = at; line < size && lines.size() < 5;
                         line += 1 + random() % 8) {
                        lines.emplace_back(line, RandomLines(random, 1).front());
                    }
                    text.SetLines(lines);
                    break;
                }
                case 1:
                    text.Erase(at, count);
                    break;
                case 2:
                    text.Insert(at, RandomLines(random, random() % 25));
                    break;
                case 3:
                    text.Replace(at, count, RandomLines(random, random() % 25));
                    break;
                case 4:
                    text.Append(RandomLines(random, random() % 25));
                    break;
                case 5: {
                    std::vector<LineRange> ranges;
                    // Builds ranges in rising order that don't overlap and end within the text.
                    // Lengths run from 0 to 4 and gaps from 0 to 5, so empty and touching ranges
                    // come up too.
                    for (std::size_t first = random() % 4; first < size;) {
                        const std::size_t length =
                            std::min<std::size_t>(random() % 5, size - first);
                        ranges.push_back({first, length});
                        first += length + random() % 6;
                    }
                    // Tags a scan or an open change holds stay as they were while the text's
                    // own are written anew; tags held by none are moved in place.
                    std::vector<std::shared_ptr<const TagIndex::KindTags>> held;
                    std::vector<TagIndex::KindTags> copies;
                    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
                        // Holding about half of the kinds lets both ways of updating happen in one
                        // call. The copies are made by value, as the held pointer alone couldn't
                        // show a change to what it points at.
                        if (random() % 2 == 0) {
                            held.push_back(text.Tags(kind));
                            copies.push_back(*held.back());
                        }
                    }
                    text.EraseRanges(ranges);
                    for (std::size_t k = 0; k < held.size(); ++k) {
                        EXPECT_EQ(held[k]->lines, copies[k].lines) << name;
                        EXPECT_EQ(held[k]->numbers, copies[k].numbers) << name;
                        EXPECT_EQ(held[k]->stamps, copies[k].stamps) << name;
                    }
                    break;
                }
                case 6: {
                    // A change that fails is undone whole; one that works is kept (and may pack).
                    const bool saved = random() % 2 == 0;
                    const DatabaseSaver save = [saved](const DatabaseText&) {
                        return saved ? Result<void>() : Result<void>(Refusal("Ошибка!"));
                    };
                    // Needed for the failing half of the runs, where the text must equal these
                    // lines again.
                    const Lines before = text.Lines().Copy();
                    const auto result = ChangeAndSave(text, save, [&](DatabaseText& changed) {
                        for (int edit = 0; edit < 4; ++edit) {
                            // A reader in the middle of the change builds or uses the lines.
                            (void)changed.TagLines(std::size_t(random() % kTaggedKinds));
                            // Guards the remainder against an empty text. SetLine keeps the size,
                            // so the Erase after it still has a line to remove.
                            if (changed.Size() > 0) {
                                changed.SetLine(random() % changed.Size(),
                                                RandomLines(random, 1).front());
                                changed.Erase(random() % changed.Size(), 1);
                            }
                            changed.Insert(random() % (changed.Size() + 1),
                                           RandomLines(random, random() % 8));
                            if (changed.Size() > 8 && random() % 2 == 0) {
                                const std::size_t first = random() % (changed.Size() - 8);
                                changed.EraseRanges({{first, 2}, {first + 3 + random() % 3, 3}});
                            }
                        }
                        // Replacing all lines within the open change makes the undo restore a
                        // whole text on top of the single edits.
                        if (random() % 3 == 0) {
                            changed.Assign(RandomLines(random, 10));
                        }
                        return Result<int>(1);
                    });
                    if (!saved) {
                        ASSERT_FALSE(result);
                        ASSERT_EQ(text.Lines(), before);
                    }
                    break;
                }
                case 7: {
                    DatabaseText copy = text;
                    // If the copy shared tags that are changed in place, this insert would shift
                    // the original's as well; the check of text after the switch would show it.
                    copy.Insert(0, {"<todo>"});  // the copy only
                    // The copy is compared with its own snapshot, so the work is done by the fresh
                    // passes in Look.
                    ExpectKept(copy, Look(copy), name + " copy");
                    break;
                }
                case 8: {
                    DatabaseText moved = std::move(text);
                    // Whatever lines the moved-from text has left, its tags must fit them. The
                    // content then moves back, so the next steps go on with the same text.
                    ExpectKept(text, Look(text), name + " moved from");
                    text = std::move(moved);
                    break;
                }
                case 9:
                    text.Assign(RandomLines(random, random() % 40));
                    break;
                default:
                    text.Clear();
                    text.Append(RandomLines(random, random() % 40));
                    break;
            }
            // Compares with the snapshot from before this step; the next line then takes the one
            // for the following step.
            ExpectKept(text, seen, name);
            seen = Look(text);
            // Stops at the first failing step, as later ones would only repeat the damage under
            // other names.
            if (HasFailure()) {
                return;
            }
        }
    }
}

// Three contacts, a calendar entry and a link: where an edit touches a block of a kind and
// where it only moves its tag lines.
TEST(TagIndex, AKindsRevisionChangesOnlyWithItsBlocks) {
    // Each case gets a new text. A record adds three lines to its fields, for the two tags and the
    // number, so a contact has 23 + 3 = 26 lines, a calendar entry 20 and the link 7.
    const auto make = [] {
        Lines lines(5, "head");
        DatabaseText text(lines);
        for (int number = 1; number <= 3; ++number) {
            AppendRecord(text, RecordKind::Contact, number, Lines(23, "c"));
        }
        AppendRecord(text, RecordKind::Calendar, 4, Lines(17, "e"));
        AppendRecord(text, RecordKind::Link, 5, Lines(4, "l"));
        return text;
    };
    constexpr std::size_t kCalendar = std::size_t(RecordKind::Calendar);
    const std::size_t calendarTag = 5 + 3 * 26;
    struct Case {
        const char* what;
        std::function<void(DatabaseText&)> edit;
        // Whether the edit must give the calendar kind a new revision.
        bool renewed;
    };
    const Case cases[] = {
        {"a contact deleted before it",
         [](DatabaseText& t) { ASSERT_TRUE(DeleteRecord(t, RecordKind::Contact, 2).Ok()); }, false},
        {"a line of the header", [](DatabaseText& t) { t.SetLine(1, "x"); }, false},
        {"lines inserted right before its tag",
         [](DatabaseText& t) {
             // An insert at the tag's own index pushes the entry down whole, while one inside it,
             // at its last line, splits it.
             t.Insert(calendarTag, {"a", "b"});
         },
         false},
        {"its last line", [](DatabaseText& t) { t.SetLine(calendarTag + 19, "x"); }, true},
        {"the line after it", [](DatabaseText& t) { t.SetLine(calendarTag + 20, "x"); }, false},
        {"an insert inside it", [](DatabaseText& t) { t.Insert(calendarTag + 19, {"x"}); }, true},
        {"an insert right after it", [](DatabaseText& t) { t.Insert(calendarTag + 20, {"x"}); },
         false},
        {"the contact before it erased with its tag line",
         [](DatabaseText& t) { t.Erase(calendarTag - 26, 26); }, false},
        {"an erase reaching its tag line", [](DatabaseText& t) { t.Erase(calendarTag - 1, 2); },
         true},
        {"a line that becomes a calendar tag", [](DatabaseText& t) { t.SetLine(2, "<calendar>"); },
         true},
        {"a calendar entry appended",
         [](DatabaseText& t) { AppendRecord(t, RecordKind::Calendar, 9, Lines(17, "e")); }, true},
        {"ranges around it",
         [](DatabaseText& t) {
             // Takes two header lines and the first three lines of the link. The entry moves up by
             // two, but its lines stay as they were.
             t.EraseRanges({{1, 2}, {calendarTag + 20, 3}});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseText text = make();
        const std::uint64_t before = text.TagRevision(kCalendar);
        c.edit(text);
        // Checked in both directions: a missing renewal would leave readers with old findings, and
        // a needless one would throw good findings away.
        EXPECT_EQ(text.TagRevision(kCalendar) != before, c.renewed);
        EXPECT_EQ(*text.TagLines(kCalendar), FreshTagLines(text, kCalendar));
    }

    // A calendar entry cut off at the end becomes whole when lines follow it.
    DatabaseText cut(Lines{"<calendar>", "7", "e"});
    const std::uint64_t before = cut.TagRevision(kCalendar);
    cut.Append({"e"});
    EXPECT_NE(cut.TagRevision(kCalendar), before);
}

TEST(TagIndex, AFailedSaveGivesBackTheTagLinesOfTheTextBefore) {
    DatabaseText text(Lines(3, "head"));
    for (int number = 1; number <= 4; ++number) {
        AppendRecord(text, RecordKind::Link, number, Lines(4, "l"));
    }
    const std::vector<std::uint32_t> before = *text.TagLines(std::size_t(RecordKind::Link));
    const std::uint64_t revision = text.TagRevision(std::size_t(RecordKind::Link));
    const Result<int> failed = ChangeAndSave(
        text, [](const DatabaseText&) { return Result<void>(Refusal("Ошибка!")); },
        [](DatabaseText& changed) {
            EXPECT_TRUE(DeleteRecord(changed, RecordKind::Link, 2).Ok());
            // Deleting one link and adding another tag at the top both moves tag lines and changes
            // how the list is made up.
            changed.Insert(0, {"<link>", "9"});
            return Result<int>(1);
        });
    ASSERT_FALSE(failed);
    EXPECT_EQ(*text.TagLines(std::size_t(RecordKind::Link)), before);
    // Unlike the revision of the whole text, which an undo renews, the kind's revision returns to
    // its old value, so findings kept under it hold again.
    EXPECT_EQ(text.TagRevision(std::size_t(RecordKind::Link)), revision);
    // The first star takes the result and the second the line found. Link 3 stands after two links
    // of seven lines, at 3 + 14 = 17.
    EXPECT_EQ(**FindRecord(text, RecordKind::Link, 3), std::size_t(3 + 2 * 7));
}

}  // namespace
}  // namespace plendra
