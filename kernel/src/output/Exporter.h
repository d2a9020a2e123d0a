#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "fem/EleType.h"
#include "info/ExportedFileDetails.h"
#include "output/ExportContentType.h"
#include "output/storage/QueryFunctors.h"

class SimulationInfo;

namespace fem {
class Discretization;
class Mesh;
} // namespace fem

namespace output {

// Base of the exporters: dispatches by content type and holds the per-mesh file loop
// that the cereal and VTK exporters share.
class Exporter {
public:
    Exporter(const std::string& name, const std::set<int>& contentTypes, const boost::filesystem::path& outputDirectory,
             SimulationInfo* simulationInfo);
    virtual ~Exporter();

    virtual void exportContainers(const ContainerQuery& query, fem::Discretization& discretization);

    // The mesh's topology as VTK cells.
    struct Topology {
        std::vector<int32_t> connectivity;
        std::vector<int32_t> offsets;
        std::vector<int32_t> types;
    };

    static int32_t vtkCellType(fem::EleType type);
    // x, y, z of every node, in node order.
    static std::vector<double> collectPointCoordinates(const fem::Mesh& mesh);
    static Topology collectMeshTopology(const fem::Mesh& mesh);

protected:
    virtual void exportMeshData(const ContainerQuery& query, fem::Discretization& discretization) = 0;
    virtual void exportGlobalData(const ContainerQuery& query, fem::Discretization& discretization) = 0;

    struct MeshFileFormat {
        std::string prefix;
        std::string suffix;
        std::string logText;
        std::string failureText;
        std::string fileType;
    };
    using FileWriter = std::function<void(const ContainerQuery& group, const fem::Mesh& mesh,
                                          const boost::filesystem::path& file, ExportedFileDetails* record)>;

    // One file per mesh and time group; every failure of a file is logged and raised.
    void exportMeshFiles(const ContainerQuery& query, fem::Discretization& discretization, const MeshFileFormat& format,
                         const FileWriter& writer);

    std::string name;
    std::set<int> contentTypes;
    boost::filesystem::path outputDirectory;
    SimulationInfo* simulationInfo;
};

} // namespace output
