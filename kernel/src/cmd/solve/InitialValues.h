#pragma once

#include <memory>
#include <vector>

#include "fem/BlockData.h"

class SimulationInfo;

namespace input {
class Config;
class SimulationParameters;
} // namespace input

namespace meshing {
struct MeshRefinementDefinition;
class MeshResampleHelper;
} // namespace meshing

namespace cmd {
class ChangeRequest;
class SweepStepResultCache;
} // namespace cmd

namespace fem {

class DirichletCondition;
class Discretization;
class PostProcessingManager;

// Start values of both solutions: the configured mode at the first mesh, else resampled from the
// previous refinement step; then the step-0 Dirichlet values into the first solution.
void initializeSolution(const SolverBlockStructurePtr& structure, Discretization& discretization,
                        const input::Config& config, const input::SimulationParameters& parameters,
                        const meshing::MeshRefinementDefinition& refinement);
// Replaces the second solution by the nearest cached sweep step, resampled onto this mesh.
void warmStartFromSweepCache(cmd::SweepStepResultCache* cache, Discretization& discretization,
                             const input::Config& config, const std::vector<cmd::ChangeRequest>& changeRequests);
// Caches the second solution when the step's last convergence record says it converged.
void storeSweepStepResult(cmd::SweepStepResultCache* cache, Discretization& discretization, const input::Config& config,
                          const std::shared_ptr<PostProcessingManager>& postProcessing, SimulationInfo* simulationInfo,
                          const std::vector<cmd::ChangeRequest>& changeRequests);

void initializeBlockFromConfig(unsigned blockIndex, const BlockData& data, Discretization& discretization,
                               const input::Config& config, const input::SimulationParameters& parameters);
void initializeBlockFromPrevious(unsigned blockIndex, const BlockData& data, Discretization& discretization,
                                 const meshing::MeshRefinementDefinition& refinement, unsigned k,
                                 const meshing::MeshResampleHelper& resampler);
std::unique_ptr<meshing::MeshResampleHelper>
createRefinementResampler(const input::SimulationParameters& parameters,
                          const meshing::MeshRefinementDefinition& refinement);
void applyInitialDirichlet(unsigned blockIndex, const BlockData& data, const DirichletCondition& condition,
                           Discretization& discretization);

} // namespace fem
