#pragma once

#include "storage/base64.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace plendra {

// The user database file form: the Base64 encoding of the database text's bytes, cut into
// chunks of 45 input bytes, one output line of (at most) 60 characters per chunk, CR LF after
// every line, nothing before or after. Empty bytes give an empty file.
std::string EncodeDatabaseFile(std::string_view bytes);

// EncodeDatabaseFile of the lines joined with CR LF after each, encoded straight from the
// lines without the joined copy.
std::string EncodeDatabaseLines(const Lines& lines);
// The same of a database text's lines.
std::string EncodeDatabaseText(const DatabaseText& text);

// Where encoded bytes go, a buffer at a time; false once they cannot be taken.
using ByteSink = std::function<bool(std::string_view)>;

// EncodeDatabaseFile of bytes given in pieces, handed to sink a buffer at a time as it fills:
// the file form is never held whole.
class DatabaseFileEncoder {
  public:
    explicit DatabaseFileEncoder(ByteSink sink);
    // Encodes bytes after those added before.
    void Add(std::string_view bytes);
    // Encodes the last, shorter chunk and hands over what is left; false when the sink refused
    // any of it (nothing is handed to it after a refusal).
    bool Finish();

  private:
    void Flush();

    ByteSink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t filled_ = 0;
    unsigned char chunk_[45] = {};  // the bytes of a chunk not yet whole
    std::size_t held_ = 0;
    bool ok_ = true;
};

// Encodes the database text's lines, CR LF after each, into sink (as EncodeDatabaseText);
// false when the sink refused.
bool WriteEncodedText(const DatabaseText& text, const ByteSink& sink);

struct DecodedFile {
    std::string bytes;  // what was decoded up to the end or up to the failure
    bool ok = true;     // false when decoding met a group it could not read
    // Where the unreadable group starts when !ok: line of the file and column in it, both
    // counted from 1 as an editor shows them.
    std::size_t failedLine = 0;
    std::size_t failedColumn = 0;
};

// Reads the user database file form line by line:
// - a line runs up to its LF; a CR in front of the LF is not part of it. Lines longer than
//   the 198 characters our own files could hold (60) are read in full, not cut; the last line
//   may end without CR LF (a CR at the very end of the file is dropped as a line end);
// - lines of two characters or fewer and lines starting with "====" are skipped;
// - leading characters outside the alphabet are passed over; a CR, LF or "=" among them ends
//   decoding; a line with no alphabet character is skipped;
// - then groups of four characters (an alphabet character and the next three) give 3 bytes,
//   a "=" third gives 1 byte, a "=" fourth 2 bytes, after which the rest of that line is read
//   and decoding ends; characters outside the alphabet between groups are passed over;
// - the last group of the file gives all its bytes.
// A group cut short by its line's end, a "=" in a group's first two places or a character
// outside the alphabet inside a group is a failure: decoding stops there with ok = false and
// the bytes decoded before that group.
DecodedFile DecodeDatabaseFile(std::string_view fileBytes,
                               base64::Kernel kernel = base64::BestKernel());

// DecodeDatabaseFile over a file read in pieces, so that neither the file nor its decoded bytes
// need be held whole: the same bytes, the same failure and the same place of it.
class DatabaseFileDecoder {
  public:
    // kernel: the instructions to decode with (every kernel gives the same result).
    explicit DatabaseFileDecoder(base64::Kernel kernel = base64::BestKernel()) : kernel_(kernel) {}

    // Decodes the whole lines at the start of bytes (all of them when last, the file's end)
    // into the result and returns how many bytes it took; the caller passes the rest again,
    // followed by the next bytes. After decoding has ended, takes everything and does nothing.
    std::size_t Feed(std::string_view bytes, bool last);
    // Feed for a file read in pieces: keeps the start of a line a piece cut off itself and
    // decodes it with the next piece; FeedLastPiece decodes what is kept as the file's end.
    void FeedPiece(std::string_view piece);
    void FeedLastPiece();
    // Whether decoding has ended before the end of the file (a padded group or a failure).
    bool Finished() const { return finished_; }
    // The bytes decoded since the last call (all of them, with ok and where it failed).
    DecodedFile TakeResult();
    // Makes room at once for what a file of fileBytes can give, so that decoding it whole
    // never moves the bytes decoded so far.
    void Reserve(std::size_t fileBytes);
    // Asks the system, within the room reserved, for the pages the next pieceBytes of the file
    // decode into, just before they are decoded: each page is cleared by the system while the
    // decoder is about to write it and stays in the caches for that, where asking for the whole
    // room at once would clear tens of megabytes that have left the caches again by the time
    // the decoder reaches them, and one page fault at a time costs more than the clearing.
    void ProvideRoom(std::size_t pieceBytes);
    // The bytes decoded since the last TakeResult or DropDecoded, as they stand.
    std::string_view Decoded() const { return out_.bytes; }
    // Forgets the bytes decoded so far (once they are written out), keeping their room for the
    // next ones.
    void DropDecoded() { out_.bytes.clear(); }

  private:
    base64::Kernel kernel_;
    DecodedFile out_;
    std::string carried_;
    std::size_t lineNumber_ = 0;
    bool finished_ = false;
};

// DecodeDatabaseFile of a file read a piece at a time, the decoded bytes sized once from
// the file's size: the file is never held whole beside them. The errors of ReadFileBytes.
Result<DecodedFile> ReadDatabaseFile(const std::filesystem::path& file);

// A file decoded and split into the lines of a database text.
struct DecodedText {
    DatabaseText text;  // DatabaseText::FromBytes of DecodedFile::bytes
    bool ok = true;     // as in DecodedFile
    std::size_t failedLine = 0;
    std::size_t failedColumn = 0;
};

// DecodeDatabaseFile and DatabaseText::FromBytes in one pass: every piece is split into lines
// as soon as it is decoded, while it is still in the processor's caches.
DecodedText DecodeDatabaseText(std::string_view fileBytes,
                               base64::Kernel kernel = base64::BestKernel());
// ReadDatabaseFile and DatabaseText::FromBytes in one pass, as DecodeDatabaseText.
Result<DecodedText> ReadDatabaseText(const std::filesystem::path& file);

}  // namespace plendra
