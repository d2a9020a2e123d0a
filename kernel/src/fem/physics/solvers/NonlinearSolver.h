#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "fem/BlockData.h"
#include "fem/physics/solvers/SystemAssembly.h"

class SimulationInfo;

namespace input {
class Config;
class ConvergenceParameters;
class CouplingParameters;
class LinearSolverParameters;
class SimulationParameters;
} // namespace input

namespace characterization {
class PostProcessingManager;
} // namespace characterization

namespace fem {

class Container;
class Discretization;
class LinearSolver;
class TransferLawMap;

// Newton iteration on the system of one solver block; base of the two trust-region solvers.
class NonlinearSolver {
public:
    using SparseMatrix = SparseSystemMatrix;
    using Containers = std::vector<std::shared_ptr<Container>>;

    // Builds the block's global assembler and the linear solver of the input's name.
    NonlinearSolver(int blockIndex, const SolverBlock& blockData,
                    const input::ConvergenceParameters& convergenceParameters,
                    const input::LinearSolverParameters& linearSolverParameters,
                    const input::CouplingParameters& couplingParameters, const input::Config& config,
                    Discretization& discretization,
                    std::shared_ptr<characterization::PostProcessingManager> postProcessing,
                    TransferLawMap* transferLawMap, SimulationInfo* simulationInfo);
    // Over a given assembly and linear solver that share matrix and right-hand side.
    NonlinearSolver(int blockIndex, const SolverBlock& blockData,
                    const input::ConvergenceParameters& convergenceParameters, Discretization& discretization,
                    std::shared_ptr<SparseMatrix> matrix, std::shared_ptr<Eigen::VectorXd> rightHandSide,
                    std::unique_ptr<SystemAssembly> assembly, std::unique_ptr<LinearSolver> linearSolver,
                    std::shared_ptr<characterization::PostProcessingManager> postProcessing,
                    TransferLawMap* transferLawMap, SimulationInfo* simulationInfo);
    NonlinearSolver(const NonlinearSolver&) = delete;
    NonlinearSolver& operator=(const NonlinearSolver&) = delete;
    virtual ~NonlinearSolver();

    virtual Containers solve(unsigned timeStep, const input::SimulationParameters& parameters);
    // One Newton step, without printing and without touching converged or normHistory.
    virtual Containers step(unsigned timeStep, const input::SimulationParameters& parameters);
    // The loop alone: the step driver decides about storage and characterisation.
    virtual void solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters);
    virtual double getNorm();
    virtual double getConvergenceNorm();
    // Re-evaluates the norm at the present solution, assembling unless already assembled there.
    virtual double computeNorm(unsigned timeStep, const input::SimulationParameters& parameters);

    double norm = 0.0;
    int blockIndex;
    const SolverBlock& blockData;
    std::uint32_t maxIterations;
    double tolerance;
    bool converged = false;
    // Set when the iteration reached a point where the system is not finite and no step back
    // from it helped; the step then ends unconverged.
    bool diverged = false;
    std::vector<double> normHistory;

    SystemAssembly& getAssembly() { return *assembly; }
    LinearSolver& getLinearSolver() { return *linearSolver; }

    // "::", 75 hyphens, "::".
    static void printSeparatorLine();
    // ":: <label> diverged at step i (norm …)"
    static void printDivergence(const char* label, std::uint32_t i, double value);
    // ":: <label> step i of n, norm = …, tol = …"; leaves the stream in scientific notation with
    // precision 6.
    void printProgress(const char* label, std::uint32_t i, double value) const;

protected:
    void runAssembly(unsigned timeStep, const input::SimulationParameters& parameters);
    // The damped Newton iteration over the block's assembled system, printing its progress.
    void newtonLoop(unsigned timeStep, const input::SimulationParameters& parameters);
    // Whether the assembled matrix and right-hand side hold finite numbers only; a linear solve
    // of anything else cannot give a usable update.
    bool systemIsFinite() const;

    std::shared_ptr<SparseMatrix> matrix;
    std::shared_ptr<Eigen::VectorXd> rightHandSide;
    std::unique_ptr<SystemAssembly> assembly;
    std::unique_ptr<LinearSolver> linearSolver;
    std::shared_ptr<characterization::PostProcessingManager> postProcessing;
    Discretization* discretization;
    TransferLawMap* transferLawMap;
    SimulationInfo* simulationInfo;
};

// newton → NonlinearSolver, powell-dog-leg → DogLegNonlinearSolver, levenberg-marquardt →
// LevenbergMarquardtNonlinearSolver; any other type: "Unsupported nonlinear solver requested".
std::unique_ptr<NonlinearSolver>
createNonlinearSolver(int blockIndex, const SolverBlock& blockData, const input::SimulationParameters& parameters,
                      const input::Config& config, Discretization& discretization,
                      std::shared_ptr<characterization::PostProcessingManager> postProcessing,
                      TransferLawMap* transferLawMap, SimulationInfo* simulationInfo);

} // namespace fem
