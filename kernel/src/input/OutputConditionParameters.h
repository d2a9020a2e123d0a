/*
 * Couples the common condition data with an output type; the constructor sets the type from its
 * argument, and None stands for a missing one, which validate refuses.
 */
#pragma once

#include "input/BaseConditionParameters.h"
#include "model/Vocabulary.h"

namespace input {

// Region whose solution is written out.
class OutputConditionParameters {
public:
    OutputConditionParameters(int type, const std::string& identifier, int meshIdentifier, model::PdeType pdeType,
                              model::SolutionQuantity solutionQuantity);
    virtual ~OutputConditionParameters() = default;

    void validate() const;

    BaseConditionParameters base;
    OutputConditionType type = OutputConditionType::None;
};

} // namespace input
