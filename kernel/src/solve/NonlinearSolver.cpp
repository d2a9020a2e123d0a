#include "solve/NonlinearSolver.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "core/PhaseTimes.h"
#include "fem/assembly/SystemAssembly.h"
#include "fem/assembly/SystemDiagnosis.h"
#include "input/ConvergenceParameters.h"
#include "input/LinearSolverParameters.h"
#include "input/SimulationParameters.h"
#include "la/DirectSolver.h"
#include "nls/NewtonSolver.h"
#include "solve/AssemblyBlockSystem.h"
#include "solve/BlockConvergenceNorm.h"
#include "solve/DogLegNonlinearSolver.h"
#include "solve/LevenbergMarquardtNonlinearSolver.h"

namespace solve {

NonlinearSolver::NonlinearSolver(int blockIndex_, const input::ConvergenceParameters& convergenceParameters_,
                                 std::unique_ptr<BlockSystem> system_, std::unique_ptr<la::LinearSolver> linearSolver_)
    : blockIndex(blockIndex_), maxIterations(convergenceParameters_.maxIterations),
      tolerance(convergenceParameters_.tolerance), convergenceParameters(convergenceParameters_),
      system(std::move(system_)), linearSolver(std::move(linearSolver_))
{
}

NonlinearSolver::~NonlinearSolver() = default;

void NonlinearSolver::printSeparatorLine()
{
    std::cout << "::---------------------------------------------------------------------------::" << std::endl;
}

void NonlinearSolver::printProgress(const char* label, std::uint32_t i, double value) const
{
    std::cout << std::fixed << std::setprecision(6) << ":: " << label << " step " << i << " of " << maxIterations
              << ", " << std::scientific << "norm = " << value << ", tol = " << tolerance << std::endl;
}

void NonlinearSolver::printDivergence(const char* label, std::uint32_t i, double value)
{
    std::cout << ":: " << label << " diverged at step " << i << " (norm ";
    if (std::isnan(value))
        std::cout << "nan";
    else
        std::cout << std::scientific << std::setprecision(6) << value;
    std::cout << ")" << std::endl;
}

double NonlinearSolver::measure(const Eigen::VectorXd& x, const Eigen::VectorXd& update) const
{
    return blockConvergenceNorm(convergenceParameters, negativeResidual, update, x);
}

double NonlinearSolver::getConvergenceNorm() const { return measure(system->values(), system->update()); }

Eigen::VectorXd NonlinearSolver::evaluateHere(Problem& problem)
{
    Eigen::VectorXd x = system->values();
    problem.evaluate(x, negativeResidual, jacobian);
    return x;
}

NonlinearSolver::Containers NonlinearSolver::solve(unsigned timeStep, const input::SimulationParameters& parameters)
{
    converged = false;
    diverged = false;
    normHistory.clear();
    printSeparatorLine();
    system->setTimeStep(timeStep, parameters);
    Problem problem(*this);
    TimedLinearSolver timed(*linearSolver);
    nls::NewtonSolver newton(problem, timed, maxIterations, tolerance);
    newton.useBuffers(negativeResidual, jacobian);
    newton.setCallback([this](const nls::Progress& progress) {
        switch (progress.kind) {
        case nls::Progress::Kind::Step: printProgress("Newton", progress.iteration, progress.norm); break;
        case nls::Progress::Kind::NotFinite:
            std::cout << std::fixed << std::setprecision(6) << ":: Newton step " << progress.iteration << " of "
                      << maxIterations << ", "
                      << "norm is infinite, aborting" << std::endl;
            printDivergence("Newton", progress.iteration, progress.norm);
            break;
        case nls::Progress::Kind::Exploded: printDivergence("Newton", progress.iteration, progress.norm); break;
        }
    });
    Eigen::VectorXd x = system->values();
    const nls::NewtonResult result = newton.solve(x);
    // Damped steps never reach a point where the system is not finite, so such a start point
    // comes from the input itself: name the term instead of calling it a divergence.
    if (result.nonFiniteStart)
        throw std::runtime_error(system->nonFiniteEntry(jacobian, negativeResidual));
    system->store(x);
    if (result.lastStep.size() != 0)
        system->storeUpdate(result.lastStep);
    if (result.iterations > 0)
        norm = result.norm;
    converged = result.converged;
    diverged = result.diverged;
    normHistory = result.normHistory;
    return system->containers();
}

NonlinearSolver::Containers NonlinearSolver::step(unsigned timeStep, const input::SimulationParameters& parameters)
{
    system->setTimeStep(timeStep, parameters);
    Problem problem(*this);
    Eigen::VectorXd x = evaluateHere(problem);
    if (!nls::isFinite(negativeResidual, jacobian)) {
        norm = std::numeric_limits<double>::infinity();
        return system->containers();
    }
    Eigen::VectorXd update;
    {
        const phase::Scope timing(phase::LinearSolve);
        update = linearSolver->solveRecurring(jacobian, negativeResidual);
    }
    system->storeUpdate(update);
    x += update;
    problem.evaluate(x, negativeResidual, jacobian);
    norm = measure(x, update);
    return system->containers();
}

double NonlinearSolver::computeNorm(unsigned timeStep, const input::SimulationParameters& parameters)
{
    system->setTimeStep(timeStep, parameters);
    Problem problem(*this);
    const Eigen::VectorXd x = evaluateHere(problem);
    norm = measure(x, system->update());
    return norm;
}

std::unique_ptr<NonlinearSolver> createNonlinearSolver(int blockIndex, const fem::SolverBlock& blockData,
                                                       const input::SimulationParameters& parameters,
                                                       const core::Config& config, fem::Discretization& discretization,
                                                       const fem::TransferLawMap* transferLawMap)
{
    const input::NonlinearSolverType type = parameters.nonlinearSolverParameters.nonlinearSolverType;
    if (type != input::NonlinearSolverType::Newton && type != input::NonlinearSolverType::PowellDogLeg &&
        type != input::NonlinearSolverType::LevenbergMarquardt)
        throw std::runtime_error("Unsupported nonlinear solver requested");
    const auto& convergence = parameters.couplingElectric.convergenceParameters;
    const auto block = static_cast<unsigned>(blockIndex);
    auto system = std::make_unique<AssemblyBlockSystem>(
        fem::createGlobalSystemAssembly(blockIndex, blockData, discretization, config, transferLawMap), discretization,
        block);
    std::unique_ptr<la::LinearSolver> linear = la::createLinearSolver(
        parameters.linearSolverParameters.solverName, !fem::blockHasTemperature(discretization, blockIndex));
    // The direct solver's failures are explained from the model.
    if (dynamic_cast<la::DirectSolver*>(linear.get()) != nullptr)
        linear = std::make_unique<fem::DiagnosedSolver>(std::move(linear), discretization, blockIndex);
    const double initialDelta = parameters.nonlinearSolverParameters.initialDelta;
    switch (type) {
    case input::NonlinearSolverType::Newton:
        return std::make_unique<NonlinearSolver>(blockIndex, convergence, std::move(system), std::move(linear));
    case input::NonlinearSolverType::PowellDogLeg:
        return std::make_unique<DogLegNonlinearSolver>(blockIndex, convergence, std::move(system), std::move(linear),
                                                       initialDelta);
    case input::NonlinearSolverType::LevenbergMarquardt:
        return std::make_unique<LevenbergMarquardtNonlinearSolver>(blockIndex, convergence, std::move(system),
                                                                   std::move(linear), initialDelta);
    }
    throw std::runtime_error("Unsupported nonlinear solver requested");
}

} // namespace solve
