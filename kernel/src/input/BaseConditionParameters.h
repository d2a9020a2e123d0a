#pragma once

#include "input/Enumerations.h"
#include "model/Vocabulary.h"

#include <string>

namespace input {

// Common part of every condition record (held as its member `base`).
class BaseConditionParameters {
public:
    BaseConditionParameters(std::string identifier, int meshIdentifier, model::PdeType pdeType,
                            model::SolutionQuantity solutionQuantity);
    virtual ~BaseConditionParameters() = default;

    void validate() const;

    std::string identifier;
    int meshIdentifier = 0;
    model::PdeType pdeType = model::PdeType::None;
    model::SolutionQuantity solutionQuantity = model::SolutionQuantity::None;
};

} // namespace input
