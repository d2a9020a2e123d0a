/*
 * Connects one block's assembled system to the generic Newton and trust-region solvers and keeps
 * the outcome between calls. Problem forwards evaluations to the block system and
 * TimedLinearSolver forwards linear solves, both adding timing. solve() iterates to the end,
 * step() takes a single step for an outer coupling loop, and computeNorm() measures again after
 * other blocks have changed. All three share the residual, Jacobian and update members. The norm
 * is computed from these, so the residual must have been evaluated at the point being measured.
 */
#include "solve/NonlinearSolver.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "core/PhaseTimes.h"
#include "input/ConvergenceParameters.h"
#include "input/SimulationParameters.h"
#include "nls/NewtonSolver.h"
#include "nls/TrustRegionSolver.h"
#include "solve/BlockConvergenceNorm.h"

namespace solve {

// The block's system at the time step being solved, as the nonlinear solvers see it: evaluations
// timed as assembly, and the input's convergence measure.
class NonlinearSolver::Problem : public nls::NonlinearProblem {
public:
    Problem(NonlinearSolver& solver, unsigned timeStep, const input::SimulationParameters& parameters)
        : solver(solver), timeStep(timeStep), parameters(parameters)
    {
    }

    // x is passed on as non-const because the assembly imposes the Dirichlet values in it; callers
    // continue from the changed vector.
    void evaluate(Eigen::VectorXd& x, Eigen::VectorXd& r, la::SparseMatrix& j) override
    {
        const phase::Scope timing(phase::Assembly);
        solver.system->evaluate(timeStep, parameters, x, r, j);
    }
    // Has its own timing phase, so evaluations without a Jacobian are not counted as assembly.
    void evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& r) override
    {
        const phase::Scope timing(phase::ResidualEvaluation);
        solver.system->evaluateResidual(timeStep, parameters, x, r);
    }
    // The residual argument is ignored because measure() reads the block's own member. The two
    // agree only because useBuffers hands that member to the solver as its working buffer.
    double convergenceNorm(const Eigen::VectorXd& x, const Eigen::VectorXd& step,
                           const Eigen::VectorXd& /*negativeResidual*/) override
    {
        return solver.measure(x, step);
    }

private:
    NonlinearSolver& solver;
    unsigned timeStep;
    const input::SimulationParameters& parameters;
};

// Linear solves timed as such.
class NonlinearSolver::TimedLinearSolver : public la::LinearSolver {
public:
    // Holds a reference only; the block keeps ownership of the wrapped solver, which must outlive
    // this object.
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

// update is sized from the system member, which works because system is declared before update and
// so is initialised first. The zero vector lets computeNorm run before any step has been taken.
NonlinearSolver::NonlinearSolver(int blockIndex_, const input::ConvergenceParameters& convergenceParameters_,
                                 std::unique_ptr<BlockSystem> system_, std::unique_ptr<la::LinearSolver> linearSolver_,
                                 BlockMethod method_, double initialDelta_)
    : blockIndex(blockIndex_), maxIterations(convergenceParameters_.maxIterations),
      tolerance(convergenceParameters_.tolerance), method(method_), initialDelta(initialDelta_),
      convergenceParameters(convergenceParameters_), system(std::move(system_)), linearSolver(std::move(linearSolver_)),
      update(Eigen::VectorXd::Zero(system->values().size()))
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
    // NaN is written out by hand because streams may print it with a sign or in another spelling,
    // depending on the platform.
    if (std::isnan(value))
        std::cout << "nan";
    else
        std::cout << std::scientific << std::setprecision(6) << value;
    std::cout << ")" << std::endl;
}

const char* NonlinearSolver::label() const
{
    switch (method) {
    case BlockMethod::DogLeg: return "Dogleg";
    case BlockMethod::LevenbergMarquardt: return "LM";
    case BlockMethod::Newton: break;
    }
    return "Newton";
}

// Combines the given point and step with the stored negative residual, so an evaluation at x has
// to come first.
double NonlinearSolver::measure(const Eigen::VectorXd& x, const Eigen::VectorXd& step) const
{
    return blockConvergenceNorm(convergenceParameters, negativeResidual, step, x);
}

NonlinearSolver::Containers NonlinearSolver::solve(unsigned timeStep, const input::SimulationParameters& parameters)
{
    if (method == BlockMethod::Newton)
        newton(true, timeStep, parameters);
    else
        minimize(true, timeStep, parameters);
    return system->containers();
}

NonlinearSolver::Containers NonlinearSolver::step(unsigned timeStep, const input::SimulationParameters& parameters)
{
    if (method == BlockMethod::Newton)
        newton(false, timeStep, parameters);
    else
        minimize(false, timeStep, parameters);
    return system->containers();
}

double NonlinearSolver::computeNorm(unsigned timeStep, const input::SimulationParameters& parameters)
{
    Problem problem(*this, timeStep, parameters);
    // Works on a copy of the values. The evaluation overwrites the stored residual and Jacobian,
    // while update stays that of the last step.
    Eigen::VectorXd x = system->values();
    problem.evaluate(x, negativeResidual, jacobian);
    norm = measure(x, update);
    return norm;
}

// With loop set, the damped iteration runs to its end and reports progress. Without it, one
// undamped step is taken, silently, and converged, diverged and normHistory stay as they were.
void NonlinearSolver::newton(bool loop, unsigned timeStep, const input::SimulationParameters& parameters)
{
    Problem problem(*this, timeStep, parameters);
    if (!loop) {
        // One full step from the system at the present values, which come back with the
        // Dirichlet values; the block keeps the point through its evaluation.
        Eigen::VectorXd x = system->values();
        problem.evaluate(x, negativeResidual, jacobian);
        // Stops before the linear solve, which could do nothing useful with such entries. The
        // infinite norm lies above any finite tolerance, so an outer loop cannot take the block
        // for converged; update keeps the previous step.
        if (!nls::isFinite(negativeResidual, jacobian)) {
            norm = std::numeric_limits<double>::infinity();
            return;
        }
        {
            const phase::Scope timing(phase::LinearSolve);
            update = linearSolver->solveRecurring(jacobian, negativeResidual);
        }
        x += update;
        // The second evaluation brings the residual to the new point, so that the norm belongs to
        // the values just reached and not to those before the step. It also moves the block to
        // that point.
        problem.evaluate(x, negativeResidual, jacobian);
        norm = measure(x, update);
        return;
    }
    converged = false;
    diverged = false;
    normHistory.clear();
    printSeparatorLine();
    TimedLinearSolver timed(*linearSolver);
    nls::NewtonSolver solver(problem, timed, maxIterations, tolerance);
    // The solver works directly in the block's members. Both measure() during the iteration and
    // nonFiniteEntry() after it read their results from there.
    solver.useBuffers(negativeResidual, jacobian);
    solver.setCallback([this](const nls::Progress& progress) {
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
    const nls::NewtonResult result = solver.solve(x);
    // Damped steps never reach a point where the system is not finite, so such a start point
    // comes from the input itself: name the term instead of calling it a divergence.
    if (result.nonFiniteStart)
        throw std::runtime_error(system->nonFiniteEntry(jacobian, negativeResidual));
    system->store(x);
    // An empty lastStep means that no step was computed. The old update is kept then, because
    // later measures need a vector of the block's size.
    if (result.lastStep.size() != 0)
        update = result.lastStep;
    // With zero iterations there is no new norm, and the value from the previous call stays.
    if (result.iterations > 0)
        norm = result.norm;
    converged = result.converged;
    diverged = result.diverged;
    normHistory = result.normHistory;
}

// The trust-region counterpart of newton(). Both modes share one path here: a single step is
// simply a run limited to one iteration.
void NonlinearSolver::minimize(bool loop, unsigned timeStep, const input::SimulationParameters& parameters)
{
    if (loop) {
        converged = false;
        diverged = false;
        normHistory.clear();
        printSeparatorLine();
    }
    Problem problem(*this, timeStep, parameters);
    // The start point as the assembly leaves it (Dirichlet values imposed); the minimiser then
    // evaluates there once more.
    Eigen::VectorXd x = system->values();
    problem.evaluate(x, negativeResidual, jacobian);
    TimedLinearSolver timed(*linearSolver);
    const auto kind =
        method == BlockMethod::DogLeg ? nls::TrustRegionMethod::DogLeg : nls::TrustRegionMethod::LevenbergMarquardt;
    // The solver is built anew on each call, so every step() starts again from initialDelta; no
    // radius or damping is carried over from the step before.
    nls::TrustRegionSolver solver(problem, timed, kind, loop ? maxIterations : 1, tolerance, initialDelta);
    solver.useBuffers(negativeResidual, jacobian);
    // Without a callback the solver reports nothing, which keeps single steps silent.
    if (loop)
        solver.setCallback([this](const nls::Progress& progress) {
            // Any event other than a regular step is printed as a divergence.
            if (progress.kind == nls::Progress::Kind::Step)
                printProgress(label(), progress.iteration, progress.norm);
            else
                printDivergence(label(), progress.iteration, progress.norm);
        });
    const nls::TrustRegionResult result = solver.solve(x);
    // The block holds the last point evaluated, which may be a rejected candidate: it keeps the
    // accepted one.
    system->store(x);
    if (result.lastStep.size() != 0)
        update = result.lastStep;
    if (result.iterations > 0)
        norm = result.norm;
    // After a single step these members still describe the last full solve(); the caller judges a
    // step by its norm.
    if (loop) {
        converged = result.converged;
        diverged = result.diverged;
        normHistory = result.normHistory;
    }
}

} // namespace solve
