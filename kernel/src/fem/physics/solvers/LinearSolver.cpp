/*
 * Keeps the state that the linear solvers of a block share and the work that does not depend on
 * how the system is solved. The update and the solution live in two Dof objects reached through
 * the discretization; the matrix and right-hand side are shared with the caller. Once a derived
 * solver passes its x to storeUpdate, x is recorded as the update and added to the solution.
 * getNorm reads these objects as they stand, so its result belongs to the last assembly and the
 * last stored update.
 */
#include "fem/physics/solvers/LinearSolver.h"

#include <sstream>
#include <stdexcept>

#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/DofContainers.h"
#include "fem/physics/solvers/BiCGSTABSolver.h"
#include "fem/physics/solvers/MKLPardisoSolver.h"
#include "fem/physics/solvers/SparseLUSolver.h"
#include "nls/ConvergenceNorm.h"

namespace fem {

namespace {

[[noreturn]] void refuse(const std::string& text)
{
    // Logged before the throw, so the text is on record even if a caller catches the exception and
    // drops it.
    logging::LogService::log(text);
    throw std::invalid_argument(text);
}

[[noreturn]] void refuseType(const char* operation)
{
    std::ostringstream s;
    s << "Error: Please specify a valid convergence type!;"
      << "In LinearSolver::" << operation << "(... " << std::endl;
    refuse(s.str());
}

} // namespace

// Keeps convergenceParameters as a plain pointer and reads it at each getNorm, so the object must
// outlive this solver.
LinearSolver::LinearSolver(int blockIndex, const input::ConvergenceParameters* convergenceParameters,
                           Discretization& discretization, const std::shared_ptr<SparseMatrix>& matrix,
                           const std::shared_ptr<Eigen::VectorXd>& rightHandSide, SimulationInfo* simulationInfo)
    : blockIndex(blockIndex), convergenceParameters(convergenceParameters),
      solution(discretization.getSolutionMap()->getSecondSolution()), update(discretization.getDof()), matrix(matrix),
      rightHandSide(rightHandSide), simulationInfo(simulationInfo)
{
}

LinearSolver::~LinearSolver() = default;

void LinearSolver::updateSolution()
{
    // Adds the stored update each time it runs: a second call without a new update moves the
    // solution by the same step again.
    solution->insertBlockSolution(blockIndex,
                                  solution->getBlockSolution(blockIndex) + update->getBlockSolution(blockIndex));
}

void LinearSolver::storeUpdate(const Eigen::VectorXd& x)
{
    // The update goes in first because updateSolution reads it back from there rather than taking
    // x.
    update->insertBlockSolution(blockIndex, x);
    updateSolution();
}

std::vector<std::shared_ptr<Container>> LinearSolver::getSolution()
{
    return createBlockContainers(*solution, static_cast<unsigned>(blockIndex));
}

double LinearSolver::getNorm()
{
    const input::ConvergenceType type = convergenceParameters->type;
    const char* operation = nullptr;
    // A norm outside the four cases leaves operation null, which the check below turns into an
    // error. Otherwise the name serves only for the message about an invalid type.
    switch (convergenceParameters->norm) {
    case input::NormType::L1: operation = "getL1Norm"; break;
    case input::NormType::L2: operation = "getL2Norm"; break;
    case input::NormType::LMax: operation = "getLMaxNorm"; break;
    case input::NormType::RMS: operation = "getRMSNorm"; break;
    }
    if (operation == nullptr) {
        std::ostringstream s;
        s << "Error: Only the ConvergenceNorm::L1, L2, Lmax and RMS norms are currently supported!;"
          << "In LinearSolver::getNorm(... " << std::endl;
        refuse(s.str());
    }
    switch (type) {
    case input::ConvergenceType::AbsoluteResidual:
    case input::ConvergenceType::RelativeResidual:
    case input::ConvergenceType::AbsoluteSolutionUpdate:
    case input::ConvergenceType::RelativeSolutionUpdate: break;
    default: refuseType(operation);
    }
    // The residual forms measure the right-hand side, which is the negative residual after an
    // assembly; the block norms are taken in place, as the solution holds them.
    const auto& block = solution->getSolverBlocks()[static_cast<std::size_t>(blockIndex)];
    // The block covers start up to but not including end: start 10 and end 25 give size 15,
    // entries 10 to 24.
    const Eigen::Index start = block.start;
    const Eigen::Index size = block.end - block.start;
    // The casts carry over the numeric values, so the enumerators of the input types and of
    // nls::Norm and nls::Measure must keep matching numbers. The right-hand side goes in whole,
    // while update and solution are cut to the block.
    return nls::convergenceNorm(static_cast<nls::Norm>(convergenceParameters->norm), static_cast<nls::Measure>(type),
                                *rightHandSide, update->getSolutionVector()->segment(start, size),
                                solution->getSolutionVector()->segment(start, size));
}

std::unique_ptr<LinearSolver>
createLinearSolver(int blockIndex, const input::ConvergenceParameters* convergenceParameters,
                   const input::LinearSolverParameters& linearSolverParameters, Discretization& discretization,
                   const std::shared_ptr<LinearSolver::SparseMatrix>& matrix,
                   const std::shared_ptr<Eigen::VectorXd>& rightHandSide, SimulationInfo* simulationInfo)
{
    const std::string& name = linearSolverParameters.solverName;
    // The comparison is case-sensitive and an unknown name raises no error: "sparselu" ends up at
    // the default solver below.
    if (name == "BiCGSTAB")
        return std::make_unique<BiCGSTABSolver>(blockIndex, convergenceParameters, discretization, matrix,
                                                rightHandSide, simulationInfo);
    if (name == "SparseLU")
        return std::make_unique<SparseLUSolver>(blockIndex, convergenceParameters, discretization, matrix,
                                                rightHandSide, simulationInfo);
    return std::make_unique<MKLPardisoSolver>(blockIndex, convergenceParameters, discretization, matrix, rightHandSide,
                                              simulationInfo);
}

} // namespace fem
