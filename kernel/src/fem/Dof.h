#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "fem/BlockData.h"
#include "fem/MeshIdentifier.h"
#include "fem/Vocabulary.h"

namespace fem {

class Mesh;

// Numbering and values of the unknowns of one discretisation; the only owner of the numbering.
// Unknown c of node k (its position in the mesh's node list) of a quantity block b has the
// solver-block-local index l = b.localOffset + k * dim + c and the global position
// b.start + k * dim + c in the solution vector. Every block look-up goes through a dense table
// indexed (solver block, mesh, PDE, quantity): O(1), no search.
class Dof {
public:
    using MeshMap = std::map<MeshIdentifier, std::shared_ptr<Mesh>>;

    struct SolutionQuantityBlock {
        SolutionQuantity quantity;
        std::uint32_t start;
        std::uint32_t end;
        std::uint32_t localOffset;
    };
    struct PdeBlock {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::vector<SolutionQuantityBlock> quantityBlocks;
    };
    struct MeshBlock {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::map<PdeType, PdeBlock> pdeBlocks;
    };
    struct SolverBlock {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::map<MeshIdentifier, MeshBlock> meshBlocks;
    };

    // Where the unknowns of one (solver block, mesh, PDE, quantity) sit.
    struct Offsets {
        std::uint32_t start;       // global position of node 0, component 0
        std::uint32_t localOffset; // solver-block-local index of the same unknown
        std::uint32_t dimension;   // unknowns per node
        std::uint32_t opposite;    // global start of the same field on the opposite electrode
        bool hasOpposite;
    };

    Dof();
    virtual ~Dof();

    // The meshes are read for their node counts only; nothing of them is kept.
    void initialize(const SolverBlockStructurePtr& structure, const MeshMap& meshes);
    // Writes every node's index lists from the numbering of the structure (later solver blocks
    // overwrite earlier ones for a field they share). Refuses a field without mesh.
    static void numberNodes(const SolverBlockStructurePtr& structure, const MeshMap& meshes);
    void validate() const;

    const SolutionQuantityBlock& findSolutionQuantityBlock(unsigned solverBlock, MeshIdentifier mesh, PdeType pde,
                                                           SolutionQuantity quantity) const;
    double getValue(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                    unsigned localIndex) const;
    unsigned getOppositeDofIndex(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                 unsigned localIndex) const;
    unsigned getOtherSolQDofIndex(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                  unsigned localIndex, MeshIdentifier otherMesh, PdeType otherPde,
                                  SolutionQuantity otherQuantity) const;

    // Null when the solver block does not hold the field; never throws, O(1).
    const Offsets* findOffsets(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity) const
    {
        const std::int32_t k = slot(solverBlock, mesh, pde, quantity);
        return k < 0 || offsetTable[static_cast<std::size_t>(k)] < 0
                   ? nullptr
                   : &offsets[static_cast<std::size_t>(offsetTable[static_cast<std::size_t>(k)])];
    }
    // Global position of unknown `component` of node `node`.
    static std::uint32_t globalIndex(const Offsets& o, std::uint32_t node, std::uint32_t component = 0)
    {
        return o.start + node * o.dimension + component;
    }

    Eigen::VectorXd getBlockSolution(unsigned solverBlock) const;
    void insertBlockSolution(unsigned solverBlock, const Eigen::VectorXd& values);
    void insertSolution(const Eigen::VectorXd& values);
    void setSolution(const Eigen::VectorXd& values);
    const std::shared_ptr<Eigen::VectorXd>& getSolutionVector() const { return solution; }

    double getBlockSolutionL2Norm(unsigned solverBlock) const;
    double getBlockSolutionRmsNorm(unsigned solverBlock) const;

    unsigned getNumberOfDofDataBlocks() const;
    void getDofDataBlockInfo(unsigned k, std::int32_t& solverBlock, std::int32_t& mesh, std::int32_t& pde,
                             std::int32_t& quantity, std::int32_t& start, std::int32_t& size) const;

    const std::vector<SolverBlock>& getSolverBlocks() const { return solverBlocks; }

private:
    static std::uint32_t addSolutionQuantityBlock(MeshBlock& meshBlock, std::uint32_t offset, std::uint32_t nodeCount,
                                                  PdeType pde, SolutionQuantity quantity, std::uint32_t& localCounter);
    static std::vector<SolverBlock> buildBlocks(const SolverBlockStructurePtr& structure, const MeshMap& meshes);
    void buildTables();
    // Position in the dense tables, or -1 outside them.
    std::int32_t slot(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity) const
    {
        const auto m = static_cast<unsigned>(mesh);
        const auto p = static_cast<unsigned>(pde);
        const auto q = static_cast<unsigned>(quantity);
        if (solverBlock >= solverBlocks.size() || m >= meshSlots || p >= pdeSlots || q >= quantitySlots)
            return -1;
        return static_cast<std::int32_t>(((solverBlock * meshSlots + m) * pdeSlots + p) * quantitySlots + q);
    }
    std::int32_t fieldSlot(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity) const;

    static constexpr unsigned meshSlots = 3;     // NoMesh, top, bottom
    static constexpr unsigned pdeSlots = 3;      // None, electric, thermal
    static constexpr unsigned quantitySlots = 3; // None, potential, temperature

    std::vector<SolverBlock> solverBlocks;
    // One entry per quantity block of the structure, in order, with its table position.
    std::vector<SolutionQuantityBlock> quantityBlocks;
    std::vector<Offsets> offsets;
    // Dense over (solver block, mesh, PDE, quantity): index into offsets / quantityBlocks or -1.
    std::vector<std::int32_t> offsetTable;
    // Per (solver block, mesh) and (solver block, mesh, PDE): whether the block holds any of it.
    std::vector<char> meshPresent;
    std::vector<char> pdePresent;
    // Per (mesh, PDE, quantity): start of its last quantity block over all solver blocks, or -1.
    std::vector<std::int64_t> lastStart;
    std::shared_ptr<Eigen::VectorXd> solution;
};

} // namespace fem
