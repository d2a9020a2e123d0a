/*
 * Assigns each field of a solver block structure a contiguous range in one global solution vector
 * and gives access to the values by field. buildBlocks lays out the ranges from node counts,
 * buildTables turns them into dense look-up tables, and validate checks the result; initialize
 * runs them in that order. Two index spaces are in use: global positions run on across solver
 * blocks, while local indices restart at 0 in each. The index methods convert local to global by
 * subtracting a field's local offset and adding its global start.
 */
#include "fem/Dof.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "fem/Mesh.h"
#include "fem/QuantityTables.h"
#include "fem/Vocabulary.h"

namespace fem {

namespace {

std::string triple(int m, int p, int q)
{
    return "(" + std::to_string(m) + ", " + std::to_string(p) + ", " + std::to_string(q);
}

} // namespace

// The vector exists from the start with size 0. initialize resizes it in place, so holders of the
// shared pointer see the new numbering's vector.
Dof::Dof() : solution(std::make_shared<Eigen::VectorXd>()) {}

Dof::~Dof() = default;

// Appends one field at the global offset and returns the offset for the next. With 4 nodes, 2
// unknowns per node, offset 100 and local counter 0, the field covers 100 to 108 (end excluded),
// the counter becomes 8 and 108 is returned.
std::uint32_t Dof::addSolutionQuantityBlock(MeshBlock& meshBlock, std::uint32_t offset, std::uint32_t nodeCount,
                                            PdeType pde, SolutionQuantity quantity, std::uint32_t& localCounter)
{
    const std::uint32_t size = nodeCount * getSolutionQuantityDimension(quantity);
    // Equal bounds mean that nothing has been added to this mesh block yet, so its range is
    // anchored at the first field's offset. Later fields just extend the end.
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

// Null gives no blocks, and a field whose mesh is missing throws. Each non-empty group contributes
// its first field.
std::vector<Dof::SolverBlock> Dof::buildBlocks(const SolverBlockStructurePtr& structure, const MeshMap& meshes)
{
    std::vector<SolverBlock> blocks;
    std::uint32_t offset = 0;
    if (!structure)
        return blocks;
    for (const auto& block : *structure) {
        SolverBlock solverBlock;
        solverBlock.start = offset;
        // Declared inside the loop so that local indices restart per solver block while offset
        // runs on: after a first block of 10 unknowns, the second starts at global 10 and local 0.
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
        blocks.push_back(std::move(solverBlock));
    }
    return blocks;
}

// Position of a field regardless of solver block: with three slots per axis, mesh 2, PDE 1,
// quantity 1 gives (2*3 + 1)*3 + 1 = 22 of 27 entries. Negative identifiers turn into large
// unsigned values and so also end in -1.
std::int32_t Dof::fieldSlot(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity) const
{
    const auto m = static_cast<unsigned>(mesh);
    const auto p = static_cast<unsigned>(pde);
    const auto q = static_cast<unsigned>(quantity);
    if (m >= meshSlots || p >= pdeSlots || q >= quantitySlots)
        return -1;
    return static_cast<std::int32_t>((m * pdeSlots + p) * quantitySlots + q);
}

// Requires solverBlocks to be set, because slot checks against its size. The first pass records
// every field, the second links the electrodes.
void Dof::buildTables()
{
    const std::size_t n = solverBlocks.size();
    quantityBlocks.clear();
    offsets.clear();
    offsetTable.assign(n * meshSlots * pdeSlots * quantitySlots, -1);
    meshPresent.assign(n * meshSlots, 0);
    pdePresent.assign(n * meshSlots * pdeSlots, 0);
    lastStart.assign(meshSlots * pdeSlots * quantitySlots, -1);
    for (std::size_t b = 0; b < n; ++b) {
        for (const auto& [meshId, meshBlock] : solverBlocks[b].meshBlocks) {
            const auto m = static_cast<unsigned>(meshId);
            if (m >= meshSlots)
                throw std::out_of_range("invalid mesh identifier " + std::to_string(meshId));
            meshPresent[b * meshSlots + m] = 1;
            for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks) {
                const auto p = static_cast<unsigned>(pde);
                if (p >= pdeSlots)
                    throw std::out_of_range("invalid PDE type " + std::to_string(p));
                pdePresent[(b * meshSlots + m) * pdeSlots + p] = 1;
                for (const SolutionQuantityBlock& q : pdeBlock.quantityBlocks) {
                    const std::int32_t field = fieldSlot(meshId, pde, q.quantity);
                    if (field < 0)
                        throw std::out_of_range("invalid solution quantity " +
                                                std::to_string(static_cast<int>(q.quantity)));
                    // Stored before the duplicate test below, so the last occurrence wins here,
                    // whereas offsetTable keeps the first one of its solver block.
                    lastStart[static_cast<std::size_t>(field)] = q.start;
                    std::int32_t& entry =
                        offsetTable[static_cast<std::size_t>(slot(static_cast<unsigned>(b), meshId, pde, q.quantity))];
                    // A field listed twice in a block: the first one counts.
                    if (entry >= 0)
                        continue;
                    // One index serves both vectors, so the two push_back calls below must stay
                    // together.
                    entry = static_cast<std::int32_t>(offsets.size());
                    quantityBlocks.push_back(q);
                    offsets.push_back({q.start, q.localOffset, getSolutionQuantityDimension(q.quantity), 0, false});
                }
            }
        }
    }
    // The opposite field is known once every block is in.
    for (std::size_t b = 0; b < n; ++b)
        for (const auto& [meshId, meshBlock] : solverBlocks[b].meshBlocks) {
            if (meshId != TopElectrode && meshId != BottomElectrode)
                continue;
            for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks)
                for (const SolutionQuantityBlock& q : pdeBlock.quantityBlocks) {
                    const std::int32_t other = fieldSlot(getOppositeMeshIdentifier(meshId), pde, q.quantity);
                    Offsets& o = offsets[static_cast<std::size_t>(offsetTable[static_cast<std::size_t>(
                        slot(static_cast<unsigned>(b), meshId, pde, q.quantity))])];
                    // With the top field at 0 to 10 in solver block 0 and the bottom one at 10 to
                    // 20 in block 1, top gets opposite 10 and bottom gets 0. Without a partner
                    // hasOpposite stays false, which is what tells a real start of 0 from none.
                    if (lastStart[static_cast<std::size_t>(other)] >= 0) {
                        o.opposite = static_cast<std::uint32_t>(lastStart[static_cast<std::size_t>(other)]);
                        o.hasOpposite = true;
                    }
                }
        }
}

// Earlier solution values are discarded. Validation comes last, so after an exception from it the
// object already holds the new blocks and tables. A null or empty structure ends in that
// exception.
void Dof::initialize(const SolverBlockStructurePtr& structure, const MeshMap& meshes)
{
    solverBlocks = buildBlocks(structure, meshes);
    buildTables();
    // Solver blocks follow each other without gaps, so the end of the last one is the total number
    // of unknowns.
    solution->setZero(solverBlocks.empty() ? 0 : solverBlocks.back().end);
    validate();
}

void Dof::numberNodes(const SolverBlockStructurePtr& structure, const MeshMap& meshes)
{
    // All blocks are built before the first node is written, so a missing mesh throws with the
    // nodes untouched. The nodes receive solver-block-local offsets, not global ones.
    for (const SolverBlock& block : buildBlocks(structure, meshes))
        for (const auto& [meshId, meshBlock] : block.meshBlocks)
            for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks)
                for (const SolutionQuantityBlock& q : pdeBlock.quantityBlocks)
                    meshes.at(meshId)->addSolutionQuantity({meshId, pde, q.quantity}, q.localOffset);
}

void Dof::validate() const
{
    if (solverBlocks.empty())
        throw std::logic_error("Dof object has no solver blocks defined");
    // Starting from 0 also forces the first solver block to begin at the front of the solution
    // vector.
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
                    // This enforces that the fields of one mesh are adjacent within a solver
                    // block. For top, bottom, top with 4 unknowns each, the top range grows to 0
                    // to 8 while its second field ends at 12, which throws here.
                    if (q.end > meshBlock.end)
                        throw std::logic_error("invalid solution quantity block end");
                }
            }
        }
    }
}

// The returned reference is valid until the next initialize, which refills the vector behind it.
const Dof::SolutionQuantityBlock& Dof::findSolutionQuantityBlock(unsigned solverBlock, MeshIdentifier mesh, PdeType pde,
                                                                 SolutionQuantity quantity) const
{
    const std::int32_t k = slot(solverBlock, mesh, pde, quantity);
    if (k >= 0 && offsetTable[static_cast<std::size_t>(k)] >= 0)
        return quantityBlocks[static_cast<std::size_t>(offsetTable[static_cast<std::size_t>(k)])];
    const auto m = static_cast<unsigned>(mesh);
    const auto p = static_cast<unsigned>(pde);
    // A mesh that is present without the requested PDE gives out_of_range; other misses, such as
    // an absent mesh or quantity, give logic_error. As out_of_range derives from logic_error, a
    // handler for the latter catches both. The range tests must precede the table accesses.
    if (solverBlock < solverBlocks.size() && m < meshSlots && meshPresent[solverBlock * meshSlots + m] &&
        (p >= pdeSlots || !pdePresent[(solverBlock * meshSlots + m) * pdeSlots + p]))
        throw std::out_of_range("invalid map<K, T> key");
    throw std::logic_error("Dof::findSolutionQuantityBlock: could not find requested dof offset " +
                           triple(mesh, static_cast<int>(pde), static_cast<int>(quantity)));
}

// localIndex counts within the solver block, not within the field: with start 110 and local offset
// 10, index 13 reads position 113. It is not checked against the field's range, so the caller must
// keep it inside.
double Dof::getValue(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                     unsigned localIndex) const
{
    const SolutionQuantityBlock& b = findSolutionQuantityBlock(solverBlock, mesh, pde, quantity);
    return (*solution)[b.start + localIndex - b.localOffset];
}

// Carries the position within the own field over to the other electrode: own offset 10, index 13
// and an opposite start of 200 give 203. This is the matching unknown provided that both meshes
// list their nodes in the same order.
unsigned Dof::getOppositeDofIndex(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                  unsigned localIndex) const
{
    const MeshIdentifier opposite = getOppositeMeshIdentifier(mesh);
    const std::uint32_t own = findSolutionQuantityBlock(solverBlock, mesh, pde, quantity).localOffset;
    const std::int32_t field = fieldSlot(opposite, pde, quantity);
    if (field < 0 || lastStart[static_cast<std::size_t>(field)] < 0)
        throw std::logic_error("Dof::getOppositeDofIndex: could not find opposite block " +
                               triple(mesh, static_cast<int>(pde), static_cast<int>(quantity)));
    return static_cast<unsigned>(lastStart[static_cast<std::size_t>(field)]) + localIndex - own;
}

// The same shift towards a freely chosen field, taken from the last solver block that holds it.
// The distance counts unknowns rather than nodes, so both fields need the same dimension for the
// result to belong to the same node.
unsigned Dof::getOtherSolQDofIndex(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                   unsigned localIndex, MeshIdentifier otherMesh, PdeType otherPde,
                                   SolutionQuantity otherQuantity) const
{
    const std::uint32_t own = findSolutionQuantityBlock(solverBlock, mesh, pde, quantity).localOffset;
    const std::int32_t field = fieldSlot(otherMesh, otherPde, otherQuantity);
    if (field < 0 || lastStart[static_cast<std::size_t>(field)] < 0)
        throw std::logic_error("Dof::getOtherSolQDofIndex: could not find opposite block " +
                               triple(otherMesh, static_cast<int>(otherPde), static_cast<int>(otherQuantity)));
    return static_cast<unsigned>(lastStart[static_cast<std::size_t>(field)]) + localIndex - own;
}

// Returns a copy, so later changes to the solution do not reach it. solverBlock is not checked
// here or in the other block methods and must be below the number of solver blocks.
Eigen::VectorXd Dof::getBlockSolution(unsigned solverBlock) const
{
    const SolverBlock& b = solverBlocks[solverBlock];
    return solution->segment(b.start, b.end - b.start);
}

void Dof::insertBlockSolution(unsigned solverBlock, const Eigen::VectorXd& values)
{
    const SolverBlock& b = solverBlocks[solverBlock];
    // A segment cannot be resized by assignment, so the lengths have to agree beforehand.
    if (values.size() != static_cast<Eigen::Index>(b.end - b.start))
        throw std::logic_error("invalid size of block solution for insertion in Dof");
    solution->segment(b.start, b.end - b.start) = values;
}

// Overwrites the values in the existing vector, so holders of the shared pointer see them. The
// size is fixed by the numbering and may not change here.
void Dof::insertSolution(const Eigen::VectorXd& values)
{
    if (values.size() != solution->size())
        throw std::logic_error("invalid size of solution for insertion in Dof");
    *solution = values;
}

void Dof::setSolution(const Eigen::VectorXd& values)
{
    if (values.size() != solution->size())
        throw std::logic_error("invalid size of solution for Dof::setSolution");
    *solution = values;
}

double Dof::getBlockSolutionL2Norm(unsigned solverBlock) const
{
    const SolverBlock& b = solverBlocks[solverBlock];
    return solution->segment(b.start, b.end - b.start).norm();
}

// Dividing by the number of unknowns makes blocks of different size comparable: for the values 3
// and 4 the L2 norm is 5, this one sqrt(25 / 2), about 3.54.
double Dof::getBlockSolutionRmsNorm(unsigned solverBlock) const
{
    const SolverBlock& b = solverBlocks[solverBlock];
    const std::uint32_t n = b.end - b.start;
    // No structure yields an empty block; 0 rather than 0/0 there.
    if (n == 0)
        return 0.0;
    return std::sqrt(solution->segment(b.start, n).squaredNorm() / static_cast<double>(n));
}

// Counts from the block tree, so a field listed twice in a solver block counts twice. The result
// is the upper limit, itself excluded, for k in getDofDataBlockInfo.
unsigned Dof::getNumberOfDofDataBlocks() const
{
    unsigned count = 0;
    for (const SolverBlock& block : solverBlocks)
        for (const auto& meshEntry : block.meshBlocks)
            for (const auto& pdeEntry : meshEntry.second.pdeBlocks)
                count += static_cast<unsigned>(pdeEntry.second.quantityBlocks.size());
    return count;
}

// Walks the tree in the same order as the count above: by solver block, then ascending mesh and
// PDE, which may differ from the order in the structure. The outputs are left unchanged when k is
// too large and the call throws.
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
