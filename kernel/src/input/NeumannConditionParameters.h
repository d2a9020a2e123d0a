/*
 * Joins the common condition data with a flux; values and unit start empty, and validate refuses
 * both in that state.
 */
#pragma once

#include "input/BaseConditionParameters.h"
#include "model/Vocabulary.h"

#include <vector>

namespace input {

// Flux on a boundary: one value, or two for a vector flux.
class NeumannConditionParameters {
public:
    NeumannConditionParameters(int geomtype, const std::string& identifier, int meshIdentifier, model::PdeType pdeType,
                               model::SolutionQuantity solutionQuantity);
    virtual ~NeumannConditionParameters() = default;

    void validate(MeshFormatType meshFormatType) const;

    BaseConditionParameters base;
    // None is refused only for a SalomeUnv mesh.
    model::BoundaryGeomType geomtype = model::BoundaryGeomType::None;
    RobinBCFluxType fluxType = RobinBCFluxType::FluxPerLength;
    // Zero means missing, which validate refuses for gmsh.
    int priority = 0;
    std::vector<double> values;
    std::string unit;
};

} // namespace input
