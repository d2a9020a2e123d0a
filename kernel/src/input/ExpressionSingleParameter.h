#pragma once

#include <string>

namespace input {

// One named parameter of a user expression, with the unit text it was given in.
struct ExpressionSingleParameter {
    std::string parametername;
    double value = 0.0;
    std::string unit;
};

} // namespace input
