/*
 * Drives the Newton iteration for one solver block and creates the solver variant that the input
 * asks for. The assembly fills a matrix and right-hand side that the linear solver reads through
 * the same shared pointers, so the two work on one system without passing it around. A full solve
 * runs the damped loop of nls::NewtonSolver on a copy of the block's solution and writes the
 * result back, whereas step does one undamped update by itself. The assembly's assembled flag
 * links the calls: step and computeNorm reuse a system marked as assembled, and both clear the
 * flag when they finish.
 */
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
#include "fem/physics/solvers/AssemblyProblem.h"
#include "fem/physics/solvers/DogLegNonlinearSolver.h"
#include "fem/physics/solvers/LevenbergMarquardtNonlinearSolver.h"
#include "fem/physics/solvers/LinearSolver.h"
#include "fem/physics/solvers/SystemDiagnosis.h"
#include "input/ConvergenceParameters.h"
#include "input/CouplingParameters.h"
#include "input/LinearSolverParameters.h"
#include "input/SimulationParameters.h"
#include "nls/NewtonSolver.h"

namespace fem {

// blockData is held by reference and the address of convergenceParameters goes to the linear
// solver, so both must outlive this object. maxIterations and tolerance are copied, and later
// changes to the input do not reach them.
NonlinearSolver::NonlinearSolver(int blockIndex_, const SolverBlock& blockData_,
                                 const input::ConvergenceParameters& convergenceParameters,
                                 const input::LinearSolverParameters& linearSolverParameters,
                                 const input::CouplingParameters& /*couplingParameters*/, const input::Config& config,
                                 Discretization& discretization_,
                                 std::shared_ptr<characterization::PostProcessingManager> postProcessing_,
                                 TransferLawMap* transferLawMap_, SimulationInfo* simulationInfo_)
    : blockIndex(blockIndex_), blockData(blockData_), maxIterations(convergenceParameters.maxIterations),
      tolerance(convergenceParameters.tolerance), matrix(std::make_shared<SparseMatrix>()),
      rightHandSide(std::make_shared<Eigen::VectorXd>()), postProcessing(std::move(postProcessing_)),
      discretization(&discretization_), transferLawMap(transferLawMap_), simulationInfo(simulationInfo_)
{
    // The matrix and right-hand side already exist here, empty, from the initialiser list.
    // Assembly and linear solver must receive these same two objects, or the solver would work on
    // a system that nobody fills.
    assembly = createGlobalSystemAssembly(blockIndex, blockData, discretization_, config, matrix, rightHandSide,
                                          transferLawMap);
    linearSolver = createLinearSolver(blockIndex, &convergenceParameters, linearSolverParameters, discretization_,
                                      matrix, rightHandSide, simulationInfo);
}

// Takes over ownership of the assembly and linear solver. From convergenceParameters it copies
// only the iteration limit and tolerance; the linear solver measures its norm with the parameters
// it was built with.
NonlinearSolver::NonlinearSolver(int blockIndex_, const SolverBlock& blockData_,
                                 const input::ConvergenceParameters& convergenceParameters,
                                 Discretization& discretization_, std::shared_ptr<SparseMatrix> matrix_,
                                 std::shared_ptr<Eigen::VectorXd> rightHandSide_,
                                 std::unique_ptr<SystemAssembly> assembly_, std::unique_ptr<LinearSolver> linearSolver_,
                                 std::shared_ptr<characterization::PostProcessingManager> postProcessing_,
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
    // The scope object lives until the function returns, so it spans the whole assembly.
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
    // NaN is written out by hand because its streamed form differs between platforms and may carry
    // a sign. Infinity takes the other branch.
    if (std::isnan(value))
        std::cout << "nan";
    else
        std::cout << std::scientific << std::setprecision(6) << value;
    std::cout << ")" << std::endl;
}

bool NonlinearSolver::systemIsFinite() const { return nls::isFinite(*rightHandSide, *matrix); }

void NonlinearSolver::newtonLoop(unsigned timeStep, const input::SimulationParameters& parameters)
{
    // Reset first, so that an exception further down cannot leave the outcome of an earlier solve
    // standing. norm is not reset here.
    converged = false;
    diverged = false;
    normHistory.clear();
    printSeparatorLine();
    const auto block = static_cast<unsigned>(blockIndex);
    Dof& solution = *discretization->getSolutionMap()->getSecondSolution();
    Dof& update = *discretization->getDof();
    AssemblyProblem problem(*assembly, *linearSolver, solution, update, block, *matrix, *rightHandSide, timeStep,
                            parameters);
    StepLinearSolver stepSolver(*linearSolver);
    nls::NewtonSolver newton(problem, stepSolver, maxIterations, tolerance);
    // Passes the shared right-hand side and matrix, the same objects that the diagnosis of a
    // non-finite start reads below.
    newton.useBuffers(*rightHandSide, *matrix);
    // Reports progress while newton.solve runs. A non-finite norm prints two lines, the aborted
    // step and then the divergence; an exploded one prints only the divergence.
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
    // The iteration works on this copy of the block's entries; the result is inserted into the
    // solution after the loop.
    Eigen::VectorXd x = solution.getBlockSolution(block);
    const nls::NewtonResult result = newton.solve(x);
    // Damped steps never reach a point where the system is not finite, so such a start point
    // comes from the input itself: name the term instead of calling it a divergence.
    if (result.nonFiniteStart)
        throw std::runtime_error(describeNonFiniteEntry(*discretization, blockIndex, *matrix, *rightHandSide));
    // Written back whether or not the loop converged, so callers must look at converged before
    // they rely on the solution.
    solution.insertBlockSolution(block, x);
    // An empty lastStep means there is no step to store; the update then keeps its former content.
    if (result.lastStep.size() != 0)
        update.insertBlockSolution(block, result.lastStep);
    // Without an iteration there is no new norm, and the member keeps its earlier value, 0.0 in a
    // fresh solver.
    if (result.iterations > 0)
        norm = result.norm;
    converged = result.converged;
    diverged = result.diverged;
    normHistory = result.normHistory;
    // The caller may change the solution or the time step before the next call, so a later step or
    // computeNorm has to assemble again.
    assembly->setAssembled(false);
}

// Returns the block's containers even for an unconverged or diverged loop; the outcome is in
// converged and diverged.
NonlinearSolver::Containers NonlinearSolver::solve(unsigned timeStep, const input::SimulationParameters& parameters)
{
    newtonLoop(timeStep, parameters);
    return linearSolver->getSolution();
}

// Assembles at the present solution, solves, then assembles again at the updated one. The second
// assembly is what makes a residual norm describe the new point; without it the norm would still
// measure the right-hand side from before the update.
NonlinearSolver::Containers NonlinearSolver::step(unsigned timeStep, const input::SimulationParameters& parameters)
{
    if (!assembly->isAssembled())
        runAssembly(timeStep, parameters);
    // Leaves the solution as it was and reports an infinite norm, which no finite tolerance
    // accepts.
    if (!systemIsFinite()) {
        norm = std::numeric_limits<double>::infinity();
        assembly->setAssembled(false);
        return linearSolver->getSolution();
    }
    {
        const phase::Scope timing(phase::LinearSolve);
        // Besides solving, this stores the update and adds it to the solution in full, so from
        // here on the matrix and right-hand side belong to the previous point.
        linearSolver->solve();
    }
    runAssembly(timeStep, parameters);
    norm = linearSolver->getNorm();
    assembly->setAssembled(false);
    return linearSolver->getSolution();
}

// Returns nothing: the outcome is left in converged, diverged, norm and normHistory.
void NonlinearSolver::solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters)
{
    newtonLoop(timeStep, parameters);
}

double NonlinearSolver::getNorm() { return norm; }

// Measures afresh from the present right-hand side, update and solution, but neither assembles nor
// stores the value in norm. After a change of the solution, a residual norm from here still
// reflects the last assembly.
double NonlinearSolver::getConvergenceNorm() { return linearSolver->getNorm(); }

double NonlinearSolver::computeNorm(unsigned timeStep, const input::SimulationParameters& parameters)
{
    // Assembling refreshes the right-hand side but not the stored update, so with a
    // solution-update criterion the norm still measures the last step taken.
    if (!assembly->isAssembled())
        runAssembly(timeStep, parameters);
    norm = linearSolver->getNorm();
    assembly->setAssembled(false);
    return norm;
}

std::unique_ptr<NonlinearSolver>
createNonlinearSolver(int blockIndex, const SolverBlock& blockData, const input::SimulationParameters& parameters,
                      const input::Config& config, Discretization& discretization,
                      std::shared_ptr<characterization::PostProcessingManager> postProcessing,
                      TransferLawMap* transferLawMap, SimulationInfo* simulationInfo)
{
    const auto& coupling = parameters.couplingElectric;
    // These are references into parameters, and the new solver's linear solver keeps the address
    // of convergence. parameters must therefore outlive the returned solver, as must blockData.
    const auto& convergence = coupling.convergenceParameters;
    const auto& linear = parameters.linearSolverParameters;
    // The type is compared as a number, so a value outside 0 to 2 reaches the default branch and
    // throws. Only types 1 and 2 use initialDelta.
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
