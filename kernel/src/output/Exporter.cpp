/*
 * Picks an export by content type and runs the loop that turns query results into files.
 * exportContainers calls one of two virtual hooks, and a derived class's mesh hook can hand
 * exportMeshFiles a format and a writer callback. That loop splits the results by mesh and then by
 * time, lets the writer produce the file for a group, and passes the filled record to
 * simulationInfo when there is one. The static functions flatten a mesh into arrays and need no
 * exporter object.
 */
#include "output/Exporter.h"

#include <stdexcept>

#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/Mesh.h"
#include "info/SimulationInfo.h"

namespace output {

Exporter::Exporter(const std::string& name, const std::set<int>& contentTypes,
                   const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo)
    : name(name), contentTypes(contentTypes), outputDirectory(outputDirectory), simulationInfo(simulationInfo)
{
}

Exporter::~Exporter() = default;

void Exporter::exportContainers(const ContainerQuery& query, fem::Discretization& discretization)
{
    // The early return also protects the dereference of begin() below. A std::set is ordered, so
    // the smallest content type decides, and one call runs at most one hook.
    if (contentTypes.empty())
        return;
    const int type = *contentTypes.begin();
    switch (type) {
    case MESH_DATA: exportMeshData(query, discretization); return;
    case GLOBAL_DATA: exportGlobalData(query, discretization); return;
    default:
        throw std::logic_error("no export function available for specified content type (" + std::to_string(type) +
                               ")");
    }
}

int32_t Exporter::vtkCellType(fem::EleType type)
{
    switch (type) {
    case fem::LINE2: return 3;
    case fem::TRI3: return 5;
    case fem::TRI6: return 22;
    case fem::QUAD4: return 9;
    case fem::QUAD8: return 23;
    }
    // Reached by a type that has no case above, so a new element type needs its VTK number there
    // before meshes that contain it can be written.
    throw std::invalid_argument("unknown/invalid element type for vtk translation");
}

std::vector<double> Exporter::collectPointCoordinates(const fem::Mesh& mesh)
{
    std::vector<double> points;
    points.reserve(3 * mesh.getNodes().size());
    for (const auto& node : mesh.getNodes()) {
        points.push_back(node->getX());
        points.push_back(node->getY());
        points.push_back(node->getZ());
    }
    return points;
}

Exporter::Topology Exporter::collectMeshTopology(const fem::Mesh& mesh)
{
    Topology topology;
    const auto& elements = mesh.getElements();
    topology.offsets.reserve(elements.size());
    topology.types.reserve(elements.size());
    topology.connectivity.reserve(6 * elements.size());
    int32_t offset = 0;
    for (const auto& element : elements) {
        const auto& nodes = static_cast<const fem::Element&>(*element).getNodes();
        // Added before it is stored, because a VTK offset marks the end of its cell: a TRI3
        // followed by a QUAD4 gives offsets 3, 7 and types 5, 9.
        offset += static_cast<int32_t>(nodes.size());
        topology.offsets.push_back(offset);
        topology.types.push_back(vtkCellType(element->getType()));
        // VTK reads these as zero-based positions in the point list, so getIndex() has to agree
        // with the node order used by collectPointCoordinates.
        for (const fem::Node* node : nodes)
            topology.connectivity.push_back(node->getIndex());
    }
    return topology;
}

void Exporter::exportMeshFiles(const ContainerQuery& query, fem::Discretization& discretization,
                               const MeshFileFormat& format, const FileWriter& writer)
{
    // groupByMesh sorts its argument in place, and the caller's query is const.
    ContainerQuery copy(query);
    for (ContainerQuery& meshGroup : groupByMesh(copy)) {
        const int32_t meshId = meshGroup.results.front()->meshId;
        // Results with mesh id 0 get no file, and no mesh is looked up for them.
        if (meshId == 0)
            continue;
        const auto mesh = discretization.getMesh(static_cast<fem::MeshIdentifier>(meshId));
        // Restarts for each mesh; the mesh name in the file name keeps the files of different
        // meshes apart.
        unsigned counter = 0;
        for (const ContainerQuery& timeGroup : groupByTime(meshGroup)) {
            if (timeGroup.results.empty())
                continue;
            try {
                const std::string fileName =
                    format.prefix + name + "_" + mesh->getName() + "_" + std::to_string(counter) + format.suffix;
                const boost::filesystem::path file = outputDirectory / fileName;
                logging::LogService::log(format.logText + file.string());
                ExportedFileDetails record;
                writer(timeGroup, *mesh, file, &record);
                // Filled in after the writer returns, so a file whose writer threw leaves no
                // record, and these values replace what the writer may have put in the same
                // fields.
                record.filename = fileName;
                record.path = outputDirectory.string();
                record.exportPrefix = name;
                record.meshId = mesh->getMeshIdentifier();
                record.timeStepCounter = static_cast<int>(counter);
                record.timeStep = timeGroup.results.front()->timeStep;
                record.fileType = format.fileType;
                if (simulationInfo)
                    simulationInfo->addExportedFileDetails(record);
                ++counter;
            } catch (const std::exception& e) {
                // The bracket closes the one opened in failureText. The throw leaves both loops:
                // later groups are not written, while earlier files and their records stay.
                const std::string text = format.failureText + e.what() + ")";
                logging::LogService::log(text);
                throw std::runtime_error(text);
            }
        }
    }
}

} // namespace output
