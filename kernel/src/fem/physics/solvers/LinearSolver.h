#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "input/ConvergenceParameters.h"
#include "input/LinearSolverParameters.h"

class SimulationInfo;

namespace fem {

class Container;
class Discretization;
class Dof;

// Solves the shared Newton system of one solver block, applies the update to the current
// solution and measures convergence.
class LinearSolver {
public:
    using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

    LinearSolver(int blockIndex, const input::ConvergenceParameters* convergenceParameters,
                 Discretization& discretization, const std::shared_ptr<SparseMatrix>& matrix,
                 const std::shared_ptr<Eigen::VectorXd>& rightHandSide, SimulationInfo* simulationInfo);
    virtual ~LinearSolver();
    LinearSolver(const LinearSolver&) = delete;
    LinearSolver& operator=(const LinearSolver&) = delete;

    virtual void updateSolution();
    virtual std::vector<std::shared_ptr<Container>> getSolution();
    virtual double getNorm();
    virtual std::ostream& printSystemMatrix(std::ostream& out);
    virtual std::ostream& printRhs(std::ostream& out);
    virtual std::ostream& printSolution(std::ostream& out);
    virtual std::ostream& printDelta(std::ostream& out);
    // Solves matrix × update = right-hand side, stores the update and adds it to the solution.
    virtual void solve() = 0;
    // Solves the given system; touches no solution.
    virtual Eigen::VectorXd solveSystem(const SparseMatrix& a, const Eigen::VectorXd& b) = 0;
    // Solves a Newton step's system; touches no solution. A solver that keeps an analysis for
    // the block's own system reuses it here.
    virtual Eigen::VectorXd solveStep(const SparseMatrix& a, const Eigen::VectorXd& b) { return solveSystem(a, b); }

    virtual double getL1Norm(input::ConvergenceType type);
    virtual double getL2Norm(input::ConvergenceType type);
    virtual double getLMaxNorm(input::ConvergenceType type);
    virtual double getRMSNorm(input::ConvergenceType type);

    virtual double getL1AbsoluteResidualNorm();
    virtual double getL1RelativeResidualNorm();
    virtual double getL1AbsoluteUpdateNorm();
    virtual double getL1RelativeUpdateNorm();
    virtual double getL2AbsoluteResidualNorm();
    virtual double getL2RelativeResidualNorm();
    virtual double getL2AbsoluteUpdateNorm();
    virtual double getL2RelativeUpdateNorm();
    virtual double getLMaxAbsoluteResidualNorm();
    virtual double getLMaxRelativeResidualNorm();
    virtual double getLMaxAbsoluteUpdateNorm();
    virtual double getLMaxRelativeUpdateNorm();
    virtual double getRMSAbsoluteResidualNorm();
    virtual double getRMSRelativeResidualNorm();
    virtual double getRMSAbsoluteUpdateNorm();
    virtual double getRMSRelativeUpdateNorm();

    int getBlockIndex() const { return blockIndex; }

protected:
    // Writes x as the block's update and adds it to the solution.
    void storeUpdate(const Eigen::VectorXd& x);

    int blockIndex;
    const input::ConvergenceParameters* convergenceParameters;
    std::shared_ptr<Dof> solution;
    std::shared_ptr<Dof> update;
    std::shared_ptr<SparseMatrix> matrix;
    std::shared_ptr<Eigen::VectorXd> rightHandSide;
    SimulationInfo* simulationInfo;
};

// "BiCGSTAB" and "SparseLU" (exactly) select those solvers; any other name the default direct solver.
std::unique_ptr<LinearSolver>
createLinearSolver(int blockIndex, const input::ConvergenceParameters* convergenceParameters,
                   const input::LinearSolverParameters& linearSolverParameters, Discretization& discretization,
                   const std::shared_ptr<LinearSolver::SparseMatrix>& matrix,
                   const std::shared_ptr<Eigen::VectorXd>& rightHandSide, SimulationInfo* simulationInfo);

} // namespace fem
