#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "fem/BlockData.h"
#include "fem/MeshIdentifier.h"
#include "input/Enumerations.h"

namespace fem {

class Container;
class Mesh;

// Numbering and values of the unknowns of one discretisation. A node stores the
// solver-block-local index l of an unknown; its global position in the solution
// vector is b.start + l - b.localOffset for its quantity block b.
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

    explicit Dof(const MeshMap& meshes);
    virtual ~Dof();

    void initialize(const SolverBlockStructurePtr& structure);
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

    Eigen::VectorXd getBlockSolution(unsigned solverBlock) const;
    void insertBlockSolution(unsigned solverBlock, const Eigen::VectorXd& values);
    void insertSolution(const Eigen::VectorXd& values);
    void setSolution(const Eigen::VectorXd& values);
    const std::shared_ptr<Eigen::VectorXd>& getSolutionVector() const { return solution; }

    double getBlockSolutionL2Norm(unsigned solverBlock) const;
    double getBlockSolutionRmsNorm(unsigned solverBlock) const;

    std::vector<std::shared_ptr<Container>> createBlockContainers(unsigned solverBlock) const;
    unsigned getNumberOfDofDataBlocks() const;
    void getDofDataBlockInfo(unsigned k, std::int32_t& solverBlock, std::int32_t& mesh, std::int32_t& pde,
                             std::int32_t& quantity, std::int32_t& start, std::int32_t& size) const;

    const std::vector<SolverBlock>& getSolverBlocks() const { return solverBlocks; }

private:
    static std::uint32_t addSolutionQuantityBlock(MeshBlock& meshBlock, std::uint32_t offset, std::uint32_t nodeCount,
                                                  PdeType pde, SolutionQuantity quantity,
                                                  std::uint32_t& localCounter);
    // Start of the last quantity block (mesh, pde, quantity) over all solver blocks; false when none.
    bool findLastBlockStart(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                            std::uint32_t& start) const;

    const MeshMap& meshes;
    std::vector<SolverBlock> solverBlocks;
    std::shared_ptr<Eigen::VectorXd> solution;
};

} // namespace fem
