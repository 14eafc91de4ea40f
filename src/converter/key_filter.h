#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// Unsigned edits take digits and one decimal separator; signed edits also take minus signs.
enum class NumberSign { Unsigned, Signed };

inline constexpr char32_t kBackspace = U'\b';

// What a character typed into a number edit holding text enters: the character itself (a digit,
// backspace, or a minus in a signed edit), the decimal separator for a full stop or a comma
// while the text has none, or nothing (std::nullopt) for anything else. The result is UTF-8.
std::optional<std::string> FilterTypedCharacter(std::string_view text, char32_t typed,
                                                std::string_view separator, NumberSign sign);

}  // namespace plendra
