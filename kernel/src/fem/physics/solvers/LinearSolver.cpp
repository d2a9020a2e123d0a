#include "fem/physics/solvers/LinearSolver.h"

#include <cmath>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/DofContainers.h"
#include "fem/physics/solvers/BiCGSTABSolver.h"
#include "fem/physics/solvers/MKLPardisoSolver.h"
#include "fem/physics/solvers/SparseLUSolver.h"

namespace fem {

namespace {

// Below this a denominator counts as zero and the absolute value is returned instead.
constexpr double relativeFloor = 2.220446049250313e-14;

double over(double a, double b) { return b > relativeFloor ? a / b : a; }

double l1(const Eigen::VectorXd& v) { return v.size() == 0 ? 0.0 : v.lpNorm<1>(); }
double lmax(const Eigen::VectorXd& v) { return v.size() == 0 ? 0.0 : v.lpNorm<Eigen::Infinity>(); }
double l2(const Eigen::VectorXd& v)
{
    if (v.size() == 0)
        return 0.0;
    const double value = v.norm();
    // Squares of finite entries can overflow where the norm itself does not.
    return std::isfinite(value) || !v.allFinite() ? value : v.stableNorm();
}
double rms(const Eigen::VectorXd& v)
{
    return v.size() == 0 ? 0.0 : std::sqrt(v.squaredNorm() / static_cast<double>(v.size()));
}

[[noreturn]] void refuse(const std::string& text)
{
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
    solution->insertBlockSolution(blockIndex,
                                  solution->getBlockSolution(blockIndex) + update->getBlockSolution(blockIndex));
}

void LinearSolver::storeUpdate(const Eigen::VectorXd& x)
{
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
    switch (convergenceParameters->norm) {
    case input::NormType::L1: return getL1Norm(type);
    case input::NormType::L2: return getL2Norm(type);
    case input::NormType::LMax: return getLMaxNorm(type);
    case input::NormType::RMS: return getRMSNorm(type);
    }
    std::ostringstream s;
    s << "Error: Only the ConvergenceNorm::L1, L2, Lmax and RMS norms are currently supported!;"
      << "In LinearSolver::getNorm(... " << std::endl;
    refuse(s.str());
}

std::ostream& LinearSolver::printSystemMatrix(std::ostream& out)
{
    return out << "Global system matrix " << std::endl << *matrix << std::endl << std::endl;
}

std::ostream& LinearSolver::printRhs(std::ostream& out)
{
    return out << "Global right hand side vector " << std::endl << *rightHandSide << std::endl << std::endl;
}

std::ostream& LinearSolver::printSolution(std::ostream& out)
{
    return out << "Global solution vector " << std::endl
               << solution->getBlockSolution(blockIndex) << std::endl
               << std::endl;
}

std::ostream& LinearSolver::printDelta(std::ostream& out)
{
    return out << "Global solution delta " << std::endl
               << update->getBlockSolution(blockIndex) << std::endl
               << std::endl;
}

#define VANTO_NORM_DISPATCH(Name, Kind)                                                                                \
    double LinearSolver::get##Name##Norm(input::ConvergenceType type)                                                  \
    {                                                                                                                  \
        switch (type) {                                                                                                \
        case input::ConvergenceType::AbsoluteResidual: return get##Kind##AbsoluteResidualNorm();                       \
        case input::ConvergenceType::RelativeResidual: return get##Kind##RelativeResidualNorm();                       \
        case input::ConvergenceType::AbsoluteSolutionUpdate: return get##Kind##AbsoluteUpdateNorm();                   \
        case input::ConvergenceType::RelativeSolutionUpdate: return get##Kind##RelativeUpdateNorm();                   \
        }                                                                                                              \
        refuseType("get" #Name "Norm");                                                                                \
    }

VANTO_NORM_DISPATCH(L1, L1)
VANTO_NORM_DISPATCH(L2, L2)
VANTO_NORM_DISPATCH(LMax, LMax)
VANTO_NORM_DISPATCH(RMS, RMS)
#undef VANTO_NORM_DISPATCH

// The residual forms measure the right-hand side, which is the negative residual after an assembly.
double LinearSolver::getL1AbsoluteResidualNorm() { return l1(*rightHandSide); }
double LinearSolver::getL1RelativeResidualNorm()
{
    return over(l1(*rightHandSide), l1(solution->getBlockSolution(blockIndex)));
}
double LinearSolver::getL1AbsoluteUpdateNorm() { return l1(update->getBlockSolution(blockIndex)); }
double LinearSolver::getL1RelativeUpdateNorm()
{
    return over(l1(update->getBlockSolution(blockIndex)), l1(solution->getBlockSolution(blockIndex)));
}

double LinearSolver::getL2AbsoluteResidualNorm() { return l2(*rightHandSide); }
double LinearSolver::getL2RelativeResidualNorm()
{
    return over(l2(*rightHandSide), solution->getBlockSolutionL2Norm(blockIndex));
}
double LinearSolver::getL2AbsoluteUpdateNorm() { return update->getBlockSolutionL2Norm(blockIndex); }
double LinearSolver::getL2RelativeUpdateNorm()
{
    return over(update->getBlockSolutionL2Norm(blockIndex), solution->getBlockSolutionL2Norm(blockIndex));
}

double LinearSolver::getLMaxAbsoluteResidualNorm() { return lmax(*rightHandSide); }
double LinearSolver::getLMaxRelativeResidualNorm()
{
    return over(lmax(*rightHandSide), lmax(solution->getBlockSolution(blockIndex)));
}
double LinearSolver::getLMaxAbsoluteUpdateNorm() { return lmax(update->getBlockSolution(blockIndex)); }
double LinearSolver::getLMaxRelativeUpdateNorm()
{
    return over(lmax(update->getBlockSolution(blockIndex)), lmax(solution->getBlockSolution(blockIndex)));
}

double LinearSolver::getRMSAbsoluteResidualNorm() { return rms(*rightHandSide); }
double LinearSolver::getRMSRelativeResidualNorm()
{
    return over(rms(*rightHandSide), solution->getBlockSolutionRmsNorm(blockIndex));
}
double LinearSolver::getRMSAbsoluteUpdateNorm() { return update->getBlockSolutionRmsNorm(blockIndex); }
double LinearSolver::getRMSRelativeUpdateNorm()
{
    return over(update->getBlockSolutionRmsNorm(blockIndex), solution->getBlockSolutionRmsNorm(blockIndex));
}

std::unique_ptr<LinearSolver>
createLinearSolver(int blockIndex, const input::ConvergenceParameters* convergenceParameters,
                   const input::LinearSolverParameters& linearSolverParameters, Discretization& discretization,
                   const std::shared_ptr<LinearSolver::SparseMatrix>& matrix,
                   const std::shared_ptr<Eigen::VectorXd>& rightHandSide, SimulationInfo* simulationInfo)
{
    const std::string& name = linearSolverParameters.solverName;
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
