#pragma once

#include <memory>
#include <string>

#include "fem/MeshIdentifier.h"
#include "meshing/factories/DiscretizationFactory.h"

namespace fem {
class ConditionMap;
class Mesh;
} // namespace fem

namespace input {
class MeshParameters;
}

namespace salome {

class SalomeMeshData;

// The discretisation factory of the salome mesh tool: every enabled electrode
// imports its mesh from the .unv file its mesh parameters name.
class SalomeDiscretizationFactory : public meshing::DiscretizationFactory {
public:
    // Refinement steps do not change an imported mesh: each step imports it again
    // and only the top mesh's node coordinates go into the refinement state.
    void generateMeshes(const input::SimulationParameters& parameters, fem::Discretization& discretization,
                        meshing::MeshRefinementDefinition& refinement) override;

    // The nodes' (x, y) by node index in the mesh length unit; the coordinates
    // held before move to the previous ones.
    static void recordNodeCoordinates(const fem::Mesh& mesh, const std::string& meshLengthUnit,
                                      meshing::MeshRefinementDefinition& refinement);
};

// Imports one electrode's mesh.
class SalomeMeshImporter {
public:
    virtual ~SalomeMeshImporter() = default;

    // Refuses other mesh sources and formats before the file is opened.
    std::shared_ptr<fem::Mesh> importMesh(const std::string& meshName, const fem::MeshIdentifier& meshIdentifier,
                                          const input::MeshParameters& meshParameters,
                                          const std::shared_ptr<fem::ConditionMap>& conditionMap);
    std::shared_ptr<SalomeMeshData> importMeshData(const input::MeshParameters& meshParameters);
};

} // namespace salome
