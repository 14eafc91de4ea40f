#include "storage/base64.h"
#include "storage/database_file.h"
#include "storage/database_text.h"
#include "storage/database_text_splitter.h"
#include "storage/line_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <stdexcept>

namespace plendra {
namespace {

TEST(DatabaseText, ReadBytesSplitAsEveryLineFileIs) {
    const std::string cases[] = {
        "",     "a",        "a\r\nb\r\n",    "a\r\nb",
        "\r\n", "\r\n\r\n", "a\rb\nc\r\n",   "\r\r\n",
        "\n\r", "a\r",      "\r\r\r\rx\n\n", std::string(70000, 'x') + "\r\n" + std::string(3, 'y'),
    };
    for (const std::string& bytes : cases) {
        const DatabaseText text = DatabaseText::FromBytes(bytes);
        EXPECT_EQ(text.Lines(), SplitLines(bytes)) << bytes.substr(0, 20);
        EXPECT_EQ(text.TextBytes(), JoinLines(SplitLines(bytes)).size()) << bytes.substr(0, 20);
    }
}

// Bytes split as they are decoded, in pieces cut anywhere (between a CR and its LF too), give
// the lines of the whole.
TEST(DatabaseText, SplittingInPiecesMatchesSplittingWhole) {
    std::mt19937 random(3);
    std::vector<std::string> cases = {"a\r\nb\r\n", "\r\r\n",        "\n\r",
                                      "a\r",        "\r\r\r\rx\n\n", "a\rb\nc\r\n"};
    for (int round = 0; round < 40; ++round) {
        std::string bytes(random() % 400, '\0');
        for (char& c : bytes) {
            c = "ab\r\n"[random() % 4];
        }
        cases.push_back(bytes);
    }
    for (const std::string& bytes : cases) {
        const plendra::Lines whole = SplitLines(bytes);
        for (const std::size_t pieceSize : {1, 2, 3, 5, 17, 63, 64, 65, 1000}) {
            DatabaseText::Splitter splitter;
            for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
                splitter.Add(std::string_view(bytes).substr(0, at + pieceSize));
            }
            const DatabaseText text = splitter.Finish(bytes);
            EXPECT_EQ(text.Lines(), whole) << pieceSize;
            EXPECT_EQ(text.TextBytes(), JoinLines(whole).size()) << pieceSize;
            // Whether every line ended with CR LF is known across the pieces: a save relies
            // on it to hand over runs of lines as they lie.
            EXPECT_EQ(EncodeDatabaseText(text), EncodeDatabaseFile(JoinLines(whole))) << pieceSize;
        }
    }
}

// The tag lines noted while splitting are those a pass over the lines finds, wherever the
// pieces end: tags of every kind, near misses, numbers after them and none.
TEST(DatabaseText, TagLinesFoundWhileSplittingMatchAPassOverTheLines) {
    const std::vector<std::string> words = {
        "<note>",  "<todo>", "<contact>", "<calendar>", "<link>", "<notes>", "<note",
        "x<note>", "<",      "17",        "-3",         "a",      "",        "<calendar>x"};
    const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        std::string bytes;
        for (std::size_t n = random() % 60; n > 0; --n) {
            bytes += words[random() % words.size()] + ends[random() % ends.size()];
        }
        if (random() % 2 == 0) {
            bytes += words[random() % words.size()];  // a last line without a line end
        }
        const DatabaseText whole(SplitLines(bytes));
        for (const std::size_t pieceSize : {1, 7, 64, 1000}) {
            DatabaseText::Splitter splitter;
            for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
                splitter.Add(std::string_view(bytes).substr(0, at + pieceSize));
            }
            const DatabaseText text = splitter.Finish(bytes);
            for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
                EXPECT_EQ(text.Tags(kind)->lines, whole.Tags(kind)->lines) << bytes;
                EXPECT_EQ(text.Tags(kind)->numbers, whole.Tags(kind)->numbers) << bytes;
            }
        }
    }
}

TEST(DatabaseText, ReadingAndIndexingPastTheEnd) {
    DatabaseText text(Lines{"a", "b"});
    EXPECT_EQ(text.Line(1), "b");
    EXPECT_EQ(text.Lines().at(0), "a");
    EXPECT_THROW(text.Line(2), std::out_of_range);
    EXPECT_THROW(text.SetLine(2, "x"), std::out_of_range);
    EXPECT_THROW(text.Erase(1, 2), std::out_of_range);
    EXPECT_THROW(text.Insert(3, {"x"}), std::out_of_range);
    EXPECT_THROW(text.EraseRanges({{0, 1}, {1, 2}}), std::out_of_range);
    EXPECT_THROW(text.EraseRanges({{1, 1}, {0, 1}}), std::invalid_argument);
    EXPECT_EQ(text.Lines(), (Lines{"a", "b"}));
}

// Edits at random, kept or undone at random, against the same edits on separate strings: lines
// short and empty and longer than the arena's blocks, so that blocks are shared, spanned and
// given back, and packing happens after kept changes.
TEST(DatabaseText, EditsKeptOrUndoneMatchTheSameEditsOnStrings) {
    std::mt19937 random(7);
    const auto someLine = [&random] {
        const unsigned kind = random() % 10;
        const std::size_t length = kind == 0   ? 0
                                   : kind == 1 ? 65536 + random() % 70000
                                               : random() % 40;
        return std::string(length, char('a' + random() % 26));
    };
    const auto someLines = [&] {
        Lines lines(random() % 4);
        for (std::string& line : lines) {
            line = someLine();
        }
        return lines;
    };
    // Read with CR LF after every line, with LF, or with both: the runs a save encodes at once
    // are found from the index alone only in the first.
    for (const char* const ends : {"\r\n", "\n", "mixed"}) {
        Lines model;
        std::string bytes;
        for (int i = 0; i < 30; ++i) {
            model.push_back(someLine());
            bytes += model.back() + (ends[0] != 'm' ? ends : i % 2 == 0 ? "\r\n" : "\n");
        }
        DatabaseText text = DatabaseText::FromBytes(bytes);
        for (int round = 0; round < 300; ++round) {
            const Lines before = model;
            const bool keep = random() % 3 != 0;
            text.BeginChange();
            for (int edit = 0; edit < 4; ++edit) {
                const std::size_t at = model.empty() ? 0 : random() % model.size();
                const std::size_t count = std::min<std::size_t>(random() % 3, model.size() - at);
                switch (random() % 6) {
                    case 0:
                        if (!model.empty()) {
                            const std::string line = someLine();
                            text.SetLine(at, line);
                            model[at] = line;
                        }
                        break;
                    case 1: {
                        const Lines block = someLines();
                        text.Insert(at, block);
                        model.insert(model.begin() + std::ptrdiff_t(at), block.begin(),
                                     block.end());
                        break;
                    }
                    case 2:
                        text.Erase(at, count);
                        model.erase(model.begin() + std::ptrdiff_t(at),
                                    model.begin() + std::ptrdiff_t(at + count));
                        break;
                    case 3: {
                        const Lines block = someLines();
                        text.Replace(at, count, block);
                        model.erase(model.begin() + std::ptrdiff_t(at),
                                    model.begin() + std::ptrdiff_t(at + count));
                        model.insert(model.begin() + std::ptrdiff_t(at), block.begin(),
                                     block.end());
                        break;
                    }
                    case 4: {
                        const Lines block = someLines();
                        text.Append(block);
                        model.insert(model.end(), block.begin(), block.end());
                        break;
                    }
                    case 5: {
                        // Up to three runs from the top, some empty, some touching.
                        std::vector<LineRange> ranges;
                        std::size_t from = 0;
                        for (int k = 0; k < 3 && from <= model.size(); ++k) {
                            const std::size_t first = from + random() % (model.size() - from + 1);
                            const std::size_t length =
                                std::min<std::size_t>(random() % 4, model.size() - first);
                            ranges.push_back({first, length});
                            from = first + length;
                        }
                        text.EraseRanges(ranges);
                        for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
                            model.erase(
                                model.begin() + std::ptrdiff_t(range->first),
                                model.begin() + std::ptrdiff_t(range->first + range->count));
                        }
                        break;
                    }
                }
            }
            ASSERT_EQ(text.Lines(), model) << "round " << round;
            if (keep) {
                text.KeepChange();
            } else {
                text.UndoChange();
                model = before;
            }
            ASSERT_EQ(text.Lines(), model) << "round " << round;
            ASSERT_EQ(text.TextBytes(), JoinLines(model).size()) << "round " << round;
            ASSERT_EQ(EncodeDatabaseText(text), EncodeDatabaseFile(JoinLines(model)))
                << "round " << round;
        }
        const DatabaseText copy = text;
        EXPECT_EQ(copy.Lines(), model);
        EXPECT_EQ(EncodeDatabaseText(copy), EncodeDatabaseFile(JoinLines(model)));
    }
}

TEST(DatabaseText, AReassignedTextIsRestoredByUndo) {
    DatabaseText text = DatabaseText::FromBytes("a\r\nb\r\n");
    text.BeginChange();
    text.SetLine(0, "changed");
    text.Clear();
    EXPECT_TRUE(text.Empty());
    text.Assign(Lines{"x", "y", "z"});
    text.Append({"w"});
    text.UndoChange();
    EXPECT_EQ(text.Lines(), (Lines{"a", "b"}));
}

// A line read before an edit keeps its bytes through the open change: replaced and removed
// lines stay where they are until a kept change packs the text.
TEST(DatabaseText, TheLinesWrittenSinceAMarkAreTheSetAndInsertedOnesStillThere) {
    DatabaseText text(Lines{"a", "b", "c", "d", "e"});
    text.SetLine(0, "before the mark");
    const DatabaseText::WriteMark mark = text.MarkWrites();
    text.SetLine(1, "B");
    text.Insert(3, {"x", "y"});      // a b c x y d e
    text.Replace(5, 1, {"D", "E"});  // a B c x y D E e
    text.SetLine(4, "Y");
    text.Erase(3, 1);  // a B c Y D E e
    EXPECT_EQ(text.LinesWrittenSince(mark), (std::vector<std::size_t>{1, 3, 4, 5}));
    EXPECT_TRUE(text.LinesWrittenSince(text.MarkWrites()).empty());

    // Lines put elsewhere since the mark count as written, all of them.
    for (const auto& move : std::vector<std::function<void(DatabaseText&)>>{
             [](DatabaseText& t) {
                 t.Assign(Lines{"p", "q"});
             },
             [](DatabaseText& t) {
                 t.BeginChange();
                 t.SetLine(0, "undone");
                 t.UndoChange();
             },
             [](DatabaseText& t) { t = DatabaseText(t); }}) {
        DatabaseText moved(Lines{"a", "b"});
        const DatabaseText::WriteMark before = moved.MarkWrites();
        move(moved);
        EXPECT_EQ(moved.LinesWrittenSince(before).size(), moved.Size());
    }
}

TEST(DatabaseText, ALineReadBeforeAnEditKeepsItsBytes) {
    DatabaseText text(Lines{"first", "second", "third"});
    const std::string_view first = text.Line(0);
    const std::string_view second = text.Line(1);
    text.BeginChange();
    text.SetLine(0, "replaced");
    text.Erase(1, 1);
    for (int i = 0; i < 5000; ++i) {
        text.Append({std::string(100, 'n')});
    }
    EXPECT_EQ(first, "first");
    EXPECT_EQ(second, "second");
    text.UndoChange();
    EXPECT_EQ(text.Lines(), (Lines{"first", "second", "third"}));
}

TEST(DatabaseText, EncodingStraightFromTheTextMatchesEncodingTheJoinedBytes) {
    // Lines over several of the encoder's buffers, with edits in the arena among them.
    std::mt19937 random(3);
    Lines lines;
    for (int i = 0; i < 40000; ++i) {
        lines.push_back(std::string(random() % 30, char(random() % 256)));
    }
    DatabaseText text = DatabaseText::FromBytes(JoinLines(lines));
    text.SetLine(100, std::string(5000, 'q'));
    text.Insert(2000, {"inserted", ""});
    const std::string joined = JoinLines(text.Lines());
    EXPECT_EQ(EncodeDatabaseText(text), EncodeDatabaseFile(joined));
    EXPECT_EQ(EncodeDatabaseText(DatabaseText(text)), EncodeDatabaseFile(joined));
    // Whatever line ends the bytes read had, the file form has CR LF after every line.
    for (const std::string bytes : {"a\nb\rc\r\n\r\n", "\r\n\n\rx", "a\r\n\r\nb\r\n"}) {
        EXPECT_EQ(EncodeDatabaseText(DatabaseText::FromBytes(bytes)),
                  EncodeDatabaseFile(JoinLines(SplitLines(bytes))))
            << bytes;
    }

    // Lines written since, where runs of lines that lie together end: a line that fills an
    // arena block to its last byte, one longer than a block, empty lines, and the last line
    // read, which has no line end after it.
    struct Edit {
        const char* name;
        std::string read;
        std::function<void(DatabaseText&)> edit;
    };
    const Edit edits[] = {
        {"block filled exactly", "a\r\nb\r\n",
         [](DatabaseText& t) {
             t.Append({std::string(65534, 'f'), "next", "", ""});
         }},
        {"longer than a block", "a\r\nb\r\n",
         [](DatabaseText& t) {
             t.Insert(1, {"x", std::string(140000, 'l'), "y"});
         }},
        {"after the last line read", "a\r\nlast",
         [](DatabaseText& t) {
             t.Append({"c", ""});
         }},
        {"erased between lines", "a\n\nb\n",
         [](DatabaseText& t) {
             t.Erase(1, 1);
             t.Append({"c"});
         }},
        {"empty lines set", "a\r\n\r\nb\r\n",
         [](DatabaseText& t) {
             t.SetLine(0, "");
             t.SetLine(2, "");
         }},
    };
    for (const Edit& edit : edits) {
        DatabaseText edited = DatabaseText::FromBytes(edit.read);
        edit.edit(edited);
        const std::string expected = EncodeDatabaseFile(JoinLines(edited.Lines()));
        EXPECT_EQ(EncodeDatabaseText(edited), expected) << edit.name;
        EXPECT_EQ(EncodeDatabaseText(DatabaseText(edited)), expected) << edit.name;
    }

    // A sink that refuses is handed nothing more, and the refusal is reported.
    int pieces = 0;
    EXPECT_FALSE(WriteEncodedText(text, [&pieces](std::string_view) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
}

// Runs hand over every line once, in order, each with CR LF after it (a line without one alone),
// and never more lines at once than asked for.
TEST(DatabaseText, RunsOfLinesHoldEveryLineOnceAndAtMostTheCountAsked) {
    DatabaseText appended;
    appended.Append({"a", "", "bb", std::string(70000, 'l'), "c", "d"});
    DatabaseText edited = DatabaseText::FromBytes("a\r\nb\r\nc\r\nd\r\ne");
    edited.SetLine(2, "C");
    const DatabaseText texts[] = {DatabaseText::FromBytes("a\r\nb\r\n\r\nc\r\nd\r\n"),
                                  DatabaseText::FromBytes("a\nb\r\nc\rd\r\ne"), appended, edited,
                                  DatabaseText(edited)};
    for (const DatabaseText& text : texts) {
        for (const std::size_t most : {std::size_t(1), std::size_t(2), std::size_t(3),
                                       std::numeric_limits<std::size_t>::max()}) {
            std::size_t next = 0;
            text.ForEachRun(
                [&](std::size_t first, std::size_t count, std::string_view run, bool ended) {
                    ASSERT_EQ(first, next);
                    ASSERT_GE(count, 1u);
                    ASSERT_LE(count, most);
                    std::string expected;
                    for (std::size_t i = first; i < first + count; ++i) {
                        expected += std::string(text.Line(i)) + (ended ? "\r\n" : "");
                    }
                    EXPECT_EQ(run, expected) << first;
                    EXPECT_TRUE(ended || count == 1);
                    next = first + count;
                },
                most);
            EXPECT_EQ(next, text.Size());
        }
    }
}

TEST(DatabaseText, ReadingAFileInPiecesDecodesAsReadingItWhole) {
    test::TempFolder folder;
    std::mt19937 random(5);
    std::string large(3'000'000, '\0');
    for (char& c : large) {
        c = char(random() % 256);
    }
    const std::string encoded = EncodeDatabaseFile(large);
    std::string faulty = encoded;
    faulty[2'500'001] = '-';
    // A line longer than a piece of the file read at a time, too.
    const std::string longLine =
        "YWJj\r\n" + base64::Encode(std::string(300'000, 'q')) + "\r\nZGVm";
    for (const std::string& file :
         {encoded, faulty, longLine, std::string("YWJj\r\nZGVm"), std::string()}) {
        const auto path = folder.Path() / "user.tdb";
        test::WriteBytes(path, file);
        const Result<DecodedFile> read = ReadDatabaseFile(path);
        ASSERT_TRUE(read);
        const DecodedFile whole = DecodeDatabaseFile(file);
        EXPECT_EQ(read->bytes, whole.bytes);
        EXPECT_EQ(read->ok, whole.ok);
        EXPECT_EQ(read->failedLine, whole.failedLine);
        EXPECT_EQ(read->failedColumn, whole.failedColumn);
        // Decoded and split a piece at a time, from the file and from its bytes alike.
        const plendra::Lines lines = SplitLines(whole.bytes);
        const Result<DecodedText> readText = ReadDatabaseText(path);
        ASSERT_TRUE(readText);
        const DecodedText fromBytes = DecodeDatabaseText(file);
        for (const DecodedText* text : {&readText.Value(), &fromBytes}) {
            EXPECT_TRUE(text->text.Lines() == lines);
            EXPECT_EQ(text->ok, whole.ok);
            EXPECT_EQ(text->failedLine, whole.failedLine);
            EXPECT_EQ(text->failedColumn, whole.failedColumn);
        }
    }
    EXPECT_FALSE(ReadDatabaseFile(folder.Path() / "absent.tdb"));
    EXPECT_FALSE(ReadDatabaseText(folder.Path() / "absent.tdb"));
}

}  // namespace
}  // namespace plendra
