#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "fem/BlockData.h"
#include "fem/Dof.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/BoundaryConditionsAssembler.h"
#include "fem/assembly/LocalAssembler.h"
#include "fem/physics/NodeCondition.h"
#include "la/ElementColouring.h"

namespace core {
class Config;
} // namespace core

namespace input {
class SimulationParameters;
} // namespace input

namespace la {
class ConstraintEntries;
class SparsityPattern;
} // namespace la

namespace fem {

class ConditionMap;
class DirichletCondition;
class Discretization;
class LocalAssemblerFactory;
class Mesh;
class SolutionMap;
class TransferLawMap;

// The Newton system of one solver block: right-hand side = negative residual at the current
// solution, matrix = its derivative by the block's unknowns. Matrix and right-hand side belong to
// the caller, who binds them with setSystem (or passes them to assembleSystem); their pattern is
// built once here. Assembly sequence: applyDirichletToSolution, assemble,
// boundaryConditionsAssembler.assembleNeumann, boundaryConditionsAssembler.assembleRobin,
// applyDirichletToSystem.
class GlobalAssembler {
public:
    using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

    GlobalAssembler(int blockIndex, const SolverBlock& groups, Discretization& discretization,
                    const core::Config& config, const TransferLawMap& transferLawMap);
    GlobalAssembler(const GlobalAssembler&) = delete;
    GlobalAssembler& operator=(const GlobalAssembler&) = delete;
    virtual ~GlobalAssembler();

    // The caller's matrix and right-hand side that the following steps fill; the matrix takes
    // the pattern's shape unless it has it.
    void setSystem(Matrix& matrix, Eigen::VectorXd& rhs);
    // The whole sequence at timeStep into the given system.
    void assembleSystem(int timeStep, const input::SimulationParameters& parameters, LocalAssemblerFactory& factory,
                        Matrix& matrix, Eigen::VectorXd& rhs);

    void countDofs();
    void buildSparsityPattern();
    // Element systems of every field of the block, in parallel. An exception of any element is
    // rethrown here after the loop; the remaining elements are skipped.
    void assemble(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory);
    // Dirichlet values into the current and the previous solution; per node a vertex condition
    // wins over a line condition, a line over a surface one.
    void applyDirichletToSolution(int timeStep);
    double applyDirichletCondition(int timeStep, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                   const DirichletCondition& condition);
    // Constrained rows and columns keep only their diagonal, their right-hand side becomes 0.
    void applyDirichletToSystem();

    unsigned getNumberOfDofs() const { return numberOfDofs; }
    const la::SparsityPattern& getPattern() const { return *pattern; }

    // The pattern and colourings, shared by every assembler of the same connectivity.
    struct SharedPattern;

    BoundaryConditionsAssembler boundaryConditionsAssembler;

private:
    struct Field {
        BlockData data;
        const Mesh* mesh;
        int ownBase;                                     // pattern element of its element 0, own block
        std::vector<int> couplingBase;                   // per other field of the block, or -1 for itself
        const la::ElementColouring* colouring = nullptr; // of its elements, each with its own and coupling blocks
    };

    // The part of the system that does not depend on the iterate: the values of its operator at
    // the current and at the previous time level, in the pattern's order, and what they were built from.
    struct FixedPart {
        std::vector<double> key;
        std::vector<double> current;
        std::vector<double> previous; // empty when the previous level adds nothing
        long solutionShift = 0;       // solution position of block unknown 0, both levels
    };
    // Whether the iterate-free terms can be kept apart for this pass; their key when they can.
    bool fixedPartKey(const input::SimulationParameters& parameters, const LocalAssemblerFactory& factory,
                      std::vector<double>& key) const;
    // One pass over every field's elements with the local assemblers set to `terms`, adding into
    // the matrix and the right-hand side.
    void elementPass(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory, ElementTerms terms);
    void buildFixedPart(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory,
                        std::vector<double> key);
    // rhs -= values * x over the pattern.
    void subtractProduct(const std::vector<double>& values, const double* x);

    std::vector<la::ElementColouring> colour(const la::SparsityPattern& built) const;
    std::vector<int> constrainedUnknowns(PdeType pde, SolutionQuantity quantity,
                                         const NodeCondition::Entities& nodes) const;
    template <class F>
    void forEachDirichlet(F&& f) const;

    unsigned numberOfDofs = 0;
    bool patternBuilt = false;
    int blockIndex;
    const SolverBlock& groups;
    std::shared_ptr<std::map<MeshIdentifier, std::shared_ptr<Mesh>>> meshes;
    std::shared_ptr<SolutionMap> solutionMap;
    std::shared_ptr<ConditionMap> conditionMap;
    const core::Config& config;
    Matrix* matrix = nullptr;
    Eigen::VectorXd* rhs = nullptr;
    const TransferLawMap& transferLawMap;
    std::vector<Field> fields;
    std::shared_ptr<const SharedPattern> shared;
    std::vector<std::int64_t> signature; // the meshes (by serial), fields and numbering of the pattern
    const la::SparsityPattern* pattern = nullptr;
    std::unique_ptr<la::ConstraintEntries> constraints;
    // Shared with the next assembler on the same pattern and materials (the next sweep step's).
    std::shared_ptr<const FixedPart> fixed;
};

} // namespace fem
