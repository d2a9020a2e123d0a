#include "fem/physics/solvers/NonlinearSolver.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "core/PhaseTimes.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/SolutionMap.h"
#include "fem/physics/solvers/DogLegNonlinearSolver.h"
#include "fem/physics/solvers/LevenbergMarquardtNonlinearSolver.h"
#include "fem/physics/solvers/LinearSolver.h"
#include "fem/physics/solvers/PostProcessingHandOff.h"
#include "fem/physics/solvers/SystemDiagnosis.h"
#include "input/ConvergenceParameters.h"
#include "input/CouplingParameters.h"
#include "input/LinearSolverParameters.h"
#include "input/SimulationParameters.h"

namespace fem {

NonlinearSolver::NonlinearSolver(int blockIndex_, const SolverBlock& blockData_,
                                 const input::ConvergenceParameters& convergenceParameters,
                                 const input::LinearSolverParameters& linearSolverParameters,
                                 const input::CouplingParameters& /*couplingParameters*/, const input::Config& config,
                                 Discretization& discretization_,
                                 std::shared_ptr<PostProcessingManager> postProcessing_,
                                 TransferLawMap* transferLawMap_, SimulationInfo* simulationInfo_)
    : blockIndex(blockIndex_), blockData(blockData_), maxIterations(convergenceParameters.maxIterations),
      tolerance(convergenceParameters.tolerance), matrix(std::make_shared<SparseMatrix>()),
      rightHandSide(std::make_shared<Eigen::VectorXd>()), postProcessing(std::move(postProcessing_)),
      discretization(&discretization_), transferLawMap(transferLawMap_), simulationInfo(simulationInfo_)
{
    assembly = createGlobalSystemAssembly(blockIndex, blockData, discretization_, config, matrix, rightHandSide,
                                          transferLawMap);
    linearSolver = createLinearSolver(blockIndex, &convergenceParameters, linearSolverParameters, discretization_,
                                      matrix, rightHandSide, simulationInfo);
}

NonlinearSolver::NonlinearSolver(int blockIndex_, const SolverBlock& blockData_,
                                 const input::ConvergenceParameters& convergenceParameters,
                                 Discretization& discretization_, std::shared_ptr<SparseMatrix> matrix_,
                                 std::shared_ptr<Eigen::VectorXd> rightHandSide_,
                                 std::unique_ptr<SystemAssembly> assembly_, std::unique_ptr<LinearSolver> linearSolver_,
                                 std::shared_ptr<PostProcessingManager> postProcessing_,
                                 TransferLawMap* transferLawMap_, SimulationInfo* simulationInfo_)
    : blockIndex(blockIndex_), blockData(blockData_), maxIterations(convergenceParameters.maxIterations),
      tolerance(convergenceParameters.tolerance), matrix(std::move(matrix_)), rightHandSide(std::move(rightHandSide_)),
      assembly(std::move(assembly_)), linearSolver(std::move(linearSolver_)),
      postProcessing(std::move(postProcessing_)), discretization(&discretization_), transferLawMap(transferLawMap_),
      simulationInfo(simulationInfo_)
{
}

NonlinearSolver::~NonlinearSolver() = default;

void NonlinearSolver::runAssembly(unsigned timeStep, const input::SimulationParameters& parameters)
{
    const phase::Scope timing(phase::Assembly);
    assembly->assemble(timeStep, parameters);
}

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

double NonlinearSolver::residualNorm() const
{
    if (rightHandSide->size() == 0)
        return 0.0;
    const double value = rightHandSide->norm();
    // Squares of finite entries can overflow where the norm itself does not.
    return std::isfinite(value) || !rightHandSide->allFinite() ? value : rightHandSide->stableNorm();
}

bool NonlinearSolver::systemIsFinite() const
{
    if (!rightHandSide->allFinite())
        return false;
    for (Eigen::Index k = 0; k < matrix->outerSize(); ++k)
        for (SparseMatrix::InnerIterator it(*matrix, k); it; ++it)
            if (!std::isfinite(it.value()))
                return false;
    return true;
}

namespace {

// A residual (a current or heat flow) beyond this comes from a law evaluated far outside its
// range; its Jacobian then spans more orders of magnitude than a factorisation can resolve.
constexpr double explodedResidual = 1e100;

// Cuts of a Newton step before the full step is taken after all. A cut after a finite trial
// point halves the step; one after a point where the system is not finite divides it by 16, since
// an update that overflows an exponential law can be many orders of magnitude too long.
constexpr int maxHalvings = 10;
constexpr int maxOverflowCuts = 20;

} // namespace

bool NonlinearSolver::dampedNewtonStep(unsigned timeStep, const input::SimulationParameters& parameters)
{
    const auto block = static_cast<unsigned>(blockIndex);
    Dof& solution = *discretization->getSolutionMap()->getSecondSolution();
    Dof& update = *discretization->getDof();
    const double startNorm = residualNorm();
    const Eigen::VectorXd start = solution.getBlockSolution(block);
    {
        const phase::Scope timing(phase::LinearSolve);
        linearSolver->solve();
    }
    runAssembly(timeStep, parameters);
    assembly->setAssembled(true);
    const double fullNorm = residualNorm();
    const bool fullFinite = std::isfinite(fullNorm) && systemIsFinite();
    // The full step whenever it lowers the residual: a run that converges that way stays as it is.
    if (fullFinite && fullNorm < startNorm)
        return true;

    const Eigen::VectorXd fullStep = update.getBlockSolution(block);
    const Eigen::VectorXd fullPoint = solution.getBlockSolution(block);
    double factor = 1.0;
    bool lastFinite = fullFinite;
    for (int halvings = 0, overflowCuts = 0; halvings < maxHalvings && overflowCuts < maxOverflowCuts;) {
        if (lastFinite) {
            factor *= 0.5;
            ++halvings;
        } else {
            factor *= 0.0625;
            ++overflowCuts;
        }
        const Eigen::VectorXd step = factor * fullStep;
        solution.insertBlockSolution(block, start + step);
        update.insertBlockSolution(block, step);
        runAssembly(timeStep, parameters);
        const double trial = residualNorm();
        lastFinite = std::isfinite(trial) && systemIsFinite();
        if (lastFinite && trial < startNorm)
            return true;
    }
    if (!fullFinite)
        return false;
    solution.insertBlockSolution(block, fullPoint);
    update.insertBlockSolution(block, fullStep);
    runAssembly(timeStep, parameters);
    return true;
}

void NonlinearSolver::newtonLoop(unsigned timeStep, const input::SimulationParameters& parameters)
{
    converged = false;
    diverged = false;
    normHistory.clear();
    printSeparatorLine();
    for (std::uint32_t i = 1; i <= maxIterations; ++i) {
        if (!assembly->isAssembled())
            runAssembly(timeStep, parameters);
        // A system that is not finite, or whose residual has exploded, has no usable Newton step:
        // stop before the linear solver sees it.
        const double startNorm = residualNorm();
        const bool startFinite = systemIsFinite();
        // Damped steps never reach a point where the system is not finite, so such a start point
        // comes from the input itself: name the term instead of calling it a divergence.
        if (!startFinite && i == 1)
            throw std::runtime_error(describeNonFiniteEntry(*discretization, blockIndex, *matrix, *rightHandSide));
        if (startFinite && startNorm > explodedResidual) {
            norm = startNorm;
            normHistory.push_back(norm);
            diverged = true;
            printDivergence("Newton", i, norm);
            break;
        }
        const bool finite = startFinite && dampedNewtonStep(timeStep, parameters);
        assembly->setAssembled(true);
        norm = finite ? linearSolver->getNorm() : residualNorm();
        if (!finite || !std::isfinite(norm)) {
            if (std::isfinite(norm))
                norm = std::numeric_limits<double>::infinity();
            std::cout << std::fixed << std::setprecision(6) << ":: Newton step " << i << " of " << maxIterations << ", "
                      << "norm is infinite, aborting" << std::endl;
            diverged = true;
            normHistory.push_back(norm);
            printDivergence("Newton", i, norm);
            break;
        }
        printProgress("Newton", i, norm);
        normHistory.push_back(norm);
        if (tolerance > norm) {
            converged = true;
            break;
        }
    }
    assembly->setAssembled(false);
}

NonlinearSolver::Containers NonlinearSolver::solve(unsigned timeStep, const input::SimulationParameters& parameters)
{
    newtonLoop(timeStep, parameters);
    return linearSolver->getSolution();
}

NonlinearSolver::Containers NonlinearSolver::step(unsigned timeStep, const input::SimulationParameters& parameters)
{
    if (!assembly->isAssembled())
        runAssembly(timeStep, parameters);
    if (!systemIsFinite()) {
        norm = std::numeric_limits<double>::infinity();
        assembly->setAssembled(false);
        return linearSolver->getSolution();
    }
    {
        const phase::Scope timing(phase::LinearSolve);
        linearSolver->solve();
    }
    runAssembly(timeStep, parameters);
    norm = linearSolver->getNorm();
    assembly->setAssembled(false);
    return linearSolver->getSolution();
}

void NonlinearSolver::solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters)
{
    newtonLoop(timeStep, parameters);
    storeAndCharacterize(postProcessing.get(), timeStep, linearSolver->getSolution());
}

double NonlinearSolver::getNorm() { return norm; }

double NonlinearSolver::getConvergenceNorm() { return linearSolver->getNorm(); }

double NonlinearSolver::computeNorm(unsigned timeStep, const input::SimulationParameters& parameters)
{
    if (!assembly->isAssembled())
        runAssembly(timeStep, parameters);
    norm = linearSolver->getNorm();
    assembly->setAssembled(false);
    return norm;
}

std::unique_ptr<NonlinearSolver> createNonlinearSolver(int blockIndex, const SolverBlock& blockData,
                                                       const input::SimulationParameters& parameters,
                                                       const input::Config& config, Discretization& discretization,
                                                       std::shared_ptr<PostProcessingManager> postProcessing,
                                                       TransferLawMap* transferLawMap, SimulationInfo* simulationInfo)
{
    const auto& coupling = parameters.couplingElectric;
    const auto& convergence = coupling.convergenceParameters;
    const auto& linear = parameters.linearSolverParameters;
    switch (static_cast<int>(parameters.nonlinearSolverParameters.nonlinearSolverType)) {
    case 0:
        return std::make_unique<NonlinearSolver>(blockIndex, blockData, convergence, linear, coupling, config,
                                                 discretization, std::move(postProcessing), transferLawMap,
                                                 simulationInfo);
    case 1:
        return std::make_unique<DogLegNonlinearSolver>(
            blockIndex, blockData, convergence, linear, coupling, config, discretization, std::move(postProcessing),
            transferLawMap, simulationInfo, parameters.nonlinearSolverParameters.initialDelta);
    case 2:
        return std::make_unique<LevenbergMarquardtNonlinearSolver>(
            blockIndex, blockData, convergence, linear, coupling, config, discretization, std::move(postProcessing),
            transferLawMap, simulationInfo, parameters.nonlinearSolverParameters.initialDelta);
    default: throw std::runtime_error("Unsupported nonlinear solver requested");
    }
}

} // namespace fem
