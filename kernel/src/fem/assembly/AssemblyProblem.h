#pragma once

#include <Eigen/Core>

#include "fem/assembly/SystemAssembly.h"
#include "nls/NonlinearProblem.h"

namespace input {
class SimulationParameters;
} // namespace input

namespace fem {

class Dof;

// One solver block's assembled system as a nonlinear problem: a point is written into the block
// of the solution (where the element terms read it), assembled there into the caller's buffers
// (which imposes the Dirichlet values) and read back.
class AssemblyProblem : public nls::NonlinearProblem {
public:
    AssemblyProblem(SystemAssembly& assembly, Dof& solution, unsigned block);

    // The time step and parameters the following evaluations assemble for.
    void setTimeStep(unsigned timeStep, const input::SimulationParameters& parameters);

    void evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian) override;
    // The right-hand side alone, into negativeResidual.
    void evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual) override;
    // Assembles at x without reading the point back.
    void evaluateAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian) override;
    // Writes x back into the block of the solution.
    void returnTo(const Eigen::VectorXd& x) override;

private:
    void assembleAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian);

    SystemAssembly& assembly;
    Dof& solution;
    unsigned block;
    unsigned timeStep = 0;
    const input::SimulationParameters* parameters = nullptr;
};

} // namespace fem
