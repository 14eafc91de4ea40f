#include "storage/database_file.h"

#include "storage/base64.h"
#include "storage/database_text_splitter.h"
#include "storage/line_file.h"
#include "storage/memory_pages.h"

#include <algorithm>
#include <cstring>

namespace plendra {
namespace {

constexpr std::size_t kChunkBytes = 45;
constexpr std::size_t kSkippedLineLength = 2;

// Characters of a file line for a whole chunk, CR LF included.
constexpr std::size_t kFileLineLength = 62;

std::size_t EncodedFileSize(std::size_t bytes) {
    const std::size_t left = bytes % kChunkBytes;
    return bytes / kChunkBytes * kFileLineLength + (left == 0 ? 0 : (left + 2) / 3 * 4 + 2);
}

// Writes the 60 characters of a whole chunk of 45 bytes and CR LF; returns the end.
char* EncodeWholeChunk(const unsigned char* from, char* to) {
    static const base64::Kernel kernel = base64::BestKernel();
    base64::EncodeLineBytes(kernel, from, to);
    to[60] = '\r';
    to[61] = '\n';
    return to + kFileLineLength;
}

// Writes the last, shorter chunk (1 to 44 bytes) with its padding and CR LF; returns the end.
char* EncodeLastChunk(const unsigned char* from, std::size_t count, char* to) {
    std::string line;
    base64::AppendEncoded(line, std::string_view(reinterpret_cast<const char*>(from), count));
    line += "\r\n";
    std::memcpy(to, line.data(), line.size());
    return to + line.size();
}

// Where decoded bytes go: a cursor into bytes sized beforehand for the most a file can give.
struct Output {
    char* to;
};

// Decodes the groups of one line from index first; returns false when decoding ends with this
// line (a padded group was met, or a failure, which also clears ok).
bool DecodeGroups(base64::Kernel kernel, std::string_view line, std::size_t first, Output& output,
                  DecodedFile& out) {
    const auto& reverse = base64::ReverseTable();
    const auto value = [&reverse](char c) { return reverse[std::uint8_t(c)]; };
    const char* const text = line.data();
    const std::size_t size = line.size();
    char* to = output.to;
    bool padded = false;
    bool failed = false;
    std::size_t i = first;
    while (i < size) {
        // Runs of alphabet characters a block at a time, then what is left of them group by
        // group: values below 64 each, so one test over all four tells them from "=" and
        // strangers.
        const std::size_t blocks = base64::DecodeAlphabetBlocks(kernel, text + i, size - i, to);
        i += blocks;
        to += blocks / 4 * 3;
        while (size - i >= 4) {
            const std::uint32_t a = value(text[i]);
            const std::uint32_t b = value(text[i + 1]);
            const std::uint32_t c = value(text[i + 2]);
            const std::uint32_t d = value(text[i + 3]);
            if (((a | b | c | d) & 0xC0) != 0) {
                break;
            }
            const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
            to[0] = char(group >> 16);
            to[1] = char(group >> 8);
            to[2] = char(group);
            to += 3;
            i += 4;
        }
        if (i >= size) {
            break;
        }
        if (value(text[i]) == base64::kNotInAlphabet) {
            ++i;
            continue;
        }
        if (size - i < 4) {
            failed = true;
            break;
        }
        const std::uint8_t a = value(text[i]);
        const std::uint8_t b = value(text[i + 1]);
        const std::uint8_t c = value(text[i + 2]);
        const std::uint8_t d = value(text[i + 3]);
        // A "=" third gives 1 byte, a "=" fourth 2 bytes; any other stranger is a fault.
        const std::size_t bytes = text[i + 2] == '=' ? 1 : text[i + 3] == '=' ? 2 : 3;
        const bool readable = b != base64::kNotInAlphabet &&
                              (bytes < 2 || c != base64::kNotInAlphabet) &&
                              (bytes < 3 || d != base64::kNotInAlphabet);
        if (!readable) {
            failed = true;
            break;
        }
        i += 4;
        *to++ = char((a << 2) | (b >> 4));
        if (bytes >= 2) {
            *to++ = char(((b & 0x0F) << 4) | (c >> 2));
        }
        if (bytes == 3) {
            *to++ = char(((c & 0x03) << 6) | d);
        } else {
            padded = true;
        }
    }
    output.to = to;
    if (failed) {
        out.ok = false;
        out.failedColumn = i + 1;
        return false;
    }
    return !padded;
}

// Decodes one line; returns false when decoding ends with it.
bool DecodeLine(base64::Kernel kernel, std::string_view line, Output& output, DecodedFile& out) {
    if (line.size() <= kSkippedLineLength || line.substr(0, 4) == "====") {
        return true;
    }
    const auto& reverse = base64::ReverseTable();
    std::size_t first = 0;
    while (first < line.size() && reverse[std::uint8_t(line[first])] == base64::kNotInAlphabet) {
        const char c = line[first];
        if (c == '\r' || c == '\n' || c == '=') {
            return false;
        }
        ++first;
    }
    if (first == line.size()) {
        return true;
    }
    return DecodeGroups(kernel, line, first, output, out);
}

}  // namespace

std::string EncodeDatabaseFile(std::string_view bytes) {
    std::string file(EncodedFileSize(bytes.size()), '\0');
    char* to = file.data();
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    for (; left >= kChunkBytes; left -= kChunkBytes, from += kChunkBytes) {
        to = EncodeWholeChunk(from, to);
    }
    if (left > 0) {
        to = EncodeLastChunk(from, left, to);
    }
    return file;
}

namespace {

// Room for 4,096 file lines of a whole chunk: a quarter of a megabyte per write.
constexpr std::size_t kEncoderBuffer = 4096 * kFileLineLength;

// A sink that appends to a string sized beforehand.
ByteSink AppendTo(std::string& out) {
    return [&out](std::string_view piece) {
        out.append(piece);
        return true;
    };
}

}  // namespace

DatabaseFileEncoder::DatabaseFileEncoder(ByteSink sink)
    : sink_(std::move(sink)), buffer_(std::make_unique_for_overwrite<char[]>(kEncoderBuffer)) {}

void DatabaseFileEncoder::Flush() {
    if (ok_ && filled_ > 0) {
        ok_ = sink_(std::string_view(buffer_.get(), filled_));
    }
    filled_ = 0;
}

void DatabaseFileEncoder::Add(std::string_view bytes) {
    if (!ok_) {
        return;
    }
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t count = bytes.size();
    // The bytes of a chunk that runs over the end of a piece are gathered; whole chunks inside a
    // piece are encoded where they lie.
    if (held_ > 0) {
        const std::size_t taken = std::min(count, kChunkBytes - held_);
        std::memcpy(chunk_ + held_, from, taken);
        held_ += taken;
        from += taken;
        count -= taken;
        if (held_ < kChunkBytes) {
            return;
        }
        if (kEncoderBuffer - filled_ < kFileLineLength) {
            Flush();
        }
        filled_ = std::size_t(EncodeWholeChunk(chunk_, buffer_.get() + filled_) - buffer_.get());
        held_ = 0;
    }
    for (; count >= kChunkBytes; count -= kChunkBytes, from += kChunkBytes) {
        if (kEncoderBuffer - filled_ < kFileLineLength) {
            Flush();
        }
        filled_ = std::size_t(EncodeWholeChunk(from, buffer_.get() + filled_) - buffer_.get());
    }
    std::memcpy(chunk_, from, count);
    held_ = count;
}

bool DatabaseFileEncoder::Finish() {
    if (held_ > 0 && ok_) {
        if (kEncoderBuffer - filled_ < kFileLineLength) {
            Flush();
        }
        filled_ =
            std::size_t(EncodeLastChunk(chunk_, held_, buffer_.get() + filled_) - buffer_.get());
        held_ = 0;
    }
    Flush();
    return ok_;
}

std::string EncodeDatabaseLines(const Lines& lines) {
    std::size_t total = 0;
    for (const std::string& line : lines) {
        total += line.size() + 2;
    }
    std::string file;
    file.reserve(EncodedFileSize(total));
    DatabaseFileEncoder encoder(AppendTo(file));
    for (const std::string& line : lines) {
        encoder.Add(line);
        encoder.Add("\r\n");
    }
    encoder.Finish();
    return file;
}

bool WriteEncodedText(const DatabaseText& text, const ByteSink& sink) {
    DatabaseFileEncoder encoder(sink);
    text.ForEachPiece([&encoder](std::string_view piece) { encoder.Add(piece); });
    return encoder.Finish();
}

std::string EncodeDatabaseText(const DatabaseText& text) {
    std::string file;
    file.reserve(EncodedFileSize(text.TextBytes()));
    WriteEncodedText(text, AppendTo(file));
    return file;
}

std::size_t DatabaseFileDecoder::Feed(std::string_view bytes, bool last) {
    if (finished_) {
        return bytes.size();
    }
    // Every 4 characters give at most 3 bytes, and the last group of a file is whole; the
    // vector decoders may write a little past what they decode.
    const std::size_t written = out_.bytes.size();
    out_.bytes.resize(written + bytes.size() / 4 * 3 + 3 + base64::kDecodeSlack);
    Output output{out_.bytes.data() + written};
    const char* const data = bytes.data();
    std::size_t start = 0;
    while (start < bytes.size()) {
        // The lines the program writes (60 characters and CR LF), many at a time; any other
        // line, and one of them with a stranger in it, is read on its own below.
        const std::size_t whole =
            base64::DecodeWholeLines(kernel_, data + start, bytes.size() - start, output.to);
        if (whole > 0) {
            lineNumber_ += whole;
            start += whole * kFileLineLength;
            output.to += whole * kChunkBytes;
            continue;
        }
        const auto* lf =
            static_cast<const char*>(std::memchr(data + start, '\n', bytes.size() - start));
        if (lf == nullptr && !last) {
            break;  // the rest of this line comes with the next bytes
        }
        ++lineNumber_;
        const std::size_t lineEnd = lf != nullptr ? std::size_t(lf - data) : bytes.size();
        std::size_t contentEnd = lineEnd;
        if (contentEnd > start && data[contentEnd - 1] == '\r') {
            --contentEnd;
        }
        if (!DecodeLine(kernel_, bytes.substr(start, contentEnd - start), output, out_)) {
            if (!out_.ok) {
                out_.failedLine = lineNumber_;
            }
            finished_ = true;
            start = bytes.size();
            break;
        }
        start = lineEnd + 1;
    }
    out_.bytes.resize(std::size_t(output.to - out_.bytes.data()));
    return std::min(start, bytes.size());
}

DecodedFile DatabaseFileDecoder::TakeResult() {
    DecodedFile next;
    next.ok = out_.ok;
    next.failedLine = out_.failedLine;
    next.failedColumn = out_.failedColumn;
    return std::exchange(out_, std::move(next));
}

void DatabaseFileDecoder::FeedPiece(std::string_view piece) {
    if (!carried_.empty()) {
        // Only the end of the line cut off joins what is kept; the rest of the piece is decoded
        // where it lies.
        const auto* lf = static_cast<const char*>(std::memchr(piece.data(), '\n', piece.size()));
        if (lf == nullptr) {
            carried_.append(piece);
            return;
        }
        const std::size_t lineEnd = std::size_t(lf - piece.data()) + 1;
        carried_.append(piece.substr(0, lineEnd));
        Feed(carried_, false);
        carried_.clear();
        piece.remove_prefix(lineEnd);
    }
    carried_.assign(piece.substr(Feed(piece, false)));
}

void DatabaseFileDecoder::FeedLastPiece() {
    Feed(carried_, true);
    carried_.clear();
}

void DatabaseFileDecoder::Reserve(std::size_t fileBytes) {
    out_.bytes.reserve(out_.bytes.size() + fileBytes / 4 * 3 + 3 + base64::kDecodeSlack);
}

void DatabaseFileDecoder::ProvideRoom(std::size_t pieceBytes) {
    char* const decoded = out_.bytes.data() + out_.bytes.size();
    const std::size_t room = out_.bytes.capacity() - out_.bytes.size();
    ProvidePagesForWriting(decoded,
                           decoded + std::min(room, pieceBytes / 4 * 3 + 3 + base64::kDecodeSlack));
}

namespace {

// Pieces of a file read and decoded at a time: the piece, its decoded bytes and the lines found
// in them stay in the processor's caches together.
constexpr std::size_t kReadPieceBytes = std::size_t(1) << 18;

// Reads file in pieces into decoder (and each piece's decoded bytes into splitter, when given).
Result<void> ReadInto(const std::filesystem::path& file, DatabaseFileDecoder& decoder,
                      DatabaseText::Splitter* splitter) {
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (!failed) {
        decoder.Reserve(std::size_t(size));
        if (splitter != nullptr) {
            splitter->Reserve(std::size_t(size) / 4 * 3);
        }
    }
    const auto decodePiece = [&](std::string_view piece) {
        decoder.ProvideRoom(piece.size());
        decoder.FeedPiece(piece);
        if (splitter != nullptr) {
            splitter->Add(decoder.Decoded());
        }
        return !decoder.Finished();
    };
    if (const Result<void> read = ReadFileInPieces(file, kReadPieceBytes, decodePiece); !read) {
        return read.Error();
    }
    decoder.FeedLastPiece();
    return {};
}

DecodedText SplitResult(DatabaseFileDecoder& decoder, DatabaseText::Splitter& splitter) {
    DecodedFile decoded = decoder.TakeResult();
    DecodedText result;
    result.text = splitter.Finish(std::move(decoded.bytes));
    result.ok = decoded.ok;
    result.failedLine = decoded.failedLine;
    result.failedColumn = decoded.failedColumn;
    return result;
}

}  // namespace

Result<DecodedFile> ReadDatabaseFile(const std::filesystem::path& file) {
    DatabaseFileDecoder decoder;
    if (const Result<void> read = ReadInto(file, decoder, nullptr); !read) {
        return read.Error();
    }
    return decoder.TakeResult();
}

Result<DecodedText> ReadDatabaseText(const std::filesystem::path& file) {
    DatabaseFileDecoder decoder;
    DatabaseText::Splitter splitter;
    if (const Result<void> read = ReadInto(file, decoder, &splitter); !read) {
        return read.Error();
    }
    return SplitResult(decoder, splitter);
}

DecodedText DecodeDatabaseText(std::string_view fileBytes, base64::Kernel kernel) {
    DatabaseFileDecoder decoder(kernel);
    DatabaseText::Splitter splitter;
    decoder.Reserve(fileBytes.size());
    splitter.Reserve(fileBytes.size() / 4 * 3);
    // Whole lines of the file a piece at a time, each piece's bytes split as they are decoded.
    std::size_t at = 0;
    std::size_t piece = kReadPieceBytes;
    while (at < fileBytes.size() && !decoder.Finished()) {
        const bool last = fileBytes.size() - at <= piece;
        decoder.ProvideRoom(std::min(piece, fileBytes.size() - at));
        const std::size_t taken = decoder.Feed(fileBytes.substr(at, piece), last);
        // A line longer than the piece: take more of the file at once.
        piece = taken == 0 ? piece * 2 : kReadPieceBytes;
        at += taken;
        splitter.Add(decoder.Decoded());
        if (last) {
            break;
        }
    }
    return SplitResult(decoder, splitter);
}

DecodedFile DecodeDatabaseFile(std::string_view fileBytes, base64::Kernel kernel) {
    DatabaseFileDecoder decoder(kernel);
    decoder.Feed(fileBytes, true);
    return decoder.TakeResult();
}

}  // namespace plendra
