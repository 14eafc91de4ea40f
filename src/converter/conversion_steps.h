#pragma once

#include "converter/decimal_number.h"

#include <string_view>
#include <vector>

namespace plendra {

// One operation of a conversion. Dividing by d is multiplying by the double nearest to 1/d and
// subtracting a is adding -a, so two kinds cover every cell of the tables.
struct ConversionStep {
    enum class Kind { Multiply, Add };
    Kind kind;
    double operand;
};

using ConversionSteps = std::vector<ConversionStep>;

// The steps of a table cell, applied left to right: "× 39.37007874", "÷ 1852",
// "× 101325 ÷ 133", "− 32 × 5 ÷ 9 + 273.15". Operands become the nearest double, divisors the
// double nearest to their reciprocal. A malformed cell is a fault of the program's own tables and
// throws std::logic_error.
ConversionSteps ParseConversionCell(std::string_view cell);

// The double nearest to 1/d for a plain decimal d ("1852", "0.00064516").
double NearestReciprocal(std::string_view decimal);

// x carried through the steps in extended precision, rounded to double only at the end.
double ApplySteps(long double x, const ConversionSteps& steps);

}  // namespace plendra
