#pragma once

#include <memory>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "fem/BlockData.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/LocalAssembler.h"
#include "la/SparseMatrix.h"

namespace la {
class SparsityPattern;
}

namespace fem {

class ConditionMap;
class Element;
class NeumannCondition;
class RobinCondition;
class SolutionMap;

// The boundary loads of one two-node line, per node, as inflow: the one integration of these
// terms, for the assembly and for the contact currents taken from the residual.
// A scalar Neumann value g scaled by the time weights (g (w.current + w.previous)): +∫ g N_i.
Eigen::Vector2d neumannLineLoad(const Element& line, double scaledValue);
// A Robin flux at the line's values u (previous step p): +∫ q N_i with q = w.current q(u) +
// w.previous q(p), and its derivative by u_j, ∫ w.current q'(u) N_i N_j.
struct RobinLineLoad {
    Eigen::Vector2d load = Eigen::Vector2d::Zero();
    Eigen::Matrix2d slope = Eigen::Matrix2d::Zero();
};
RobinLineLoad robinLineLoad(const Element& line, const RobinCondition& condition, const TimeWeights& w, double u0,
                            double u1, double p0, double p1);

// Adds the Neumann and Robin line integrals of one solver block into its global system, on the
// calling thread. A flux counts as inflow: +integral g N_i into the right-hand side and
// -integral g' N_i N_j into the matrix, with the time weights of the equation.
class BoundaryConditionsAssembler {
public:
    BoundaryConditionsAssembler(int blockIndex, const SolverBlock& groups, std::shared_ptr<SolutionMap> solutionMap,
                                std::shared_ptr<ConditionMap> conditionMap);
    virtual ~BoundaryConditionsAssembler();

    void assembleNeumann();
    void assembleRobin();
    void assembleNeumannCondition(PdeType pde, SolutionQuantity quantity, const NeumannCondition& condition);
    void assembleRobinCondition(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                const RobinCondition& condition);

    // The time integration of the pass (direct mode until set); the global assembler sets it.
    void setTimeIntegration(const input::TimeIntegrationParameters* timeIntegration)
    {
        this->timeIntegration = timeIntegration;
    }
    // The caller's system the terms are added into; the global assembler binds it.
    void setSystem(la::SparseMatrix& matrix, Eigen::VectorXd& rhs)
    {
        this->matrix = &matrix;
        this->rhs = &rhs;
    }
    // The right-hand side alone: the matrix terms are left out until the next setSystem.
    void setResidual(Eigen::VectorXd& rhs)
    {
        this->matrix = nullptr;
        this->rhs = &rhs;
    }
    // Matrix entries are then added at their stored positions; the pattern must hold them.
    void setPattern(const la::SparsityPattern* pattern) { this->pattern = pattern; }

private:
    TimeWeights weightsOf(SolutionQuantity quantity) const;
    void addToMatrix(int row, int column, double value);

    int blockIndex;
    const SolverBlock& groups;
    std::shared_ptr<SolutionMap> solutionMap;
    std::shared_ptr<ConditionMap> conditionMap;
    la::SparseMatrix* matrix = nullptr;
    Eigen::VectorXd* rhs = nullptr;
    const input::TimeIntegrationParameters* timeIntegration = nullptr;
    const la::SparsityPattern* pattern = nullptr;
};

} // namespace fem
