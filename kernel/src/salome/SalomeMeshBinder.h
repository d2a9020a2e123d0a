#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fem/Mesh.h"
#include "meshing/binders/MeshBinderBase.h"
#include "salome/SalomeMeshData.h"

namespace salome {

// Builds one electrode's mesh from a loaded .unv file and binds the conditions
// of that electrode to the file's groups by name. Node label k is node k-1;
// element label k is boundary element k-1 or, past the L line elements,
// element k-1-L, which is the base's index space.
class SalomeMeshBinder : public meshing::MeshBinderBase {
public:
    SalomeMeshBinder(std::shared_ptr<SalomeMeshData> meshData, std::shared_ptr<fem::ConditionMap> conditionMap);
    ~SalomeMeshBinder() override = default;

    std::shared_ptr<fem::Mesh> createMesh(const std::string& meshName, fem::MeshIdentifier meshIdentifier,
                                          const input::MeshParameters& meshParameters) override;
    // From node groups only.
    std::vector<int> getNodeIndices(const std::string& region) const override;
    // From groups of line elements (boundary) or of surface elements only.
    std::vector<int> getElementIndices(const std::string& region, bool boundary) const override;

    // Zero-based indices of the group of that name, node groups first.
    std::vector<int> getConditionIndices(const std::string& name) const;

    // The finite element of a record over the mesh's nodes, counter-clockwise.
    static std::unique_ptr<fem::Element> createElement(const SalomeMeshData::Element& record,
                                                       const std::vector<std::unique_ptr<fem::Node>>& meshNodes);

private:
    // Every condition of the mesh must find its group before any is bound.
    void checkRegions(fem::MeshIdentifier meshIdentifier) const;

    std::shared_ptr<SalomeMeshData> meshData;
    std::shared_ptr<fem::ConditionMap> conditionMap;
};

} // namespace salome
