/*
 * A plain value type without checks of its own; MeshParameters holds one, and
 * copyTopMeshSettingsToBottom copies it whole, whatever the source of the mesh.
 */
#pragma once

#include "input/Enumerations.h"

namespace input {

// Settings of the adaptive mesh refinement steps.
class MeshRefinementParameters {
public:
    virtual ~MeshRefinementParameters() = default;

    int meshRefinementIterations = 0;
    double meshRefinementFactor = 3.0;
    double mapToZeroPercentile = 0.4;
    double mapToOnePercentile = 0.95;
    MeshRefinementCombinationMethod combinationMethod = MeshRefinementCombinationMethod::OneMinus;
    bool useResiduum = false;
    double residuumCutoffValue = 1e-13;
};

} // namespace input
