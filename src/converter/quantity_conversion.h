#pragma once

#include "converter/edit_texts.h"
#include "converter/unit_pages.h"
#include "storage/result.h"

#include <cstddef>
#include <string_view>

namespace plendra {

// The texts of every other edit of a quantity page, in page order, once the edit at source holds
// text: empty texts for an empty edit (or a lone minus in a temperature edit), else each unit
// converted afresh from the typed value and, where the page truncates, cut down to five
// decimals. An error (a text that is no number, a value too large) means no edit changes.
Result<EditTexts> RecomputeQuantityPage(const QuantityPage& page, std::size_t source,
                                        std::string_view text, std::string_view separator);

}  // namespace plendra
