#pragma once

#include <memory>
#include <vector>

#include "fem/BlockData.h"
#include "info/ConvergenceInfo.h"
#include "input/Enumerations.h"
#include "solve/StepContext.h"

namespace characterization {
class PostProcessingManager;
} // namespace characterization

namespace solve {

using input::isElectrothermal;

// The time loops of one solve step, one per coupling scheme. Each runs "maxTimeSteps" steps,
// copies the current solution into the previous-step one after each and, in the last
// refinement step, records the convergence of each step (the Picard solver records its own).
// Both return the convergence records of the time steps in the last refinement step (none in
// earlier ones).
// The schemes that one nonlinear solver on block 0 solves.
enum class MonolithicScheme { SingleElectrode, FullNewtonCoupled };

std::vector<ConvergenceInfo> solveMonolithic(MonolithicScheme scheme, const fem::SolverBlockStructurePtr& structure,
                                             const StepContext& step,
                                             characterization::PostProcessingManager* postProcessing);
std::vector<ConvergenceInfo> solvePiccardCoupled(const fem::SolverBlockStructurePtr& structure, const StepContext& step,
                                                 characterization::PostProcessingManager* postProcessing);

} // namespace solve
