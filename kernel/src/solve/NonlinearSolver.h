#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "core/PhaseTimes.h"
#include "fem/BlockData.h"
#include "la/LinearSolver.h"
#include "solve/BlockSystem.h"

class SimulationInfo;

namespace core {
class Config;
} // namespace core

namespace input {
class ConvergenceParameters;
class SimulationParameters;
} // namespace input

namespace fem {
class Discretization;
class TransferLawMap;
} // namespace fem

namespace solve {

// Newton iteration on the system of one solver block, printing its progress and keeping the
// outcome (converged, diverged, the norms); base of the two trust-region solvers. It only
// solves: storing and characterising is the step driver's.
class NonlinearSolver {
public:
    using Containers = solve::Containers;

    // The convergence parameters are read at every measure; they must outlive the solver.
    NonlinearSolver(int blockIndex, const input::ConvergenceParameters& convergenceParameters,
                    std::unique_ptr<BlockSystem> system, std::unique_ptr<la::LinearSolver> linearSolver);
    NonlinearSolver(const NonlinearSolver&) = delete;
    NonlinearSolver& operator=(const NonlinearSolver&) = delete;
    virtual ~NonlinearSolver();

    // The iteration from the block's present values; returns them as containers.
    virtual Containers solve(unsigned timeStep, const input::SimulationParameters& parameters);
    // One Newton step, without printing and without touching converged or normHistory.
    virtual Containers step(unsigned timeStep, const input::SimulationParameters& parameters);
    // Re-evaluates the norm at the present values.
    virtual double computeNorm(unsigned timeStep, const input::SimulationParameters& parameters);
    double getNorm() const { return norm; }
    // The measure of the system in place, its values and their last update, without evaluating.
    double getConvergenceNorm() const;

    double norm = 0.0;
    int blockIndex;
    std::uint32_t maxIterations;
    double tolerance;
    bool converged = false;
    // Set when the iteration reached a point where the system is not finite and no step back
    // from it helped; the step then ends unconverged.
    bool diverged = false;
    std::vector<double> normHistory;

    BlockSystem& getSystem() { return *system; }
    la::LinearSolver& getLinearSolver() { return *linearSolver; }
    // The negative residual in place: that of the last point evaluated, or accepted.
    const Eigen::VectorXd& getResidual() const { return negativeResidual; }

    // "::", 75 hyphens, "::".
    static void printSeparatorLine();
    // ":: <label> diverged at step i (norm …)"
    static void printDivergence(const char* label, std::uint32_t i, double value);
    // ":: <label> step i of n, norm = …, tol = …"; leaves the stream in scientific notation with
    // precision 6.
    void printProgress(const char* label, std::uint32_t i, double value) const;

protected:
    // The block's system as the nonlinear solvers see it: evaluations timed as assembly, and the
    // input's convergence measure, which keeps each step as the block's update.
    class Problem;
    // Linear solves timed as such.
    class TimedLinearSolver;

    // The system at the block's present values, which come back with the Dirichlet values.
    Eigen::VectorXd evaluateHere(Problem& problem);
    double measure(const Eigen::VectorXd& x, const Eigen::VectorXd& update) const;

    const input::ConvergenceParameters& convergenceParameters;
    std::unique_ptr<BlockSystem> system;
    std::unique_ptr<la::LinearSolver> linearSolver;
    // The one system buffer of the block: the assembly writes into it, the linear solver reads it.
    la::SparseMatrix jacobian;
    Eigen::VectorXd negativeResidual;
};

class NonlinearSolver::Problem : public nls::NonlinearProblem {
public:
    explicit Problem(NonlinearSolver& solver) : solver(solver), system(*solver.system) {}

    void evaluate(Eigen::VectorXd& x, Eigen::VectorXd& r, nls::SparseMatrix& j) override
    {
        const phase::Scope timing(phase::Assembly);
        system.evaluate(x, r, j);
    }
    void evaluateAt(const Eigen::VectorXd& x, Eigen::VectorXd& r, nls::SparseMatrix& j) override
    {
        const phase::Scope timing(phase::Assembly);
        system.evaluateAt(x, r, j);
    }
    void evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& r) override
    {
        const phase::Scope timing(phase::ResidualEvaluation);
        system.evaluateResidual(x, r);
    }
    void returnTo(const Eigen::VectorXd& x) override { system.returnTo(x); }
    double convergenceNorm(const Eigen::VectorXd& x, const Eigen::VectorXd& step,
                           const Eigen::VectorXd& /*negativeResidual*/) override
    {
        system.storeUpdate(step);
        return solver.measure(x, step);
    }

private:
    NonlinearSolver& solver;
    BlockSystem& system;
};

class NonlinearSolver::TimedLinearSolver : public la::LinearSolver {
public:
    explicit TimedLinearSolver(la::LinearSolver& solver) : solver(solver) {}
    Eigen::VectorXd solve(const la::SparseMatrix& a, const Eigen::VectorXd& b) override
    {
        const phase::Scope timing(phase::LinearSolve);
        return solver.solve(a, b);
    }
    Eigen::VectorXd solveRecurring(const la::SparseMatrix& a, const Eigen::VectorXd& b) override
    {
        const phase::Scope timing(phase::LinearSolve);
        return solver.solveRecurring(a, b);
    }

private:
    la::LinearSolver& solver;
};

// newton → NonlinearSolver, powell-dog-leg → DogLegNonlinearSolver, levenberg-marquardt →
// LevenbergMarquardtNonlinearSolver; any other type: "Unsupported nonlinear solver requested".
// The block's system is its global assembly over the discretisation, the linear solver the
// input's, with the model's diagnosis of a failed direct solve.
std::unique_ptr<NonlinearSolver> createNonlinearSolver(int blockIndex, const fem::SolverBlock& blockData,
                                                       const input::SimulationParameters& parameters,
                                                       const core::Config& config, fem::Discretization& discretization,
                                                       const fem::TransferLawMap* transferLawMap);

} // namespace solve
