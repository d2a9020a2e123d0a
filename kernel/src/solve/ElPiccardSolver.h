#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fem/BlockData.h"
#include "info/ConvergenceInfo.h"
#include "solve/StepContext.h"

namespace characterization {
class PostProcessingManager;
} // namespace characterization

namespace solve {

class NonlinearSolver;

// Picard iteration over all solver blocks: one nonlinear sub-solver per block, run one after
// another on the latest values of the others until every block's norm is below the tolerance.
class ElPiccardSolver {
public:
    // The post-processing may be absent (nothing is stored then); it must outlive the solver.
    ElPiccardSolver(const fem::SolverBlockStructurePtr& structure, const StepContext& step,
                    characterization::PostProcessingManager* postProcessing);
    // Over given sub-solvers, one per block of the structure.
    ElPiccardSolver(const fem::SolverBlockStructurePtr& structure, std::uint32_t maxIterations, double tolerance,
                    std::vector<std::unique_ptr<NonlinearSolver>> subSolvers,
                    characterization::PostProcessingManager* postProcessing,
                    meshing::MeshRefinementDefinition* refinementState, SimulationInfo* runRecord);
    ElPiccardSolver(const ElPiccardSolver&) = delete;
    ElPiccardSolver& operator=(const ElPiccardSolver&) = delete;
    virtual ~ElPiccardSolver();

    void solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters);
    void makeSubSolverNames(const fem::SolverBlockStructurePtr& structure);

    const std::vector<std::string>& getNames() const { return names; }

    std::uint32_t maxIterations;
    double tolerance;
    // The convergence record of the last solved time step.
    ConvergenceInfo lastRecord;

private:
    std::vector<std::unique_ptr<NonlinearSolver>> subSolvers;
    std::vector<std::string> names;
    characterization::PostProcessingManager* postProcessing;
    meshing::MeshRefinementDefinition* refinementState;
    SimulationInfo* runRecord;
};

} // namespace solve
