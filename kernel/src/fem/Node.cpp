/*
 * Stores the unknown numbering of a mesh node in a small table: a slot names a (PDE type,
 * quantity) pair and the range of the index array that belongs to it. Reading goes through slots()
 * and indexTable(), which pick the inline arrays or the heap copy; writing goes through
 * reserveIndices, which makes room and returns where the caller must put the values. Slot fields
 * are single bytes, so keys, offsets and counts are checked against 255 before they are narrowed.
 */
#include "fem/Node.h"
#include "fem/Vocabulary.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fem {

namespace {

// Pair keys are stored in a byte; a value that does not fit can never have been numbered.
bool fitsKey(int value) { return value >= 0 && value <= 0xff; }

// Being noreturn, it lets getDofIndices end on this call without a return value.
[[noreturn]] void throwNotNumbered() { throw std::out_of_range("flat_map::at key not found"); }

} // namespace

Node::Node(std::int32_t index, double x, double y, double z) : x(x), y(y), z(z), index(index) {}

// A heap table is cloned, so both nodes can be renumbered independently; the inline arrays are
// copied whole, used or not.
Node::Node(const Node& other)
    : x(other.x), y(other.y), z(other.z), spill(other.spill ? std::make_unique<Spill>(*other.spill) : nullptr),
      index(other.index), pairCount(other.pairCount), indexCount(other.indexCount)
{
    std::copy(std::begin(other.indices), std::end(other.indices), indices);
    std::copy(std::begin(other.pairs), std::end(other.pairs), pairs);
}

Node& Node::operator=(const Node& other)
{
    if (this != &other) {
        // The copy, with its possible heap allocation, is finished before this node changes, so a
        // failed allocation leaves the old numbering intact.
        Node copy(other);
        *this = std::move(copy);
    }
    return *this;
}

double Node::getCoordinate(unsigned i) const
{
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default:
        throw std::out_of_range("index for node coordinates is out of range (" + std::to_string(i) +
                                "), expected [0..2]");
    }
}

// While spill is set the inline arrays are ignored and may still hold outdated entries, so readers
// have to come through here and indexTable().
std::span<const Node::Slot> Node::slots() const
{
    if (spill)
        return spill->slots;
    return {pairs, pairCount};
}

std::span<const std::int32_t> Node::indexTable() const
{
    if (spill)
        return spill->indices;
    return {indices, indexCount};
}

// Searches the few slots linearly. The returned span points into the node's own table, so a later
// setDofIndices may overwrite it or leave it dangling.
std::span<const std::int32_t> Node::getDofIndices(PdeType pdeType, SolutionQuantity solutionQuantity) const
{
    const int p = static_cast<int>(pdeType);
    const int q = static_cast<int>(solutionQuantity);
    if (!fitsKey(p) || !fitsKey(q))
        throwNotNumbered();
    for (const Slot& slot : slots())
        if (slot.pdeType == p && slot.solutionQuantity == q)
            return indexTable().subspan(slot.begin, slot.count);
    throwNotNumbered();
}

// Returns room for count indices of the pair, which the caller must fill. There are three routes:
// reuse the pair's range, append inline, or rebuild the table.
std::int32_t* Node::reserveIndices(std::uint8_t pde, std::uint8_t quantity, unsigned count)
{
    const std::span<const Slot> current = slots();
    const auto old = std::find_if(current.begin(), current.end(),
                                  [&](const Slot& s) { return s.pdeType == pde && s.solutionQuantity == quantity; });
    // An unchanged count keeps the range where it is, so renumbering with the same dimension moves
    // nothing.
    if (old != current.end() && old->count == count) {
        std::int32_t* table = spill ? spill->indices.data() : indices;
        return table + old->begin;
    }
    // With one index stored, a new pair of three still fits: 1 + 3 = 4, the slot begins at 1 and
    // indexCount becomes 4.
    if (!spill && old == current.end() && pairCount < inlinePairs && indexCount + count <= inlineIndices) {
        pairs[pairCount++] = {pde, quantity, indexCount, static_cast<std::uint8_t>(count)};
        std::int32_t* out = indices + indexCount;
        indexCount = static_cast<std::uint8_t>(indexCount + count);
        return out;
    }

    // Rare: rebuild the table without the old numbering of this pair, then append.
    Spill table;
    // Views the old storage, so the copying below must finish before spill is reset or replaced.
    const std::span<const std::int32_t> values = indexTable();
    for (const Slot& s : current) {
        if (s.pdeType == pde && s.solutionQuantity == quantity)
            continue;
        table.slots.push_back({s.pdeType, s.solutionQuantity, 0, s.count});
        // Offsets are recomputed because dropping the old range shifts what followed it. If A has
        // one index and B two, renumbering A with three puts B at 0 and A at 2; the total of 5
        // exceeds the inline room and goes to the heap.
        table.slots.back().begin = static_cast<std::uint8_t>(table.indices.size());
        table.indices.insert(table.indices.end(), values.begin() + s.begin, values.begin() + s.begin + s.count);
    }
    if (table.indices.size() + count > 0xff || table.slots.size() + 1 > 0xff)
        throw std::length_error("node " + std::to_string(index) + ": too many unknowns on one node");
    table.slots.push_back(
        {pde, quantity, static_cast<std::uint8_t>(table.indices.size()), static_cast<std::uint8_t>(count)});
    table.indices.resize(table.indices.size() + count);

    // A table that has shrunk enough returns to the inline arrays, and the heap copy is released.
    if (table.slots.size() <= inlinePairs && table.indices.size() <= inlineIndices) {
        spill.reset();
        std::copy(table.slots.begin(), table.slots.end(), pairs);
        std::copy(table.indices.begin(), table.indices.end(), indices);
        pairCount = static_cast<std::uint8_t>(table.slots.size());
        indexCount = static_cast<std::uint8_t>(table.indices.size());
        return indices + table.slots.back().begin;
    }
    spill = std::make_unique<Spill>(std::move(table));
    // pairCount stays in step with the heap slots because hasDofIndices reads it alone.
    pairCount = static_cast<std::uint8_t>(spill->slots.size());
    indexCount = 0;
    return spill->indices.data() + spill->slots.back().begin;
}

// An empty list still records the pair, so getDofIndices then returns an empty span instead of
// throwing.
void Node::setDofIndices(PdeType pdeType, SolutionQuantity solutionQuantity, std::span<const std::int32_t> values)
{
    const int p = static_cast<int>(pdeType);
    const int q = static_cast<int>(solutionQuantity);
    if (!fitsKey(p) || !fitsKey(q))
        throw std::invalid_argument("node " + std::to_string(index) + ": cannot number PDE type " + std::to_string(p) +
                                    ", quantity " + std::to_string(q));
    if (values.size() > 0xff)
        throw std::length_error("node " + std::to_string(index) + ": too many unknowns on one node");
    std::int32_t* out = reserveIndices(static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(q),
                                       static_cast<unsigned>(values.size()));
    std::copy(values.begin(), values.end(), out);
}

void Node::setDofIndices(PdeType pdeType, SolutionQuantity solutionQuantity, std::int32_t first, unsigned count)
{
    // Up to four indices are built on the stack, which spares the common case a heap allocation.
    std::int32_t buffer[inlineIndices];
    if (count <= inlineIndices) {
        for (unsigned c = 0; c < count; ++c)
            buffer[c] = first + static_cast<std::int32_t>(c);
        setDofIndices(pdeType, solutionQuantity, std::span<const std::int32_t>(buffer, count));
        return;
    }
    std::vector<std::int32_t> values(count);
    for (unsigned c = 0; c < count; ++c)
        values[c] = first + static_cast<std::int32_t>(c);
    setDofIndices(pdeType, solutionQuantity, values);
}

} // namespace fem
