#pragma once

#include "input/CharacterizationParameters.h"
#include "input/CouplingParameters.h"
#include "input/ElectrodeParameters.h"
#include "input/FullModuleSimulation.h"
#include "input/LinearSolverParameters.h"
#include "input/NonlinearSolverParameters.h"
#include "input/SweepParameters.h"
#include "input/TimeIntegrationParameters.h"

#include <vector>

namespace input {

// The whole simulation input: one value that every task copies.
class SimulationParameters {
public:
    virtual ~SimulationParameters() = default;

    // Throws std::invalid_argument "invalid simulation input parameters - ..."
    // at the first failing check, after logging it.
    void validate() const;
    // With both electrodes enabled, the bottom mesh follows the top mesh's source.
    void copyTopMeshSettingsToBottom();

    ElectrodeParameters topElectrode;
    ElectrodeParameters bottomElectrode;
    CouplingParameters couplingElectric;
    TimeIntegrationParameters timeIntegration;
    CharacterizationParameters characterizations;
    LinearSolverParameters linearSolverParameters;
    NonlinearSolverParameters nonlinearSolverParameters;
    FullModuleSimulation fullModuleSimulation;
    std::vector<SweepParameters> sweeps;
};

} // namespace input
