#pragma once

#include "input/BaseConditionParameters.h"

namespace input {

// Metal grid region with its own sheet resistance (electric or thermal).
class MaterialConditionParameters {
public:
    MaterialConditionParameters(int type, const std::string& identifier, int meshIdentifier, fem::PdeType pdeType,
                                fem::SolutionQuantity solutionQuantity);
    virtual ~MaterialConditionParameters() = default;

    void validate() const;

    BaseConditionParameters base;
    MaterialConditionType type = MaterialConditionType::None;
    double rSquare = 1.0;
    std::string rSquareUnit;
};

} // namespace input
