#pragma once

#include <memory>

#include "fem/BlockData.h"
#include "solve/NonlinearSolver.h"

namespace core {
class Config;
} // namespace core

namespace fem {
class Discretization;
class TransferLawMap;
} // namespace fem

namespace solve {

// newton, powell-dog-leg or levenberg-marquardt on block blockIndex; any other type:
// "Unsupported nonlinear solver requested". The block's system is its global assembly over the
// discretisation, the linear solver the input's, with the model's diagnosis of a failed direct
// solve.
std::unique_ptr<NonlinearSolver> createNonlinearSolver(int blockIndex, const fem::SolverBlock& blockData,
                                                       const input::SimulationParameters& parameters,
                                                       const core::Config& config, fem::Discretization& discretization,
                                                       const fem::TransferLawMap& transferLawMap);

} // namespace solve
