/*
 * Records element and unknown counts per mesh in initialize and answers later queries from those
 * records, throwing for a mesh that was not recorded.
 */
#include "fem/DiscretizationLayout.h"

#include <stdexcept>

#include "fem/Mesh.h"

namespace fem {

namespace {

unsigned lookup(const std::map<MeshIdentifier, std::uint32_t>& counts, MeshIdentifier mesh)
{
    const auto it = counts.find(mesh);
    if (it == counts.end())
        throw std::logic_error("invalid mesh identifier, no mesh found for provided key");
    return it->second;
}

} // namespace

DiscretizationLayout::DiscretizationLayout() = default;

DiscretizationLayout::~DiscretizationLayout() = default;

// The counts are a snapshot: a mesh that changes later keeps its old numbers here until the next
// call. Unknowns should therefore be numbered before this runs.
void DiscretizationLayout::initialize(const SolverBlockStructurePtr& structure,
                                      const std::map<MeshIdentifier, std::shared_ptr<Mesh>>& meshes)
{
    blockStructure = structure;
    for (const auto& [id, mesh] : meshes) {
        elementCounts[id] = static_cast<std::uint32_t>(mesh->getElements().size());
        dofCounts[id] = mesh->getNumberOfDofs();
    }
}

unsigned DiscretizationLayout::getNumberOfElements(MeshIdentifier mesh) const { return lookup(elementCounts, mesh); }

unsigned DiscretizationLayout::getNumberOfDofs(MeshIdentifier mesh) const { return lookup(dofCounts, mesh); }

} // namespace fem
