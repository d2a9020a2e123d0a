/*
 * Declares the input record of one coupling condition: the shared base that identifies it, the
 * kind of link, and a conductivity kept as a plain number beside its unit text.
 */
#pragma once

#include "input/BaseConditionParameters.h"
#include "model/Vocabulary.h"

namespace input {

// Conductive link between the electrodes (cell interconnection, shunt) or none.
class CouplingConditionParameters {
public:
    CouplingConditionParameters(int type, const std::string& identifier, int meshIdentifier, model::PdeType pdeType,
                                model::SolutionQuantity solutionQuantity);
    virtual ~CouplingConditionParameters() = default;

    void validate() const;

    BaseConditionParameters base;
    CouplingConditionType type = CouplingConditionType::None;
    double conductivity = 0.0;
    std::string conductivityUnit;
};

} // namespace input
