/*
 * Turns each mesh and its field containers into one ExportedResult and serialises that as a binary
 * archive. exportMeshData leaves the grouping and file naming to exportMeshFiles, which calls back
 * into writeArchive. There the geometry is collected first, then the point and cell arrays, and
 * only then is the file written, so a failed extraction never reaches the file. Array names are
 * also noted in the optional record along the way. Global data is ignored.
 */
#include "output/CerealExporter.h"

#include <stdexcept>

#include <boost/thread/lock_guard.hpp>
#include <cereal/archives/binary.hpp>

#include "core/FileSystemHelpers.h"
#include "core/GlobalLocks.h"
#include "core/logging/LogService.h"
#include "output/DataArrayNamer.h"

namespace output {

CerealExporter::CerealExporter(const std::string& name, const std::set<int>& contentTypes,
                               const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo,
                               const std::string& extension)
    : Exporter(name, contentTypes, outputDirectory, simulationInfo), extension(extension)
{
}

CerealExporter::~CerealExporter() = default;

void CerealExporter::exportMeshData(const ContainerQuery& query, fem::Discretization& discretization)
{
    const MeshFileFormat format{"cereal_", extension, "export Cereal file ", "failed to export cereal file (",
                                "cereal_bin"};
    // The lambda captures this, as writeArchive is a member; the record is passed through
    // unchanged and may be null, in which case naming the arrays records nothing.
    exportMeshFiles(query, discretization, format,
                    [this](const ContainerQuery& group, const fem::Mesh& mesh, const boost::filesystem::path& file,
                           ExportedFileDetails* record) { writeArchive(group, mesh, file, record); });
}

void CerealExporter::exportGlobalData(const ContainerQuery&, fem::Discretization&) {}

void CerealExporter::collectPoints(const fem::Mesh& mesh, ExportedResult& result)
{
    result.points.push_back(DataArrayDouble{"PointCoordinates", collectPointCoordinates(mesh)});
}

void CerealExporter::collectTopology(const fem::Mesh& mesh, ExportedResult& result)
{
    // The topology is a local value, so its three vectors can be moved into the result instead of
    // copied.
    Topology topology = collectMeshTopology(mesh);
    result.connectivity = DataArrayInt{"connectivity", std::move(topology.connectivity)};
    result.offsets = DataArrayInt{"offsets", std::move(topology.offsets)};
    result.types = DataArrayInt{"types", std::move(topology.types)};
}

void CerealExporter::collectPointData(const ContainerQuery& group, ExportedResult& result, ExportedFileDetails* record)
{
    // A new namer for each call keeps duplicate detection within the point data; a cell array may
    // therefore carry the same name as a point array without getting a suffix.
    DataArrayNamer namer("CerealExporter");
    for (const auto& container : group.results) {
        // Containers of other kinds are skipped before nameFor is called, so they neither use up a
        // name nor add an item to the record.
        if (container->meshDataType != DOF_SET)
            continue;
        result.pointData.push_back(DataArrayDouble{namer.nameFor(*container, record), container->fieldValues});
    }
}

void CerealExporter::collectCellData(const ContainerQuery& group, ExportedResult& result, ExportedFileDetails* record)
{
    DataArrayNamer namer("CerealExporter");
    for (const auto& container : group.results) {
        // Both element kinds go into the same list, in the order of the group, and share one set
        // of used names.
        if (container->meshDataType != ELEMENT_SET && container->meshDataType != ELEMENT_VECTOR)
            continue;
        result.cellData.push_back(DataArrayDouble{namer.nameFor(*container, record), container->fieldValues});
    }
}

void CerealExporter::writeArchive(const ContainerQuery& group, const fem::Mesh& mesh,
                                  const boost::filesystem::path& file, ExportedFileDetails* record)
{
    ExportedResult result;
    collectPoints(mesh, result);
    collectTopology(mesh, result);
    try {
        collectPointData(group, result, record);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("failed to extract node results from DofResult: ") + e.what());
    }
    try {
        collectCellData(group, result, record);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("failed to extract node results from DofResult: ") + e.what());
    }

    try {
        // A file that cannot be made or written fully is an export failure naming the file and the
        // system's cause, not a silently missing or partial file.
        writeOutputFile(file, [&](std::ostream& stream) {
            // Held until the lambda returns, so the whole archive is written under the lock and no
            // other holder of this mutex can run in between.
            boost::lock_guard<boost::mutex> lock(globalLocks.serializationMutex);
            try {
                cereal::BinaryOutputArchive archive(stream);
                archive(result);
            } catch (const cereal::Exception& e) {
                // The outer handler catches std::exception, so this error too is logged and leaves
                // as a std::runtime_error with the cereal message inside its text.
                throw std::logic_error(e.what());
            }
        });
    } catch (const std::exception& e) {
        const std::string text = std::string("failed to serialize cereal file (") + e.what() + ")";
        logging::LogService::log(text);
        throw std::runtime_error(text);
    }
}

} // namespace output
