#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "la/LinearSolver.h"
#include "solve/BlockSystem.h"

namespace input {
class ConvergenceParameters;
class SimulationParameters;
} // namespace input

namespace solve {

// The iteration a block solver runs: damped Newton, or a trust-region minimiser of ½‖F‖²
// (Powell's dog-leg, Levenberg-Marquardt).
enum class BlockMethod { Newton, DogLeg, LevenbergMarquardt };

// The iteration on the system of one solver block, printing its progress and keeping the outcome
// (converged, diverged, the norms) and the last update. It only solves: storing and
// characterising is the step driver's.
class NonlinearSolver {
public:
    using Containers = solve::Containers;

    // The convergence parameters are read at every measure; they must outlive the solver.
    // initialDelta is the dog-leg's first trust radius, Levenberg-Marquardt's τ.
    NonlinearSolver(int blockIndex, const input::ConvergenceParameters& convergenceParameters,
                    std::unique_ptr<BlockSystem> system, std::unique_ptr<la::LinearSolver> linearSolver,
                    BlockMethod method = BlockMethod::Newton, double initialDelta = 1.0);
    NonlinearSolver(const NonlinearSolver&) = delete;
    NonlinearSolver& operator=(const NonlinearSolver&) = delete;
    virtual ~NonlinearSolver();

    // The iteration from the block's present values; returns them as containers. (Virtual for
    // the coupling tests, which log the order of the calls.)
    virtual Containers solve(unsigned timeStep, const input::SimulationParameters& parameters);
    // One step of the method, without printing and without touching converged or normHistory.
    virtual Containers step(unsigned timeStep, const input::SimulationParameters& parameters);
    // Re-evaluates the norm at the present values with the last update.
    virtual double computeNorm(unsigned timeStep, const input::SimulationParameters& parameters);
    double getNorm() const { return norm; }

    double norm = 0.0;
    int blockIndex;
    std::uint32_t maxIterations;
    double tolerance;
    BlockMethod method;
    double initialDelta;
    bool converged = false;
    // Set when the iteration reached a point where the system is not finite and no step back
    // from it helped; the step then ends unconverged.
    bool diverged = false;
    std::vector<double> normHistory;

    BlockSystem& getSystem() { return *system; }
    la::LinearSolver& getLinearSolver() { return *linearSolver; }
    // The negative residual in place: that of the last point evaluated, or accepted.
    const Eigen::VectorXd& getResidual() const { return negativeResidual; }
    // The last step taken or tried (zero before the first), which update measures compare.
    const Eigen::VectorXd& getUpdate() const { return update; }

    // "::", 75 hyphens, "::".
    static void printSeparatorLine();
    // ":: <label> diverged at step i (norm …)"
    static void printDivergence(const char* label, std::uint32_t i, double value);
    // ":: <label> step i of n, norm = …, tol = …"; leaves the stream in scientific notation with
    // precision 6.
    void printProgress(const char* label, std::uint32_t i, double value) const;

private:
    class Problem;
    class TimedLinearSolver;

    // The progress label of the method: "Newton", "Dogleg", "LM".
    const char* label() const;
    void newton(bool loop, unsigned timeStep, const input::SimulationParameters& parameters);
    void minimize(bool loop, unsigned timeStep, const input::SimulationParameters& parameters);
    double measure(const Eigen::VectorXd& x, const Eigen::VectorXd& step) const;

    const input::ConvergenceParameters& convergenceParameters;
    std::unique_ptr<BlockSystem> system;
    std::unique_ptr<la::LinearSolver> linearSolver;
    // The one system buffer of the block: the assembly writes into it, the linear solver reads it.
    la::SparseMatrix jacobian;
    Eigen::VectorXd negativeResidual;
    Eigen::VectorXd update;
};

} // namespace solve
