#pragma once

#include <memory>
#include <vector>

class SimulationInfo;
class StorageManager;

namespace input {
class Config;
class SimulationParameters;
} // namespace input

namespace meshing {
struct MeshRefinementDefinition;
}

namespace cmd {
class ChangeRequest;
class SweepStepResultCache;
} // namespace cmd

namespace fem {

class Discretization;
class TransferLawMap;

// Solves one mesh-refinement step of a task: numbers the unknowns for the coupling method,
// fills the initial values (warm start from the sweep-step cache at refinement step 0), runs
// the coupling-scheme driver, caches a converged step and leaves the block solutions in the
// refinement state. It lives with the commands because it reads the sweep-step cache and the
// resampler, which lie above the finite-element layer. Nothing is caught.
void runElecTransferSimulation(const input::SimulationParameters& parameters, Discretization& discretization,
                               std::shared_ptr<StorageManager>& storageManager, const input::Config& config,
                               TransferLawMap* transferLawMap, SimulationInfo* simulationInfo,
                               cmd::SweepStepResultCache* sweepStepResultCache,
                               const std::vector<cmd::ChangeRequest>& changeRequests,
                               meshing::MeshRefinementDefinition& refinementDefinition);

} // namespace fem
