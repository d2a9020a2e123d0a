#pragma once

#include "input/BaseConditionParameters.h"
#include "model/Vocabulary.h"

namespace input {

// Metal grid region with its own sheet resistance (electric or thermal).
class MaterialConditionParameters {
public:
    MaterialConditionParameters(int type, const std::string& identifier, int meshIdentifier, model::PdeType pdeType,
                                model::SolutionQuantity solutionQuantity);
    virtual ~MaterialConditionParameters() = default;

    void validate() const;

    BaseConditionParameters base;
    MaterialConditionType type = MaterialConditionType::None;
    double rSquare = 1.0;
    std::string rSquareUnit;
};

} // namespace input
