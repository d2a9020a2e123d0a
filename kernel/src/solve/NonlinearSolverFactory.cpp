/*
 * Builds the nonlinear solver of one block from the input parameters. The requested type is mapped
 * to a BlockMethod before anything is built; then the block's assembly system and its linear
 * solver are created and moved into the NonlinearSolver, which owns both from then on.
 */
#include "solve/NonlinearSolverFactory.h"

#include <stdexcept>

#include "fem/assembly/SystemDiagnosis.h"
#include "input/SimulationParameters.h"
#include "la/DirectSolver.h"
#include "solve/AssemblyBlockSystem.h"

namespace solve {

namespace {

// The switch has no default, so a compiler can warn about an enumerator that lacks a case; a value
// outside the three falls through to the throw.
BlockMethod methodOf(input::NonlinearSolverType type)
{
    switch (type) {
    case input::NonlinearSolverType::Newton: return BlockMethod::Newton;
    case input::NonlinearSolverType::PowellDogLeg: return BlockMethod::DogLeg;
    case input::NonlinearSolverType::LevenbergMarquardt: return BlockMethod::LevenbergMarquardt;
    }
    throw std::runtime_error("Unsupported nonlinear solver requested");
}

} // namespace

std::unique_ptr<NonlinearSolver> createNonlinearSolver(int blockIndex, const fem::SolverBlock& blockData,
                                                       const input::SimulationParameters& parameters,
                                                       const core::Config& config, fem::Discretization& discretization,
                                                       const fem::TransferLawMap& transferLawMap)
{
    const BlockMethod method = methodOf(parameters.nonlinearSolverParameters.nonlinearSolverType);
    auto system = std::make_unique<AssemblyBlockSystem>(blockIndex, blockData, discretization, config, transferLawMap);
    // The flag is true for a block without temperature. The cast below must look at the plain
    // solver, because wrapping moves it into the DiagnosedSolver.
    std::unique_ptr<la::LinearSolver> linear = la::createLinearSolver(
        parameters.linearSolverParameters.solverName, !fem::blockHasTemperature(discretization, blockIndex));
    // The direct solver's failures are explained from the model.
    if (dynamic_cast<la::DirectSolver*>(linear.get()) != nullptr)
        linear = std::make_unique<fem::DiagnosedSolver>(std::move(linear), discretization, blockIndex);
    return std::make_unique<NonlinearSolver>(blockIndex, parameters.couplingElectric.convergenceParameters,
                                             std::move(system), std::move(linear), method,
                                             parameters.nonlinearSolverParameters.initialDelta);
}

} // namespace solve
