#pragma once

#include "input/Enumerations.h"

#include <string>

namespace input {

// Common part of every condition record (held as its member `base`).
class BaseConditionParameters {
public:
    BaseConditionParameters(std::string identifier, int meshIdentifier, fem::PdeType pdeType,
                            fem::SolutionQuantity solutionQuantity);
    virtual ~BaseConditionParameters() = default;

    void validate() const;

    std::string identifier;
    int meshIdentifier = 0;
    fem::PdeType pdeType = fem::PdeType::None;
    fem::SolutionQuantity solutionQuantity = fem::SolutionQuantity::None;
};

} // namespace input
