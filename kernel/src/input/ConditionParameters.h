/*
 * Gathers the condition records of one electrode mesh in a separate list per kind, with one call
 * to validate them.
 */
#pragma once

#include "input/CouplingConditionParameters.h"
#include "input/DirichletConditionParameters.h"
#include "input/MaterialConditionParameters.h"
#include "input/NeumannConditionParameters.h"
#include "input/OutputConditionParameters.h"
#include "input/RobinConditionParameters.h"

#include <vector>

namespace input {

// The conditions of one electrode mesh: boundary definitions first, then conditions.
class ConditionParameters {
public:
    virtual ~ConditionParameters() = default;

    // The mesh format comes from the caller because it is not stored here. Empty lists pass, so a
    // mesh without conditions is accepted.
    void validate(MeshFormatType meshFormatType) const;

    std::vector<DirichletConditionParameters> dirichlet;
    std::vector<NeumannConditionParameters> neumann;
    std::vector<RobinConditionParameters> robin;
    std::vector<MaterialConditionParameters> material;
    std::vector<OutputConditionParameters> output;
    std::vector<CouplingConditionParameters> coupling;
};

} // namespace input
