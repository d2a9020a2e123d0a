/*
 * Supplies the meshes of the enabled electrodes by importing them from .unv files. At start-up a
 * creator function is registered with the meshing layer, and generateMeshes then does the work for
 * one refinement step. For each electrode SalomeMeshImporter checks the mesh parameters, loads the
 * file into a SalomeMeshData and hands it to a SalomeMeshBinder, which builds the mesh and binds
 * its conditions. The top mesh's node coordinates are also stored in the refinement state.
 */
#include "salome/SalomeDiscretizationFactory.h"

#include <stdexcept>
#include <utility>

#include <boost/filesystem/path.hpp>

#include "core/GlobalDefinitions.h"
#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/Mesh.h"
#include "fem/MeshRefinementDefinition.h"
#include "input/MeshParameters.h"
#include "input/SimulationParameters.h"
#include "salome/SalomeMeshBinder.h"
#include "salome/SalomeMeshData.h"
#include "units/LengthUnit.h"

namespace salome {

namespace {

// The meshing layer dispatches by mesh tool but sits below this one, so the
// factory registers itself at start-up (the library is linked whole).
const bool registered = [] {
    // Runs during static initialisation, for its side effect. The layer below gets a creator and
    // not an object, so each call of it yields a factory of its own.
    meshing::registerSalomeDiscretizationFactory([]() -> std::unique_ptr<meshing::DiscretizationFactory> {
        return std::make_unique<SalomeDiscretizationFactory>();
    });
    return true;
}();

} // namespace

void SalomeDiscretizationFactory::generateMeshes(const input::SimulationParameters& parameters,
                                                 fem::Discretization& discretization,
                                                 meshing::MeshRefinementDefinition& refinement)
{
    logging::LogService::log("salome discretization factory: running");
    if (parameters.topElectrode.enabled) {
        logging::LogService::log("generate top mesh");
        SalomeMeshImporter importer;
        // Both electrodes pass the same condition map; the mesh identifier tells the binder which
        // of its conditions belong to this mesh.
        const auto mesh = importer.importMesh(topElectrodeMeshName, fem::TopElectrode, parameters.topElectrode.mesh,
                                              discretization.getConditionMap());
        discretization.addMesh(mesh);
        recordNodeCoordinates(*mesh, parameters.topElectrode.mesh.meshLengthUnit, refinement);
    }
    if (parameters.bottomElectrode.enabled) {
        logging::LogService::log("generate bottom mesh");
        SalomeMeshImporter importer;
        discretization.addMesh(importer.importMesh(bottomElectrodeMeshName, fem::BottomElectrode,
                                                   parameters.bottomElectrode.mesh, discretization.getConditionMap()));
    }
    logging::LogService::log("salome discretization factory: terminated successfully");
}

void SalomeDiscretizationFactory::recordNodeCoordinates(const fem::Mesh& mesh, const std::string& meshLengthUnit,
                                                        meshing::MeshRefinementDefinition& refinement)
{
    // A refinement step imports the same file again and starts from the last
    // step's solution, resampled from these nodes (kept in the mesh length unit).
    units::LengthUnit unit;
    // The SI value of 1.0 in the mesh unit is the number of metres per unit. With millimetres the
    // scale is 0.001, and a node at x = 0.005 m is recorded as 5.
    unit.setValue(1.0, meshLengthUnit);
    const double scale = unit.getValueSI();
    // Must come before the refill below, or the last step's coordinates would be lost.
    refinement.previousNodeCoordinates = std::move(refinement.nodeCoordinates);
    refinement.nodeCoordinates.assign(mesh.getNodes().size(), {0.0, 0.0});
    for (const auto& node : mesh.getNodes()) {
        // Placed by node index and not by loop order, which is why the list gets its full size
        // first. An index outside the list throws std::out_of_range.
        refinement.nodeCoordinates.at(static_cast<std::size_t>(node->getIndex())) = {node->getX() / scale,
                                                                                     node->getY() / scale};
    }
}

std::shared_ptr<fem::Mesh> SalomeMeshImporter::importMesh(const std::string& meshName,
                                                          const fem::MeshIdentifier& meshIdentifier,
                                                          const input::MeshParameters& meshParameters,
                                                          const std::shared_ptr<fem::ConditionMap>& conditionMap)
{
    // Generate is a known source and gets a message of its own; the next check catches whatever
    // else is not Import.
    if (meshParameters.meshSource == input::MeshSource::Generate) {
        throw std::logic_error("mesh generation for salome .unv meshes is currently not supported");
    }
    if (meshParameters.meshSource != input::MeshSource::Import) {
        throw std::logic_error("unknown mesh source (" + std::to_string(static_cast<int>(meshParameters.meshSource)) +
                               ")");
    }
    if (meshParameters.meshFormatType != input::MeshFormatType::SalomeUnv) {
        throw std::logic_error("mesh tool is set to salome .unv, but import format is (" +
                               std::to_string(static_cast<int>(meshParameters.meshFormatType)) + ")");
    }
    // The file is read and checked completely before the binder exists, so a bad file throws
    // before a mesh is started or a condition touched.
    SalomeMeshBinder binder(importMeshData(meshParameters), conditionMap);
    return binder.createMesh(meshName, meshIdentifier, meshParameters);
}

std::shared_ptr<SalomeMeshData> SalomeMeshImporter::importMeshData(const input::MeshParameters& meshParameters)
{
    const boost::filesystem::path path(meshParameters.meshPath);
    // The constructor does the reading and parsing and throws on failure, so the success message
    // below is logged only for a file that passed its checks.
    auto data = std::make_shared<SalomeMeshData>(SalomeMeshData(path));
    logging::LogService::log("salome mesh importer: succesfully loaded mesh from '" + path.string() + "'");
    return data;
}

} // namespace salome
