/*
 * Reads vCard text into cards of properties and writes single content lines back out. On the way
 * in, ForEachVCard has the file's physical lines joined into logical ones, parses each into a
 * property and gathers the properties between BEGIN and END for the visitor. Values leave that
 * path decoded and in UTF-8 where the charset is known, but still escaped, because only the caller
 * knows which separator a structured value uses. On the way out, text is escaped first and folded
 * last, so that the line length counts the backslashes too.
 */
#include "exchange/vcard_lines.h"

#include "exchange/koi8r_text.h"
#include "storage/cp1251_text.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

namespace plendra {
namespace {

// Counts octets, not characters, and leaves out the CR LF that ends the line.
constexpr std::size_t kLineOctets = 75;

// The unsigned char parameter matters: std::toupper is undefined for negative values, which bytes
// from 0x80 up would be where char is signed.
std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return upper;
}

// UTF-8 bytes after the first of a character have the top bits 10. "Я" is D0 AF: D0 masks to C0
// and starts the character, AF masks to 80 and continues it.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The name and parameters of a logical line as it grows: each byte is read once, up to the
// colon that starts the value (the first one outside quotes), so that a long value joined from
// many lines costs no more than its bytes.
class LineHead {
  public:
    // Whether line, the line given before with bytes added at its end, has a value that says it
    // is quoted-printable.
    bool QuotedPrintable(std::string_view line) {
        // Scanning resumes where the last call stopped and ends for good at the colon. The caller
        // may therefore drop the final "=" of the line after a true answer: nothing behind the
        // colon is looked at again.
        for (; !colon_ && scanned_ < line.size(); ++scanned_) {
            if (line[scanned_] == '"') {
                quoted_ = !quoted_;
            } else if (line[scanned_] == ':' && !quoted_) {
                colon_ = scanned_;
                quotedPrintable_ =
                    Upper(line.substr(0, scanned_)).find("QUOTED-PRINTABLE") != std::string::npos;
            }
        }
        return colon_ && quotedPrintable_;
    }

  private:
    std::size_t scanned_ = 0;
    bool quoted_ = false;
    std::optional<std::size_t> colon_;
    bool quotedPrintable_ = false;
};

// Calls visit with each logical line of a file, its physical lines with their folds undone, in
// order.
void ForEachUnfoldedLine(std::string_view file, const std::function<void(std::string&)>& visit) {
    std::string current;
    LineHead head;
    bool started = false;
    std::size_t i = 0;
    // The "<=" lets an empty file through once, as a single empty line, which the parser then
    // passes over.
    while (i <= file.size()) {
        std::size_t end = file.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            end = file.size();
        }
        std::string_view physical = file.substr(i, end - i);
        if (started && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
            // Only the one blank that marks the fold is dropped; further blanks belong to the
            // value.
            current.append(physical.substr(1));
        } else if (started && !current.empty() && current.back() == '=' &&
                   head.QuotedPrintable(current)) {
            // A quoted-printable soft line break: the value goes on in the next line.
            current.pop_back();
            current.append(physical);
        } else {
            if (started) {
                visit(current);
            }
            current.assign(physical);
            // The scan state belongs to one logical line, so it has to start afresh together with
            // current.
            head = LineHead();
            started = true;
        }
        if (end == file.size()) {
            break;
        }
        // CR LF counts as one break. Taken as two, it would put an empty line between all lines
        // and part a fold from the line it continues.
        i = end + ((file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n') ? 2 : 1);
        // A break at the very end of the file starts no further line.
        if (i == file.size()) {
            break;
        }
    }
    if (started) {
        visit(current);
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// "=CF" becomes the byte 12 * 16 + 15 = 207. An "=" without two hex digits after it is kept as it
// stands, so damaged input loses nothing.
std::string QuotedPrintableDecoded(std::string_view value) {
    std::string decoded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size() + 0 && HexValue(value[i + 1]) >= 0 &&
            HexValue(value[i + 2]) >= 0) {
            decoded += char(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
            i += 2;
        } else {
            decoded += value[i];
        }
    }
    return decoded;
}

// Returns at least one part, an empty one for empty text, so callers may take the first without a
// check. Neighbouring separators give empty parts.
std::vector<std::string> SplitPlain(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) {
            return parts;
        }
        from = at + 1;
    }
}

}  // namespace

// In ADR;X="a:b":c the colon at 8 lies inside quotes, so the answer is 11.
std::size_t ValueColon(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ':' && !quoted) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::optional<VCardProperty> ParseVCardLine(std::string_view line) {
    const std::size_t colon = ValueColon(line);
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::vector<std::string> head = SplitPlain(line.substr(0, colon), ';');
    VCardProperty property;
    property.name = Upper(head[0]);
    // The group prefix goes up to the last dot: "ITEM1.TEL" becomes "TEL".
    if (const std::size_t dot = property.name.rfind('.'); dot != std::string::npos) {
        property.name.erase(0, dot + 1);
    }
    bool quotedPrintable = false;
    std::string charset;
    for (std::size_t i = 1; i < head.size(); ++i) {
        const std::string parameter = Upper(head[i]);
        const std::size_t equals = parameter.find('=');
        // A parameter without "=" is taken as a type, the short form of older cards: "TEL;CELL" is
        // read like "TEL;TYPE=CELL".
        const std::string name = equals == std::string::npos ? "TYPE" : parameter.substr(0, equals);
        std::string values = equals == std::string::npos ? parameter : parameter.substr(equals + 1);
        values.erase(std::remove(values.begin(), values.end(), '"'), values.end());
        if (name == "TYPE") {
            for (std::string& type : SplitPlain(values, ',')) {
                property.types.push_back(std::move(type));
            }
        } else if (name == "ENCODING" && values == "QUOTED-PRINTABLE") {
            quotedPrintable = true;
        } else if (name == "CHARSET") {
            charset = values;
        }
        if (equals == std::string::npos && parameter == "QUOTED-PRINTABLE") {
            quotedPrintable = true;
        }
    }
    const std::string_view value = line.substr(colon + 1);
    // Quoted-printable is undone before the charset conversion below, since the "=XX" codes stand
    // for bytes in the card's charset. With windows-1251, "=CF" is first the byte 0xCF and only
    // then the UTF-8 of "П".
    property.value = quotedPrintable ? QuotedPrintableDecoded(value) : std::string(value);
    if (charset == "WINDOWS-1251" || charset == "CP1251") {
        property.value = Cp1251ToUtf8(property.value);
    } else if (charset == "KOI8-R") {
        property.value = Koi8rToUtf8(property.value);
    } else if (!charset.empty() && charset != "UTF-8" && charset != "US-ASCII") {
        property.unknownCharset = charset;
    }
    return property;
}

std::string EscapeVCardText(std::string_view utf8) {
    std::string escaped;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' || c == ',' || c == ';') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r' || c == '\n') {
            // CR LF is one line break and gives one "\n"; a lone CR or LF gives one as well.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                ++i;
            }
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string FoldedVCardLine(std::string_view nameAndParameters, std::string_view value) {
    const std::string line = std::string(nameAndParameters) + ":" + std::string(value);
    std::string folded;
    std::size_t from = 0;
    // The first line holds 75 octets, each continuation a space and 74.
    std::size_t room = kLineOctets;
    // A line of 200 ASCII octets is cut into 75, 74 and 51. While the loop runs, from + room is
    // below the line's size, so line[cut] is always a valid index.
    while (line.size() - from > room) {
        std::size_t cut = from + room;
        // Steps back to the first byte of the character that would be split. If a two-byte
        // character sits at indexes 74 and 75, the cut moves from 75 to 74.
        while (cut > from && IsContinuationByte(line[cut])) {
            --cut;
        }
        // Bytes of no UTF-8 character (a server's text need not be UTF-8) are cut anywhere.
        if (cut == from) {
            cut = from + room;
        }
        folded.append(line, from, cut - from);
        folded += "\r\n ";
        from = cut;
        room = kLineOctets - 1;
    }
    folded.append(line, from, std::string::npos);
    folded += "\r\n";
    return folded;
}

bool ForEachVCard(std::string_view file, const std::function<bool(const VCard&)>& visit) {
    // A byte-order mark in front of the first line is no part of it.
    if (file.substr(0, 3) == "\xEF\xBB\xBF") {
        file.remove_prefix(3);
    }
    VCard card;
    bool inCard = false;
    bool stopped = false;
    ForEachUnfoldedLine(file, [&](std::string& line) {
        // The line walk cannot be broken off from inside, so after a stop the remaining lines are
        // skipped unparsed.
        if (stopped) {
            return;
        }
        std::optional<VCardProperty> property = ParseVCardLine(line);
        if (!property) {
            return;
        }
        const bool begin = property->name == "BEGIN" && Upper(property->value) == "VCARD";
        const bool end = property->name == "END" && Upper(property->value) == "VCARD";
        if ((begin && inCard) || end) {
            // A card ends at its END line, or where the next one begins.
            if (inCard) {
                // The card is cleared right after the visit, so a visitor must copy whatever it
                // wants to keep.
                stopped = !visit(card);
            }
            card.clear();
            inCard = false;
        }
        if (begin) {
            // A BEGIN that also closed the previous card opens a new one only if the visitor did
            // not stop there.
            inCard = !stopped;
        } else if (inCard && !end) {
            card.push_back(std::move(*property));
        }
    });
    // The last card may lack its END line and is still handed over.
    if (inCard && !stopped) {
        stopped = !visit(card);
    }
    return !stopped;
}

// The backslash is tested before the separator, so an escaped separator never splits: "a\;b;c" at
// ";" gives "a;b" and "c". A lone backslash at the end stays as it is, and an empty value gives
// one empty part.
std::vector<std::string> SplitVCardValue(std::string_view value, char separator) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            parts.back() += (next == 'n' || next == 'N') ? '\n' : next;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string UnescapeVCardText(std::string_view value) {
    return SplitVCardValue(value, '\0').front();
}

}  // namespace plendra
