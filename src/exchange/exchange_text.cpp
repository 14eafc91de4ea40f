/*
 * Helpers that carry field values between exchange files and the line-based database text.
 * StorableField guards the way in: it flattens line breaks, converts to Windows-1251 character by
 * character, and refuses text that would lose characters or be mistaken for a block tag. The
 * others read and spell short numbers and split text, and no state is shared between calls.
 */
#include "exchange/exchange_text.h"

#include "storage/blocks.h"
#include "storage/cp1251_text.h"

#include <array>

namespace plendra {
namespace {

// The length of the UTF-8 sequence that starts with lead; 1 for a byte that starts none, so
// that a broken sequence is passed on byte by byte.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        // Bytes 0xF5 to 0xFF also get here and start no valid sequence.
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC2) {
        return 2;
    }
    return 1;
}

// Only a whole line equal to a tag counts; a tag within longer text is no match.
std::optional<std::string_view> TagEqualTo(std::string_view line) {
    for (const RecordKind kind : kRecordKinds) {
        const BlockTags tags = TagsOf(kind);
        if (line == tags.open || line == tags.close) {
            return line == tags.open ? tags.open : tags.close;
        }
    }
    for (const ListKind kind : kListKinds) {
        const BlockTags tags = TagsOf(kind);
        if (line == tags.open || line == tags.close) {
            return line == tags.open ? tags.open : tags.close;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<std::string> StorableField(std::string_view utf8) {
    std::string oneLine;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' || utf8[i] == '\n') {
            // CR LF is one break and gives one space, not two.
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                ++i;
            }
            oneLine += ' ';
        } else {
            oneLine += utf8[i];
        }
    }
    std::string stored;
    std::string lost;
    for (std::size_t i = 0; i < oneLine.size();) {
        // The minimum keeps a sequence cut off at the end of the text from reaching past it.
        const std::size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(oneLine[i])), oneLine.size() - i);
        const std::string_view character(oneLine.data() + i, length);
        const std::string converted = Cp1251FromUtf8(character);
        // The conversion writes "?" for what Windows-1251 has no byte for.
        if (converted == "?" && character != "?") {
            // Each lost character is named once in the message, however often it occurs.
            if (lost.find(character) == std::string::npos) {
                lost += character;
            }
        } else {
            stored += converted;
        }
        i += length;
    }
    if (!lost.empty()) {
        return Refusal("Текст содержит символы, которые нельзя сохранить: " + lost + ".");
    }
    // The check comes after conversion because the stored form is what would stand as a line of
    // its own.
    if (const std::optional<std::string_view> tag = TagEqualTo(stored)) {
        return Refusal("Поле не может совпадать со служебной строкой " + std::string(*tag) + ".");
    }
    return stored;
}

std::optional<long long> DigitsValue(std::string_view text) {
    // Nine digits at most, so the value never exceeds 999999999 and fits an int too.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string SpelledNumber(std::optional<long long> value, std::optional<std::string_view> raw) {
    if (value) {
        // Keeps the original spelling while the number is unchanged: value 7 with raw "007" gives
        // "007", value 8 gives "8".
        if (raw && DigitsValue(*raw) == *value) {
            return std::string(*raw);
        }
        return std::to_string(*value);
    }
    // Without a value, raw survives only if it is empty or a number DigitsValue accepts.
    if (raw && (raw->empty() || DigitsValue(*raw))) {
        return std::string(*raw);
    }
    return {};
}

// Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part.
Lines SplitAt(std::string_view text, char separator) {
    Lines parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(from));
            return parts;
        }
        parts.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
}

}  // namespace plendra
