#pragma once

#include "input/BaseConditionParameters.h"
#include "model/Vocabulary.h"

namespace input {

// Fixed value on a boundary.
class DirichletConditionParameters {
public:
    DirichletConditionParameters(int geomtype, const std::string& identifier, int meshIdentifier,
                                 model::PdeType pdeType, model::SolutionQuantity solutionQuantity);
    virtual ~DirichletConditionParameters() = default;

    void validate(MeshFormatType meshFormatType) const;
    // Stores an SI value with the SI symbol of the solution quantity.
    void setValueSI(double valueSI);

    BaseConditionParameters base;
    model::BoundaryGeomType geomtype = model::BoundaryGeomType::None;
    int priority = 0;
    double value = 0.0;
    std::string unit;
};

} // namespace input
