#pragma once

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
    // Solves matrix × update = right-hand side, stores the update and adds it to the solution.
    virtual void solve() = 0;
    // Solves the given system; touches no solution.
    virtual Eigen::VectorXd solveSystem(const SparseMatrix& a, const Eigen::VectorXd& b) = 0;
    // Solves a Newton step's system; touches no solution. A solver that keeps an analysis for
    // the block's own system reuses it here.
    virtual Eigen::VectorXd solveStep(const SparseMatrix& a, const Eigen::VectorXd& b) { return solveSystem(a, b); }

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
