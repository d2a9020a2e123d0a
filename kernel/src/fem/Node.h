#pragma once

#include <cstdint>
#include <vector>

#include <boost/container/flat_map.hpp>

#include "input/Enumerations.h"

namespace fem {

// One mesh node: coordinates in metres, its number, and per (PDE type, quantity)
// the solver-block-local indices of its unknowns.
class Node {
public:
    using DofIndices = std::vector<std::int32_t>;
    using QuantityMap = boost::container::flat_map<SolutionQuantity, DofIndices>;
    using DofMap = boost::container::flat_map<PdeType, QuantityMap>;

    Node(std::int32_t index, double x, double y, double z);
    virtual ~Node() = default;

    std::int32_t getIndex() const { return index; }
    double getX() const { return x; }
    double getY() const { return y; }
    double getZ() const { return z; }
    void setZ(double value) { z = value; }

    // x for 0, y for 1, z for 2; anything else throws std::out_of_range.
    double getCoordinate(unsigned i) const;

    // Throws std::out_of_range "flat_map::at key not found" for an unnumbered pair.
    const DofIndices& getDofIndices(PdeType pdeType, SolutionQuantity solutionQuantity) const
    {
        return dofMap.at(pdeType).at(solutionQuantity);
    }

    DofMap& getDofMap() { return dofMap; }
    const DofMap& getDofMap() const { return dofMap; }

private:
    DofMap dofMap;
    std::int32_t index;
    double x;
    double y;
    double z;
};

} // namespace fem
