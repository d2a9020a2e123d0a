#pragma once

#include "model/Vocabulary.h"

// The model's vocabulary under the names the finite-element code has always used.

namespace fem {
using model::BoundaryGeomType;
using model::CharacterizationQuantity;
using model::PdeType;
using model::SolutionQuantity;
} // namespace fem
