#include "fem/Dof.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "fem/Mesh.h"
#include "fem/QuantityTables.h"
#include "output/storage/Container.h"
#include "output/storage/MeshDataType.h"
#include "output/storage/QuantityIdentifier.h"

namespace fem {

namespace {

std::string triple(int m, int p, int q)
{
    return "(" + std::to_string(m) + ", " + std::to_string(p) + ", " + std::to_string(q);
}

} // namespace

Dof::Dof(const MeshMap& meshes) : meshes(meshes), solution(std::make_shared<Eigen::VectorXd>()) {}

Dof::~Dof() = default;

std::uint32_t Dof::addSolutionQuantityBlock(MeshBlock& meshBlock, std::uint32_t offset, std::uint32_t nodeCount,
                                            PdeType pde, SolutionQuantity quantity, std::uint32_t& localCounter)
{
    const std::uint32_t size = nodeCount * getSolutionQuantityDimension(quantity);
    if (meshBlock.start == meshBlock.end)
        meshBlock.start = meshBlock.end = offset;
    PdeBlock& pdeBlock = meshBlock.pdeBlocks[pde];
    if (pdeBlock.start == pdeBlock.end)
        pdeBlock.end = offset;
    pdeBlock.start = offset;
    pdeBlock.quantityBlocks.push_back({quantity, offset, offset + size, localCounter});
    pdeBlock.end += size;
    meshBlock.end += size;
    localCounter += size;
    return offset + size;
}

void Dof::initialize(const SolverBlockStructurePtr& structure)
{
    solverBlocks.clear();
    std::uint32_t offset = 0;
    if (structure) {
        for (const auto& block : *structure) {
            SolverBlock solverBlock;
            solverBlock.start = offset;
            std::uint32_t localCounter = 0;
            for (const BlockDataGroup& group : *block) {
                if (group.empty())
                    continue;
                const BlockData& field = group.front();
                const auto mesh = meshes.find(field.meshIdentifier);
                if (mesh == meshes.end())
                    throw std::out_of_range("invalid map<K, T> key");
                const auto nodeCount = static_cast<std::uint32_t>(mesh->second->getNodes().size());
                offset = addSolutionQuantityBlock(solverBlock.meshBlocks[field.meshIdentifier], offset, nodeCount,
                                                  field.pdeType, field.solutionQuantity, localCounter);
            }
            solverBlock.end = offset;
            solverBlocks.push_back(std::move(solverBlock));
        }
    }
    solution->setZero(offset);
    validate();
}

void Dof::validate() const
{
    if (solverBlocks.empty())
        throw std::logic_error("Dof object has no solver blocks defined");
    std::uint32_t previousEnd = 0;
    for (const SolverBlock& block : solverBlocks) {
        if (block.start != previousEnd)
            throw std::logic_error("Solver block index missmatch");
        previousEnd = block.end;
        for (const auto& [meshId, meshBlock] : block.meshBlocks) {
            if (meshBlock.start == meshBlock.end)
                throw std::logic_error("Dof object has at least one empty mesh block");
            if (meshBlock.pdeBlocks.empty())
                throw std::logic_error("Dof mesh block has no pde blocks defined");
            for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks) {
                if (pdeBlock.quantityBlocks.empty())
                    throw std::logic_error("Dof pde block has no solution quantities defined");
                for (const SolutionQuantityBlock& q : pdeBlock.quantityBlocks) {
                    if (q.start == q.end)
                        throw std::logic_error("Dof object has at least one empty solution quantity block");
                    if (q.start < meshBlock.start)
                        throw std::logic_error("invalid solution quantity block start");
                    if (q.end > meshBlock.end)
                        throw std::logic_error("invalid solution quantity block end");
                }
            }
        }
    }
}

const Dof::SolutionQuantityBlock& Dof::findSolutionQuantityBlock(unsigned solverBlock, MeshIdentifier mesh,
                                                                 PdeType pde, SolutionQuantity quantity) const
{
    const SolverBlock& block = solverBlocks[solverBlock];
    const auto meshBlock = block.meshBlocks.find(mesh);
    if (meshBlock != block.meshBlocks.end()) {
        const auto pdeBlock = meshBlock->second.pdeBlocks.find(pde);
        if (pdeBlock == meshBlock->second.pdeBlocks.end())
            throw std::out_of_range("invalid map<K, T> key");
        for (const SolutionQuantityBlock& q : pdeBlock->second.quantityBlocks)
            if (q.quantity == quantity)
                return q;
    }
    throw std::logic_error("Dof::findSolutionQuantityBlock: could not find requested dof offset " +
                           triple(mesh, static_cast<int>(pde), static_cast<int>(quantity)));
}

double Dof::getValue(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                     unsigned localIndex) const
{
    const SolutionQuantityBlock& b = findSolutionQuantityBlock(solverBlock, mesh, pde, quantity);
    return (*solution)[b.start + localIndex - b.localOffset];
}

bool Dof::findLastBlockStart(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                             std::uint32_t& start) const
{
    bool found = false;
    for (const SolverBlock& block : solverBlocks) {
        const auto meshBlock = block.meshBlocks.find(mesh);
        if (meshBlock == block.meshBlocks.end())
            continue;
        const auto pdeBlock = meshBlock->second.pdeBlocks.find(pde);
        if (pdeBlock == meshBlock->second.pdeBlocks.end())
            continue;
        for (const SolutionQuantityBlock& q : pdeBlock->second.quantityBlocks) {
            if (q.quantity == quantity) {
                start = q.start;
                found = true;
            }
        }
    }
    return found;
}

unsigned Dof::getOppositeDofIndex(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                  unsigned localIndex) const
{
    const MeshIdentifier opposite = getOppositeMeshIdentifier(mesh);
    const std::uint32_t own = findSolutionQuantityBlock(solverBlock, mesh, pde, quantity).localOffset;
    std::uint32_t start = 0;
    if (!findLastBlockStart(opposite, pde, quantity, start))
        throw std::logic_error("Dof::getOppositeDofIndex: could not find opposite block " +
                               triple(mesh, static_cast<int>(pde), static_cast<int>(quantity)));
    return start + localIndex - own;
}

unsigned Dof::getOtherSolQDofIndex(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                   unsigned localIndex, MeshIdentifier otherMesh, PdeType otherPde,
                                   SolutionQuantity otherQuantity) const
{
    const std::uint32_t own = findSolutionQuantityBlock(solverBlock, mesh, pde, quantity).localOffset;
    std::uint32_t start = 0;
    if (!findLastBlockStart(otherMesh, otherPde, otherQuantity, start))
        throw std::logic_error("Dof::getOtherSolQDofIndex: could not find opposite block " +
                               triple(otherMesh, static_cast<int>(otherPde), static_cast<int>(otherQuantity)));
    return start + localIndex - own;
}

Eigen::VectorXd Dof::getBlockSolution(unsigned solverBlock) const
{
    const SolverBlock& b = solverBlocks[solverBlock];
    return solution->segment(b.start, b.end - b.start);
}

void Dof::insertBlockSolution(unsigned solverBlock, const Eigen::VectorXd& values)
{
    const SolverBlock& b = solverBlocks[solverBlock];
    if (values.size() != static_cast<Eigen::Index>(b.end - b.start))
        throw std::logic_error("invalid size of block solution for insertion in Dof");
    solution->segment(b.start, b.end - b.start) = values;
}

void Dof::insertSolution(const Eigen::VectorXd& values)
{
    if (values.size() != solution->size())
        throw std::logic_error("invalid size of solution for insertion in Dof");
    *solution = values;
}

void Dof::setSolution(const Eigen::VectorXd& values) { *solution = values; }

double Dof::getBlockSolutionL2Norm(unsigned solverBlock) const
{
    const SolverBlock& b = solverBlocks[solverBlock];
    return solution->segment(b.start, b.end - b.start).norm();
}

double Dof::getBlockSolutionRmsNorm(unsigned solverBlock) const
{
    const SolverBlock& b = solverBlocks[solverBlock];
    const std::uint32_t n = b.end - b.start;
    // No structure yields an empty block; 0 rather than 0/0 there.
    if (n == 0)
        return 0.0;
    return std::sqrt(solution->segment(b.start, n).squaredNorm() / static_cast<double>(n));
}

std::vector<std::shared_ptr<Container>> Dof::createBlockContainers(unsigned solverBlock) const
{
    std::vector<std::shared_ptr<Container>> result;
    const SolverBlock& block = solverBlocks[solverBlock];
    for (const auto& [meshId, meshBlock] : block.meshBlocks) {
        for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks) {
            for (const SolutionQuantityBlock& q : pdeBlock.quantityBlocks) {
                if (q.start == q.end)
                    continue;
                const std::string name = getSolutionQuantityName(q.quantity) + "_" + std::to_string(solverBlock);
                auto container = std::make_shared<Container>(
                    name, QuantityIdentifier(QUANTITY_SOLUTION, static_cast<std::int32_t>(q.quantity), 0), DOF_SET,
                    static_cast<std::int32_t>(meshId), static_cast<std::int32_t>(pde));
                container->fieldValues.assign(solution->data() + q.start, solution->data() + q.end);
                result.push_back(std::move(container));
            }
        }
    }
    return result;
}

unsigned Dof::getNumberOfDofDataBlocks() const
{
    unsigned count = 0;
    for (const SolverBlock& block : solverBlocks)
        for (const auto& meshEntry : block.meshBlocks)
            for (const auto& pdeEntry : meshEntry.second.pdeBlocks)
                count += static_cast<unsigned>(pdeEntry.second.quantityBlocks.size());
    return count;
}

void Dof::getDofDataBlockInfo(unsigned k, std::int32_t& solverBlock, std::int32_t& mesh, std::int32_t& pde,
                              std::int32_t& quantity, std::int32_t& start, std::int32_t& size) const
{
    unsigned count = 0;
    for (std::size_t i = 0; i < solverBlocks.size(); ++i) {
        for (const auto& [meshId, meshBlock] : solverBlocks[i].meshBlocks) {
            for (const auto& [pdeType, pdeBlock] : meshBlock.pdeBlocks) {
                for (const SolutionQuantityBlock& q : pdeBlock.quantityBlocks) {
                    if (count++ != k)
                        continue;
                    solverBlock = static_cast<std::int32_t>(i);
                    mesh = static_cast<std::int32_t>(meshId);
                    pde = static_cast<std::int32_t>(pdeType);
                    quantity = static_cast<std::int32_t>(q.quantity);
                    start = static_cast<std::int32_t>(q.start);
                    size = static_cast<std::int32_t>(q.end - q.start);
                    return;
                }
            }
        }
    }
    throw std::logic_error("Dof::getDofDataBlockInfo: could not find requested index " + std::to_string(k));
}

} // namespace fem
