#include "storage/database_file.h"

#include "storage/base64.h"

#include <cstring>

namespace plendra {
namespace {

constexpr std::size_t kChunkBytes = 45;
constexpr std::size_t kSkippedLineLength = 2;

// Decodes the groups of one line from index first; returns false when decoding ends with this
// line (a padded group was met, or a failure, which also clears ok).
bool DecodeGroups(std::string_view line, std::size_t first, DecodedFile& out) {
    const auto& reverse = base64::ReverseTable();
    const auto value = [&reverse](char c) { return reverse[std::uint8_t(c)]; };
    bool padded = false;
    std::size_t i = first;
    while (i < line.size()) {
        if (value(line[i]) == base64::kNotInAlphabet) {
            ++i;
            continue;
        }
        if (line.size() - i < 4) {
            out.ok = false;
            out.failedColumn = i + 1;
            return false;
        }
        const std::uint8_t a = value(line[i]);
        const std::uint8_t b = value(line[i + 1]);
        const std::uint8_t c = value(line[i + 2]);
        const std::uint8_t d = value(line[i + 3]);
        // A "=" third gives 1 byte, a "=" fourth 2 bytes; any other stranger is a fault.
        const std::size_t bytes = line[i + 2] == '=' ? 1 : line[i + 3] == '=' ? 2 : 3;
        const bool readable = b != base64::kNotInAlphabet &&
                              (bytes < 2 || c != base64::kNotInAlphabet) &&
                              (bytes < 3 || d != base64::kNotInAlphabet);
        if (!readable) {
            out.ok = false;
            out.failedColumn = i + 1;
            return false;
        }
        i += 4;
        out.bytes.push_back(char((a << 2) | (b >> 4)));
        if (bytes >= 2) {
            out.bytes.push_back(char(((b & 0x0F) << 4) | (c >> 2)));
        }
        if (bytes == 3) {
            out.bytes.push_back(char(((c & 0x03) << 6) | d));
        } else {
            padded = true;
        }
    }
    return !padded;
}

// Decodes one line; returns false when decoding ends with it.
bool DecodeLine(std::string_view line, DecodedFile& out) {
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
    return DecodeGroups(line, first, out);
}

}  // namespace

std::string EncodeDatabaseFile(std::string_view bytes) {
    std::string file;
    const std::size_t chunks = (bytes.size() + kChunkBytes - 1) / kChunkBytes;
    file.reserve(chunks * 62);
    while (!bytes.empty()) {
        const std::string_view chunk = bytes.substr(0, kChunkBytes);
        base64::AppendEncoded(file, chunk);
        file += "\r\n";
        bytes.remove_prefix(chunk.size());
    }
    return file;
}

DecodedFile DecodeDatabaseFile(std::string_view fileBytes) {
    DecodedFile out;
    out.bytes.reserve(fileBytes.size() / 4 * 3);
    const char* const data = fileBytes.data();
    std::size_t start = 0;
    std::size_t lineNumber = 0;
    while (start < fileBytes.size()) {
        ++lineNumber;
        const auto* lf =
            static_cast<const char*>(std::memchr(data + start, '\n', fileBytes.size() - start));
        const std::size_t lineEnd = lf != nullptr ? std::size_t(lf - data) : fileBytes.size();
        std::size_t contentEnd = lineEnd;
        if (contentEnd > start && data[contentEnd - 1] == '\r') {
            --contentEnd;
        }
        if (!DecodeLine(fileBytes.substr(start, contentEnd - start), out)) {
            if (!out.ok) {
                out.failedLine = lineNumber;
            }
            break;
        }
        start = lineEnd + 1;
    }
    return out;
}

}  // namespace plendra
