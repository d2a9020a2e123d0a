#pragma once

#include <memory>
#include <string>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "la/LinearSolver.h"

namespace fem {

class Discretization;

// Causes a direct solver can name when a system of one solver block cannot be solved.

// The electrodes of the block whose potential no Dirichlet or Robin node holds, as
// "the top electrode", "the bottom electrode" or both; empty when every one is held.
std::string electrodesWithoutFixedPotential(const Discretization& discretization, int blockIndex);

// The likely cause of a singular system: an electrode whose potential nothing fixes.
std::string singularSystemCause(const Discretization& discretization, int blockIndex);

// For a device of two sheets none of which a Dirichlet or Robin node holds, the text of the
// singular system this always gives (the coupling fixes only the voltage between them); otherwise
// empty. One sheet alone may be held by its coupling law and is not judged here.
std::string floatingDeviceCause(const Discretization& discretization);

// Empty when every entry of a and b is finite; otherwise where the first non-finite entry
// sits (matrix or right-hand side, electrode, quantity, node) and the term that produced it.
std::string describeNonFiniteEntry(const Discretization& discretization, int blockIndex,
                                   const la::SparseMatrix& a,
                                   const Eigen::VectorXd& b);

// Whether the block solves a temperature: its systems are not symmetric positive definite even
// where their values are symmetric, so they are factorised by LU.
bool blockHasTemperature(const Discretization& discretization, int blockIndex);

// The direct solver of one solver block, with what the model can tell about a system it cannot
// solve: a device whose sheets nothing holds is refused before the first factorisation, a
// non-finite entry is named before each, and a singular system gets its likely cause.
class DiagnosedSolver : public la::LinearSolver {
public:
    DiagnosedSolver(std::unique_ptr<la::LinearSolver> solver, const Discretization& discretization, int blockIndex);

    Eigen::VectorXd solve(const la::SparseMatrix& a, const Eigen::VectorXd& b) override;
    Eigen::VectorXd solveRecurring(const la::SparseMatrix& a, const Eigen::VectorXd& b) override;

    la::LinearSolver& inner() { return *solver; }

private:
    template <class Solve>
    Eigen::VectorXd diagnosed(const la::SparseMatrix& a, const Eigen::VectorXd& b, Solve&& solve);

    std::unique_ptr<la::LinearSolver> solver;
    const Discretization& discretization;
    int blockIndex;
    bool floatingChecked = false; // the conditions are bound once: judged at the first solve
    std::string floatingCause;
};

} // namespace fem
