#pragma once

#include <memory>
#include <vector>

#include "fem/BlockData.h"

namespace core {
class Config;
} // namespace core

namespace input {
class SimulationParameters;
} // namespace input

namespace meshing {
struct MeshRefinementDefinition;
class MeshResampleHelper;
} // namespace meshing

namespace fem {
class DirichletCondition;
class Discretization;
} // namespace fem

namespace solve {

// Start values of both solutions: the configured mode at the first mesh, else resampled from the
// previous refinement step; then the step-0 Dirichlet values into the first solution.
void initializeSolution(const fem::SolverBlockStructurePtr& structure, fem::Discretization& discretization,
                        const core::Config& config, const input::SimulationParameters& parameters,
                        const meshing::MeshRefinementDefinition& refinement);

void initializeBlockFromConfig(unsigned blockIndex, const fem::BlockData& data, fem::Discretization& discretization,
                               const core::Config& config, const input::SimulationParameters& parameters);
void initializeBlockFromPrevious(unsigned blockIndex, const fem::BlockData& data, fem::Discretization& discretization,
                                 const meshing::MeshRefinementDefinition& refinement, unsigned k,
                                 const meshing::MeshResampleHelper& resampler);
std::unique_ptr<meshing::MeshResampleHelper>
createRefinementResampler(const input::SimulationParameters& parameters,
                          const meshing::MeshRefinementDefinition& refinement);
void applyInitialDirichlet(unsigned blockIndex, const fem::BlockData& data, const fem::DirichletCondition& condition,
                           fem::Discretization& discretization);

} // namespace solve
