#pragma once

#include <array>
#include <cstdint>

namespace fem {

// Element kinds; the numbers are stored in mesh records and archives.
enum EleType : std::int32_t {
    LINE2 = 0,
    TRI3 = 1,
    TRI6 = 2,
    QUAD4 = 3,
    QUAD8 = 4,
};

// Reference coordinates (r, s) of a point in an element; line elements read only r. Fixed size,
// so that passing and storing points never touches the heap.
using LocalPoint = std::array<double, 2>;

// Nodes and elements of this kernel are always planar.
inline constexpr std::int32_t coordinateDimension = 2;

} // namespace fem
