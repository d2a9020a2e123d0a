#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "fem/physics/solvers/SystemAssembly.h"

namespace input {
class SimulationParameters;
}

namespace fem {

class Dof;
class LinearSolver;

// F(x) and its Jacobian of one solver block for the trust-region minimisers: writes x into the
// current solution and assembles there. Also keeps the update unknowns at the step just tried
// and puts the accepted point back after a rejected candidate.
class VANTOFunctor {
public:
    VANTOFunctor(unsigned timeStep, unsigned blockIndex, SystemAssembly& assembly, Dof& solution, Dof& update,
                 Eigen::VectorXd& rightHandSide, SparseSystemMatrix& matrix,
                 const input::SimulationParameters& parameters);
    virtual ~VANTOFunctor();
    virtual bool operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f, SparseSystemMatrix& jacobian);

    void recordStep(const Eigen::VectorXd& h);
    // The system of the accepted point, without assembling: the minimiser holds it.
    void restore(const Eigen::VectorXd& x, const Eigen::VectorXd& f, const SparseSystemMatrix& jacobian);

    unsigned timeStep;
    unsigned blockIndex;
    SystemAssembly& assembly;
    Dof& solution;
    Dof& update;
    Eigen::VectorXd& rightHandSide;
    SparseSystemMatrix& matrix;
    const input::SimulationParameters& parameters;
};

// Solves the minimisers' systems with the block's linear solver.
class VANTOSolver {
public:
    explicit VANTOSolver(LinearSolver* solver_) : solver(solver_) {}
    Eigen::VectorXd solve(const SparseSystemMatrix& a, const Eigen::VectorXd& b);

    LinearSolver* solver;
};

} // namespace fem
