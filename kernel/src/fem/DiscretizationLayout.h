/*
 * Keeps a solver block structure together with per-mesh counts, so that callers can query sizes
 * without holding the meshes.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "fem/BlockData.h"
#include "fem/MeshIdentifier.h"

namespace fem {

class Mesh;

// Per electrode mesh: the number of area elements and of unknowns.
class DiscretizationLayout {
public:
    DiscretizationLayout();
    virtual ~DiscretizationLayout();

    void initialize(const SolverBlockStructurePtr& structure,
                    const std::map<MeshIdentifier, std::shared_ptr<Mesh>>& meshes);
    unsigned getNumberOfElements(MeshIdentifier mesh) const;
    unsigned getNumberOfDofs(MeshIdentifier mesh) const;
    // Lets a caller test a mesh first, since the two count getters throw for an unknown one; false
    // for every mesh before initialize.
    bool hasMesh(MeshIdentifier mesh) const { return elementCounts.count(mesh) != 0; }
    const SolverBlockStructurePtr& getBlockStructure() const { return blockStructure; }

private:
    SolverBlockStructurePtr blockStructure;
    std::map<MeshIdentifier, std::uint32_t> elementCounts;
    std::map<MeshIdentifier, std::uint32_t> dofCounts;
};

} // namespace fem
