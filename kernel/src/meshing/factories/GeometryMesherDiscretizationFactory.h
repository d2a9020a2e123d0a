#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "fem/MeshIdentifier.h"
#include "meshing/factories/DiscretizationFactory.h"
#include "meshing/geometry/GeometryDefinition.h"
#include "meshing/geometry/MeshDefinition.h"

namespace fem {
class Mesh;
}

namespace input {
class MeshParameters;
}

namespace meshing {

class MesherBaseclass;

// Serialises every mesher run in the process: the mesher libraries are used
// by one thread at a time.
extern std::mutex mesherMutex;

// The discretisation factory of generated meshes: geometry (DXF or a predefined
// layout), mesh (mesh cache or mesher), then the geometry mesh binder.
class GeometryMesherDiscretizationFactory : public meshing::DiscretizationFactory {
public:
    explicit GeometryMesherDiscretizationFactory(const core::Config& config);
    ~GeometryMesherDiscretizationFactory() override;

    void generateMeshes(const input::SimulationParameters& parameters, fem::Discretization& discretization,
                        MeshRefinementDefinition& refinement) override;

    // Leaves the electrode's mesh definition in meshDefinition().
    void generateElectrodeMesh(const input::MeshParameters& parameters, MeshRefinementDefinition& refinement);
    // The electrode's geometry (its DXF drawing, or the predefined layout, exported beside the
    // results); empty for neither.
    GeometryDefinition electrodeGeometry(const input::MeshParameters& parameters);
    // The mesh of that geometry, from the mesh cache or the mesher, into meshDefinition().
    void meshGeometry(const GeometryDefinition& geometry, const input::MeshParameters& parameters,
                      MeshRefinementDefinition& refinement);
    std::shared_ptr<fem::Mesh> bindMesh(const std::string& name, fem::MeshIdentifier identifier,
                                        const input::MeshParameters& parameters, fem::ConditionMap& conditions);

    const MeshDefinition& meshDefinition() const { return meshDefinition_; }

protected:
    // The mesher of exactly that name ("netgen", "bamg") in its initial state;
    // std::logic_error "Unknown mesh tool" for any other text.
    virtual std::unique_ptr<MesherBaseclass> createMesher(const std::string& mesherName) const;
    // The mesher's own generation; called with mesherMutex held.
    virtual MeshDefinition runMesher(MesherBaseclass& mesher, const std::string& mesherName, std::string& geometryText,
                                     const input::MeshParameters& parameters) const;

private:
    bool lookupCache(const GeometryDefinition& geometry, const input::MeshParameters& parameters);
    void insertCache(const GeometryDefinition& geometry, const input::MeshParameters& parameters) const;

    const core::Config& config_;
    MeshDefinition meshDefinition_;
};

} // namespace meshing
