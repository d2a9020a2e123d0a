#pragma once

#include <cstdint>

// What the field values of a result container are indexed by.
enum MeshDataType : int32_t { DOF_SET = 1, ELEMENT_SET = 2, ELEMENT_VECTOR = 3, BOUNDARY_ELEMENT_SET = 4 };
