#pragma once

#include "converter/conversion_steps.h"
#include "converter/key_filter.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace plendra {

// One edit of a quantity page: its control name, the caption of its label, its key filter.
struct UnitEdit {
    std::string_view name;
    std::string_view caption;
    NumberSign sign = NumberSign::Unsigned;
};

// A page of the converter that turns one physical quantity into its other units.
struct QuantityPage {
    std::string_view caption;
    std::vector<UnitEdit> units;  // top to bottom
    // steps[from][to]; empty on the diagonal.
    std::vector<std::vector<ConversionSteps>> steps;
    // Pairs (from, to) whose result keeps 15 significant digits instead of five decimals.
    std::vector<std::pair<std::size_t, std::size_t>> untruncated;
    // The temperature edits take a minus sign, and a lone one counts as no value yet.
    bool loneMinusIsEmpty = false;

    bool Truncates(std::size_t from, std::size_t to) const;
};

// The ten quantity pages in the order of their tabs, after the currency page.
const std::vector<QuantityPage>& QuantityPages();

struct QuantityEditPlace {
    std::size_t page;
    std::size_t unit;
};

// Where the edit of that name sits, or std::nullopt when no quantity page has it.
std::optional<QuantityEditPlace> FindQuantityEdit(std::string_view name);

}  // namespace plendra
