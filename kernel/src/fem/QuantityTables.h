#pragma once

#include <string>

#include "fem/Vocabulary.h"

namespace fem {

// Unknowns per node of a quantity, from the input layer's table; a quantity
// without entry throws std::out_of_range "invalid map<K, T> key".
unsigned getSolutionQuantityDimension(SolutionQuantity quantity);

// Display name ("None", "Potential", "Temperature"); other values throw as above.
const std::string& getSolutionQuantityName(SolutionQuantity quantity);

} // namespace fem
