#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fem/Mesh.h"
#include "meshing/binders/MeshBinderBase.h"
#include "meshing/geometry/MeshDefinition.h"

namespace meshing {

// Binder of generated meshes: node and element ids of the definition are their
// positions, and all line elements precede the area elements, so element ids
// are the base's element indices.
class GeometryMeshBinder : public meshing::MeshBinderBase {
public:
    GeometryMeshBinder(MeshDefinition definition, fem::ConditionMap& conditions);

    std::shared_ptr<fem::Mesh> createMesh(const std::string& name, fem::MeshIdentifier identifier,
                                          const input::MeshParameters& parameters) override;
    // Binds the conditions to a mesh made from this definition's nodes and elements (by this
    // binder or an earlier one) and reports those that found no region; the definition needs
    // its named boundaries and subdomains only.
    void bindConditions(fem::Mesh& mesh);
    // Type 0 boundary records of exactly that name, concatenated in record order.
    std::vector<int> getNodeIndices(const std::string& region) const override;
    // Type 1 boundary records, then subdomains, of exactly that name.
    std::vector<int> getElementIndices(const std::string& region, bool boundary) const override;

    // The element of a record over the mesh's nodes, counter-clockwise.
    static std::unique_ptr<fem::Element> createElement(const MeshDefinition::ElementDef& record,
                                                       const fem::Mesh::NodeList& nodes);

private:
    MeshDefinition definition_;
    fem::ConditionMap& conditions_;
};

} // namespace meshing
