#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fem/MeshIdentifier.h"
#include "fem/Vocabulary.h"

namespace fem {

// One field of a solver block.
struct BlockData {
    MeshIdentifier meshIdentifier;
    PdeType pdeType;
    SolutionQuantity solutionQuantity;

    bool operator==(const BlockData& other) const
    {
        return meshIdentifier == other.meshIdentifier && pdeType == other.pdeType &&
               solutionQuantity == other.solutionQuantity;
    }
};

// A solver block is a list of groups, each a list of fields; the structure is
// the list of solver blocks, shared read-only once built.
using BlockDataGroup = std::vector<BlockData>;
using SolverBlock = std::vector<BlockDataGroup>;
using SolverBlockStructure = std::vector<std::shared_ptr<SolverBlock>>;
using SolverBlockStructurePtr = std::shared_ptr<SolverBlockStructure>;

} // namespace fem
