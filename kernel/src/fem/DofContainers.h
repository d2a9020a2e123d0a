#pragma once

#include <memory>
#include <vector>

#include "fem/Dof.h"
#include "storage/Container.h"

namespace fem {

// One container per non-empty quantity block of a solver block, named "<Quantity>_<block>",
// holding the block's slice of the solution.
std::vector<std::shared_ptr<storage::Container>> createBlockContainers(const Dof& dof, unsigned solverBlock);

} // namespace fem
