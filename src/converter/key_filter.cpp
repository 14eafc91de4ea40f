/*
 * Maps one typed character and the edit's current text to what gets entered, without any state
 * kept between calls.
 */
#include "converter/key_filter.h"

namespace plendra {

std::optional<std::string> FilterTypedCharacter(std::string_view text, char32_t typed,
                                                std::string_view separator, NumberSign sign) {
    if ((typed >= U'0' && typed <= U'9') || typed == kBackspace ||
        (typed == U'-' && sign == NumberSign::Signed)) {
        // The cast to char loses nothing, since every character accepted here is ASCII.
        return std::string(1, char(typed));
    }
    if (typed == U'.' || typed == U',') {
        if (text.find(separator) != std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(separator);
    }
    return std::nullopt;
}

}  // namespace plendra
