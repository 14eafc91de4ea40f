/*
 * Stateless helpers for moving field text and numbers between files and database lines;
 * SpelledNumber relies on DigitsValue to decide whether a stored spelling still fits.
 */
#include "exchange/exchange_text.h"

#include "storage/field_text.h"
#include "storage/integer_text.h"

namespace plendra {

Result<std::string> StorableField(std::string_view utf8, std::string_view field) {
    std::string oneLine;
    oneLine.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' || utf8[i] == '\n') {
            // CR LF is consumed as a pair, so "a\r\nb" gives "a b" and not two spaces; LF CR still
            // gives two.
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                ++i;
            }
            oneLine += ' ';
        } else {
            oneLine += utf8[i];
        }
    }
    return FieldLineFromUtf8(oneLine, field);
}

std::optional<long long> DigitsValue(std::string_view text) {
    // Nine digits cap the value at 999999999, so the accumulation below cannot overflow.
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
        // With raw "05", value 5 returns "05" and value 6 returns "6".
        if (raw && DigitsValue(*raw) == *value) {
            return std::string(*raw);
        }
        return std::to_string(*value);
    }
    if (raw && (raw->empty() || DigitsValue(*raw))) {
        return std::string(*raw);
    }
    return {};
}

Lines SplitAt(std::string_view text, char separator) {
    Lines parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        // The rest is always a part, even when empty: "a,,b" gives three parts and an empty text
        // gives one.
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(from));
            return parts;
        }
        parts.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
}

}  // namespace plendra
