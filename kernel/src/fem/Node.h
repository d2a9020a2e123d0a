#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fem/Vocabulary.h"

namespace fem {

// One mesh node: coordinates in metres, its number, and per (PDE type, quantity)
// the solver-block-local indices of its unknowns.
//
// A run holds one node per unknown or so, and almost every node carries one or
// two numbered pairs of dimension one: those live inside the node. Only a node
// with more pairs or indices than fit inline moves its table to the heap.
class Node {
public:
    Node(std::int32_t index, double x, double y, double z);
    Node(const Node& other);
    Node& operator=(const Node& other);
    Node(Node&&) noexcept = default;
    Node& operator=(Node&&) noexcept = default;
    ~Node() = default;

    std::int32_t getIndex() const { return index; }
    double getX() const { return x; }
    double getY() const { return y; }
    double getZ() const { return z; }
    void setZ(double value) { z = value; }

    // x for 0, y for 1, z for 2; anything else throws std::out_of_range.
    double getCoordinate(unsigned i) const;

    // Throws std::out_of_range "flat_map::at key not found" for an unnumbered pair.
    std::span<const std::int32_t> getDofIndices(PdeType pdeType, SolutionQuantity solutionQuantity) const;

    // Numbers the pair anew: its indices become exactly these, in this order.
    void setDofIndices(PdeType pdeType, SolutionQuantity solutionQuantity, std::span<const std::int32_t> indices);
    // Numbers the pair with count consecutive indices from first.
    void setDofIndices(PdeType pdeType, SolutionQuantity solutionQuantity, std::int32_t first, unsigned count);

    bool hasDofIndices() const { return pairCount != 0; }

private:
    // Where one pair's indices sit in the index table.
    struct Slot {
        std::uint8_t pdeType;
        std::uint8_t solutionQuantity;
        std::uint8_t begin;
        std::uint8_t count;
    };
    struct Spill {
        std::vector<Slot> slots;
        std::vector<std::int32_t> indices;
    };
    static constexpr unsigned inlinePairs = 2;
    static constexpr unsigned inlineIndices = 4;

    std::span<const Slot> slots() const;
    std::span<const std::int32_t> indexTable() const;
    std::int32_t* reserveIndices(std::uint8_t pde, std::uint8_t quantity, unsigned count);

    double x;
    double y;
    double z;
    std::unique_ptr<Spill> spill;
    std::int32_t index;
    std::int32_t indices[inlineIndices] = {};
    Slot pairs[inlinePairs] = {};
    std::uint8_t pairCount = 0;
    std::uint8_t indexCount = 0;
};

} // namespace fem
