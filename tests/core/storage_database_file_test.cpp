/*
 * Exercises the Base64 form of a database file, lines of at most 60 characters ended by CR LF, in
 * encoding and decoding. Fixed examples pin the exact text and the reading rules; random data is
 * then sent along two routes that must agree, such as lines and joined text, pieces and whole, or
 * a vector kernel and the plain one. Decoding results are compared by their bytes, the ok flag and
 * the place of a failure. The random engines have fixed seeds, so they repeat their sequences.
 */
#include "storage/base64.h"
#include "storage/database_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace plendra {
namespace {

// Three bytes become four characters, so 45 bytes fill 45 / 3 * 4 = 60 characters without padding,
// and CR LF makes 62. The 46th byte opens a new chunk: y alone gives eQ== on a second line and
// leaves the first unchanged.
TEST(DatabaseFileForm, ChunksOf45BytesGiveLinesOf60Characters) {
    const std::string bytes45(45, 'x');
    const std::string file45 = EncodeDatabaseFile(bytes45);
    EXPECT_EQ(file45.size(), 62u);
    EXPECT_EQ(file45.substr(60), "\r\n");
    EXPECT_EQ(file45.find('\r'), 60u);

    const std::string file46 = EncodeDatabaseFile(bytes45 + "y");
    EXPECT_EQ(file46, file45 + "eQ==\r\n");
}

TEST(DatabaseFileForm, EmptyTextAndEmptyFileCorrespond) {
    EXPECT_EQ(EncodeDatabaseFile(""), "");
    const DecodedFile decoded = DecodeDatabaseFile("");
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.bytes, "");
}

// The bytes a, CR and LF fill one group exactly, so no = marks the end. The last group must still
// come out whole, or the text would lose its final line end.
TEST(DatabaseFileForm, FinalGroupWithoutPaddingGivesAllItsBytes) {
    EXPECT_EQ(EncodeDatabaseFile("a\r\n"), "YQ0K\r\n");
    const DecodedFile decoded = DecodeDatabaseFile("YQ0K\r\n");
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.bytes, "a\r\n");
}

TEST(DatabaseFileForm, RoundTripsRandomBytesOfManyLengths) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length : {1, 2, 3, 44, 45, 46, 89, 90, 91, 134, 135, 136, 1000, 4097}) {
        for (int round = 0; round < 3; ++round) {
            std::string bytes(length, '\0');
            for (char& c : bytes) {
                c = char(byte(random));
            }
            const std::string file = EncodeDatabaseFile(bytes);
            // Both divisions round up: each started chunk of 45 adds two characters for CR LF,
            // each started group of three adds four. For 46 bytes that is 2 * 2 + 16 * 4 = 68.
            // Since 45 is a multiple of three, only the last line can hold a partial group.
            EXPECT_EQ(file.size(), (length + 44) / 45 * 2 + (length + 2) / 3 * 4);
            const DecodedFile decoded = DecodeDatabaseFile(file);
            EXPECT_TRUE(decoded.ok) << length;
            EXPECT_EQ(decoded.bytes, bytes) << length;
        }
    }
}

// Saving encodes straight from the lines: the file must be the one the joined text gives, for
// chunks that end inside a line, on a line end, between CR and LF and at the end.
TEST(DatabaseFileForm, EncodingLinesMatchesEncodingTheJoinedText) {
    std::mt19937 random(7);
    // With CR LF counted, 43 characters make exactly one chunk of 45, 44 leave the LF for the next
    // chunk, and 45 leave both CR and LF for it.
    const std::vector<Lines> cases = {
        {},
        {""},
        {std::string(43, 'a')},
        {std::string(44, 'b')},
        {std::string(45, 'c'), ""},
        {std::string(200, 'd'), "e", "", std::string(89, 'f')},
    };
    std::vector<Lines> all = cases;
    for (int round = 0; round < 50; ++round) {
        Lines lines(random() % 40);
        for (std::string& line : lines) {
            line.resize(random() % 120);
            for (char& c : line) {
                c = char(random() % 256);
            }
        }
        all.push_back(lines);
    }
    for (const Lines& lines : all) {
        std::string joined;
        for (const std::string& line : lines) {
            joined += line + "\r\n";
        }
        EXPECT_EQ(EncodeDatabaseLines(lines), EncodeDatabaseFile(joined));
        EXPECT_EQ(EncodeDatabaseText(DatabaseText(lines)), EncodeDatabaseFile(joined));
    }
}

TEST(DatabaseFileForm, ReadingRules) {
    const std::string longLine = base64::Encode(std::string(300, 'z'));
    // A single = or a lone CR before the first group of a line ends decoding with ok still true; a
    // group begun but not completed makes it false. A padded group lets the rest of its line be
    // read but no later line: YQ==ZGVm gives a and def, and YWJj on the next line is left out.
    const struct {
        std::string_view what;
        std::string file;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"==== line passed over", "====\r\nYWJj\r\n====\r\nZGVm\r\n", "abcdef", true},
        {"lines of one or two characters passed over", "YQ\r\nYWJj\r\nY\r\n\r\nZGVm\r\n", "abcdef",
         true},
        {"a line starting with ==== is passed over whole", "====YWJj\r\nZGVm\r\n", "def", true},
        {"leading strangers passed over", "  -YWJj\r\n", "abc", true},
        {"a lone CR before the first group ends decoding", "YWJj\r\n\rZGVm\r\nYWJj\r\n", "abc",
         true},
        {"a line of strangers is skipped", "---\r\nYWJj\r\n", "abc", true},
        {"a leading = ends decoding", " =ZGVm\r\nYWJj\r\n", "", true},
        {"strangers between groups passed over", "YWJj ZGVm\rYWJj\r\n", "abcdefabc", true},
        {"= third gives one byte, the line is read on, then decoding ends", "YQ==ZGVm\r\nYWJj\r\n",
         "adef", true},
        {"= fourth gives two bytes, the line is read on", "YWI=ZGVm\r\nYWJj\r\n", "abdef", true},
        {"lone LF line ends", "YWJj\nZGVm\n", "abcdef", true},
        {"last line without CR LF", "YWJj\r\nZGVm", "abcdef", true},
        {"last line ending in a lone CR", "YWJj\r\nZGVm\r", "abcdef", true},
        {"a line longer than 198 characters is read whole", longLine + "\r\n",
         std::string(300, 'z'), true},
        {"a group cut short by its line's end", "YWJjZG\r\nZGVm\r\n", "abc", false},
        {"the file's last group cut short", "YWJjZGV", "abc", false},
        {"a stranger inside a group", "YWJjZ-Vm\r\n", "abc", false},
        {"= second in a group", "YWJjZ===\r\n", "abc", false},
    };
    for (const auto& c : cases) {
        const DecodedFile decoded = DecodeDatabaseFile(c.file);
        EXPECT_EQ(decoded.bytes, c.bytes) << c.what;
        EXPECT_EQ(decoded.ok, c.ok) << c.what;
    }
}

// Lines and columns count from 1, and blank or passed-over lines count too. The column is where
// the broken group starts, not where the trouble is met: after two spaces, YWJj takes columns 3 to
// 6 and the cut group ZG starts at 7.
TEST(DatabaseFileForm, AFailureSaysWhereDecodingStopped) {
    const struct {
        std::string file;
        std::size_t line;
        std::size_t column;
    } cases[] = {
        {"YWJj\r\n\r\n  YWJjZG\r\n", 3, 7},
        {"YWJjZ-Vm\r\n", 1, 5},
        {"YQ\r\nYWJj YWJjZ===\r\n", 2, 10},
        {"YWJjZGV", 1, 5},
    };
    for (const auto& c : cases) {
        const DecodedFile decoded = DecodeDatabaseFile(c.file);
        ASSERT_FALSE(decoded.ok) << c.file;
        EXPECT_EQ(decoded.failedLine, c.line) << c.file;
        EXPECT_EQ(decoded.failedColumn, c.column) << c.file;
    }
}

// Decoding a file given in pieces, as a large file is read, must give what decoding it whole
// gives: the same bytes, and a failure in the same place, wherever the pieces are cut.
TEST(DatabaseFileForm, DecodingInPiecesMatchesDecodingWhole) {
    std::mt19937 random(11);
    std::string large(5000, '\0');
    for (char& c : large) {
        c = char(random() % 256);
    }
    const std::string encoded = EncodeDatabaseFile(large);
    std::string faulty = encoded;
    // A full line takes 62 characters with its CR LF, so index 3001 is offset 25 of the 49th line
    // (48 * 62 = 2976), the second character of a group. A stranger there breaks the group;
    // between groups it would be passed over.
    faulty[3001] = '-';
    const std::string files[] = {
        encoded,
        faulty,
        encoded.substr(0, encoded.size() - 5),
        "YWJj\r\n\r\n  YWJjZG\r\n",
        "YQ\r\nYWJj YWJjZ===\r\n",
        "YQ==ZGVm\r\nYWJj\r\n",
        "YWJj\r\n\rZGVm\r\nYWJj\r\n",
        "YWJj\r\nZGVm\r",
        "YWJj\nZGVm",
        "",
    };
    for (const std::string& file : files) {
        const DecodedFile whole = DecodeDatabaseFile(file);
        for (const std::size_t pieceSize : {1, 2, 3, 7, 61, 62, 1000}) {
            DatabaseFileDecoder decoder;
            DecodedFile pieces;
            for (std::size_t at = 0; at < file.size() && !decoder.Finished(); at += pieceSize) {
                decoder.FeedPiece(std::string_view(file).substr(at, pieceSize));
                // Each result is appended to those before it, so it must hold only the bytes
                // decoded since the last one was taken.
                pieces.bytes += decoder.TakeResult().bytes;
            }
            // Needed even for an empty file or after an early stop. The flag and the place of a
            // failure are read only from the result taken after this call, because a group left
            // open by one piece may be completed by the next.
            decoder.FeedLastPiece();
            const DecodedFile rest = decoder.TakeResult();
            pieces.bytes += rest.bytes;
            EXPECT_EQ(pieces.bytes, whole.bytes) << pieceSize;
            EXPECT_EQ(rest.ok, whole.ok) << pieceSize;
            EXPECT_EQ(rest.failedLine, whole.failedLine) << pieceSize;
            EXPECT_EQ(rest.failedColumn, whole.failedColumn) << pieceSize;
        }
    }
}

// Lists only the vector kernels the processor can run. The list may be empty, and
// ExpectKernelsAgree then compares nothing.
std::vector<base64::Kernel> VectorKernels() {
    std::vector<base64::Kernel> kernels;
    for (const base64::Kernel kernel : {base64::Kernel::Ssse3, base64::Kernel::Avx2}) {
        if (base64::KernelSupported(kernel)) {
            kernels.push_back(kernel);
        }
    }
    return kernels;
}

// Every kernel must decode exactly as the plain one: the same bytes, and a failure at the same
// line and column.
void ExpectKernelsAgree(const std::string& file, const std::string& what) {
    const DecodedFile plain = DecodeDatabaseFile(file, base64::Kernel::Plain);
    for (const base64::Kernel kernel : VectorKernels()) {
        const DecodedFile fast = DecodeDatabaseFile(file, kernel);
        // A failed ASSERT returns from this function only, so the caller's loop goes on with its
        // next file.
        ASSERT_EQ(fast.bytes, plain.bytes) << what << " kernel " << int(kernel);
        ASSERT_EQ(fast.ok, plain.ok) << what << " kernel " << int(kernel);
        ASSERT_EQ(fast.failedLine, plain.failedLine) << what << " kernel " << int(kernel);
        ASSERT_EQ(fast.failedColumn, plain.failedColumn) << what << " kernel " << int(kernel);
    }
}

std::string RandomBytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = char(random() % 256);
    }
    return bytes;
}

// Every byte value in every place of a line of 60 characters (the lines decoded a whole line at
// a time) and of a 76-character line (decoded in blocks of 32 and 16), between good lines.
TEST(DatabaseFileKernels, EveryByteInEveryPlaceOfALine) {
    std::mt19937 random(21);
    const std::string good = EncodeDatabaseFile(RandomBytes(random, 45 * 3));
    // 57 bytes are 19 groups of three, so the line has 19 * 4 = 76 characters and no padding,
    // which would end decoding after it.
    const std::string longLine = base64::Encode(RandomBytes(random, 57));
    ASSERT_EQ(longLine.size(), 76u);
    const std::string files[] = {good + good, good + longLine + "\r\n" + good};
    for (const std::string& file : files) {
        ExpectKernelsAgree(file, "unchanged");
        EXPECT_TRUE(DecodeDatabaseFile(file, base64::Kernel::Plain).ok);
        for (std::size_t at = good.size(); at < file.size() - good.size(); ++at) {
            for (int value = 0; value < 256; ++value) {
                std::string changed = file;
                changed[at] = char(value);
                ExpectKernelsAgree(changed,
                                   "byte " + std::to_string(value) + " at " + std::to_string(at));
            }
        }
    }
}

// Lines of every length and both line ends, files cut anywhere, and strangers between groups.
TEST(DatabaseFileKernels, OtherLineFormsAndCutFiles) {
    std::mt19937 random(22);
    const std::string encoded = base64::Encode(RandomBytes(random, 600));
    for (std::size_t length = 1; length <= 130; ++length) {
        for (const std::string_view end : {"\r\n", "\n", " \r\n"}) {
            std::string file;
            for (std::size_t at = 0; at < encoded.size(); at += length) {
                file.append(encoded.substr(at, length)).append(end);
            }
            ExpectKernelsAgree(file, "line length " + std::to_string(length));
        }
    }
    // Four full lines and 7 bytes more, which make a last line of 12 characters ending in ==. The
    // cuts run from the empty file to the whole one, so they also fall inside groups, in the
    // padding and between CR and LF.
    const std::string file = EncodeDatabaseFile(RandomBytes(random, 45 * 4 + 7));
    for (std::size_t size = 0; size <= file.size(); ++size) {
        ExpectKernelsAgree(file.substr(0, size), "cut at " + std::to_string(size));
    }
    std::string spaced = EncodeDatabaseFile(RandomBytes(random, 45 * 4));
    for (std::size_t at = 5; at < spaced.size(); at += 9) {
        spaced.insert(at, 1, at % 2 == 0 ? ' ' : '\t');
        ExpectKernelsAgree(spaced, "spaced at " + std::to_string(at));
    }
}

// The vector encoder of whole lines writes what the plain one writes for every byte value in
// every place of the 45 bytes, and random bytes; it reads none of the bytes after them.
TEST(DatabaseFileKernels, EncodingALineMatchesThePlainEncoder) {
    std::mt19937 random(23);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < 45; ++at) {
        for (int value = 0; value < 256; ++value) {
            std::string bytes = RandomBytes(random, 45);
            bytes[at] = char(value);
            lines.push_back(bytes);
        }
    }
    lines.push_back(std::string(45, '\0'));
    lines.push_back(std::string(45, '\xFF'));
    for (const std::string& bytes : lines) {
        // A buffer of exactly 45 bytes, so that a read past them is caught under AddressSanitizer.
        const auto exact = std::make_unique<unsigned char[]>(45);
        std::memcpy(exact.get(), bytes.data(), 45);
        const std::string expected = base64::Encode(bytes);
        for (const base64::Kernel kernel :
             {base64::Kernel::Plain, base64::Kernel::Ssse3, base64::Kernel::Avx2}) {
            if (!base64::KernelSupported(kernel)) {
                continue;
            }
            // A question mark is not in the Base64 alphabet, so a place the kernel leaves
            // unwritten cannot match.
            std::string written(60, '?');
            base64::EncodeLineBytes(kernel, exact.get(), written.data());
            ASSERT_EQ(written, expected) << "kernel " << int(kernel);
        }
    }
}

// Decode takes one complete text or gives no value: spaces, line ends and characters after the
// padding are refused. YQ==YQ== has no value here, while the database file form reads on after
// padding. The empty text is valid and gives an empty string.
TEST(PlainBase64, StrictReadingOfOneLine) {
    EXPECT_EQ(base64::Encode("ab"), "YWI=");
    EXPECT_EQ(base64::Decode("YWI="), "ab");
    EXPECT_EQ(base64::Decode("YQ=="), "a");
    EXPECT_EQ(base64::Decode(""), "");
    for (std::string_view bad : {"YWI", "YW=I", "Y===", "YQ==YQ==", "YW I", "YWJj\r\n"}) {
        EXPECT_FALSE(base64::Decode(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace plendra
