#pragma once

#include "storage/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The plain text-to-integer conversion of stored numbers: leading blanks, an optional sign,
// then decimal digits or "$" (or "0x") and hexadecimal digits; nothing after them.
std::optional<long long> TryParseInteger(std::string_view text);

// TryParseInteger with the conversion error "\"<text>\" не является целым числом."
Result<long long> ParseInteger(std::string_view textCp1251);

// The message of that conversion error.
std::string NotAnIntegerMessage(std::string_view textCp1251);

}  // namespace plendra
