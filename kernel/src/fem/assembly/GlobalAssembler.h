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
#include "la/SparseMatrix.h"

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
class ThermTransferLaw;
class TransferLawMap;

// The Newton system of one solver block: right-hand side = negative residual at the current
// solution, matrix = its derivative by the block's unknowns. Matrix and right-hand side belong to
// the caller, who binds them with setSystem (or passes them to assembleSystem); their pattern is
// built once here. Assembly sequence: applyDirichletToSolution, assemble,
// boundaryConditionsAssembler.assembleNeumann, boundaryConditionsAssembler.assembleRobin,
// applyDirichletToSystem.
class GlobalAssembler {
public:
    GlobalAssembler(int blockIndex, const SolverBlock& groups, Discretization& discretization,
                    const core::Config& config, const TransferLawMap& transferLawMap);
    GlobalAssembler(const GlobalAssembler&) = delete;
    GlobalAssembler& operator=(const GlobalAssembler&) = delete;
    virtual ~GlobalAssembler();

    // The caller's matrix and right-hand side that the following steps fill; the matrix takes
    // the pattern's shape unless it has it.
    void setSystem(la::SparseMatrix& matrix, Eigen::VectorXd& rhs);
    // The whole sequence at timeStep into the given system.
    void assembleSystem(int timeStep, const input::SimulationParameters& parameters, LocalAssemblerFactory& factory,
                        la::SparseMatrix& matrix, Eigen::VectorXd& rhs);

    // The right-hand side of the same sequence alone, to the same bits as assembleSystem's once
    // the iterate-free operator is kept (after the first assembleSystem); the matrix bound
    // before is left as it is.
    void assembleResidual(int timeStep, const input::SimulationParameters& parameters,
                          LocalAssemblerFactory& factory, Eigen::VectorXd& rhs);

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

    // Whether a block of both sheets' potentials over coinciding elements takes its iterate's
    // terms in one pass for both sheets (on by default; off, one pass per sheet gives the same
    // system, for comparison).
    void setPairedSheets(bool on);
    // Whether the passes since the kept operator was built take both sheets at once.
    bool pairedSheets() const { return sheetPair != nullptr; }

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
    // What a pass saw of each element of a field: det J at its Gauss points and its law.
    struct ElementRecord {
        int points = 0;
        std::vector<double> determinants;
        std::vector<const ThermTransferLaw*> laws;
    };
    // Without the matrix the element matrices are computed but not added; with records (one per
    // field, sized for its elements) the elements are recorded.
    void elementPass(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory, ElementTerms terms,
                     bool withMatrix = true, std::vector<ElementRecord>* records = nullptr);
    // The element terms of assemble, into the right-hand side alone.
    void assembleVector(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory);
    void ensureConstraints();
    void buildFixedPart(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory,
                        std::vector<double> key);
    // The iterate's terms of the two sheets' potentials when every top element has a bottom twin:
    // the same nodes at the same places under the same law. Then both sheets' element systems come
    // from one pass and one law evaluation per Gauss point, with the geometry read from here.
    struct SheetPair;
    // Both sheets' potentials, one element kind on both, terms of the current level only.
    bool sheetPairCandidate(const input::SimulationParameters& parameters) const;
    std::vector<ElementRecord> emptyRecords() const;
    void pairSheetsOfKeptPart(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory);
    void buildSheetPair(const input::SimulationParameters& parameters, const std::vector<ElementRecord>& records);
    void sheetPairPass(bool withMatrix);
    // rhs -= values * x over the pattern; the values also copied into `copy` when given (one pass
    // over them for the matrix and the right-hand side).
    void subtractProduct(const std::vector<double>& values, const double* x, double* copy = nullptr);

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
    la::SparseMatrix* matrix = nullptr;
    Eigen::VectorXd* rhs = nullptr;
    const TransferLawMap& transferLawMap;
    std::vector<Field> fields;
    std::shared_ptr<const SharedPattern> shared;
    std::vector<std::int64_t> signature; // the meshes (by serial), fields and numbering of the pattern
    const la::SparsityPattern* pattern = nullptr;
    std::unique_ptr<la::ConstraintEntries> constraints;
    // Shared with the next assembler on the same pattern and materials (the next sweep step's).
    std::shared_ptr<const FixedPart> fixed;
    std::unique_ptr<SheetPair> sheetPair; // with fixed only
    bool pairSheets = true;
};

} // namespace fem
