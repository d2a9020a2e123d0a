#pragma once

#include <cstdint>
#include <vector>

namespace fem {

// Element kinds; the numbers are stored in mesh records and archives.
enum EleType : std::int32_t {
    LINE2 = 0,
    TRI3 = 1,
    TRI6 = 2,
    QUAD4 = 3,
    QUAD8 = 4,
};

// Reference coordinates (r, s) of a point in an element; line elements read only r.
using LocalPoint = std::vector<double>;

// Nodes and elements of this kernel are always planar.
inline constexpr std::int32_t coordinateDimension = 2;

} // namespace fem
