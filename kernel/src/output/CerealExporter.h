/*
 * Declares the exporter that acts on mesh data only. The static collect methods each fill their
 * own part of an ExportedResult and touch no exporter state, while writeArchive calls them in turn
 * and serialises the outcome.
 */
#pragma once

#include <string>

#include "output/ExportedResult.h"
#include "output/Exporter.h"

namespace output {

// Field results with their mesh as one binary archive per mesh and time group.
class CerealExporter : public Exporter {
public:
    CerealExporter(const std::string& name, const std::set<int>& contentTypes,
                   const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo,
                   const std::string& extension);
    ~CerealExporter() override;

    // Throws std::runtime_error if the arrays cannot be extracted or the file cannot be written;
    // record may be null.
    void writeArchive(const ContainerQuery& group, const fem::Mesh& mesh, const boost::filesystem::path& file,
                      ExportedFileDetails* record);

protected:
    void exportMeshData(const ContainerQuery& query, fem::Discretization& discretization) override;
    void exportGlobalData(const ContainerQuery& query, fem::Discretization& discretization) override;

    static void collectPoints(const fem::Mesh& mesh, ExportedResult& result);
    static void collectTopology(const fem::Mesh& mesh, ExportedResult& result);
    static void collectPointData(const ContainerQuery& group, ExportedResult& result, ExportedFileDetails* record);
    static void collectCellData(const ContainerQuery& group, ExportedResult& result, ExportedFileDetails* record);

    // File ending including its dot, such as ".bin", handed on as part of the mesh file format.
    std::string extension;
};

} // namespace output
