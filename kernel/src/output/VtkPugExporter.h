/*
 * Declares the exporter that writes mesh results as .vtu files through the file loop of Exporter.
 * exportMeshData supplies that loop with writeDocument, which in turn calls the four section
 * writers, and they use the writeDataArray overloads. Global data is ignored by this exporter.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "output/Exporter.h"

namespace output {

// Field results with their mesh as VTK XML unstructured-grid files (ASCII data).
class VtkPugExporter : public Exporter {
public:
    VtkPugExporter(const std::string& name, const std::set<int>& contentTypes,
                   const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo);
    ~VtkPugExporter() override;

    // Writes exactly one file and throws std::runtime_error when result data cannot be extracted
    // or the file cannot be saved. It does not register the record anywhere; exportMeshFiles does
    // that.
    void writeDocument(const ContainerQuery& group, const fem::Mesh& mesh, const boost::filesystem::path& file,
                       ExportedFileDetails* record);

    // 17 significant digits as "%.17g" gives them; nan and inf spelled the same on every platform.
    static std::string formatNumber(double value);

protected:
    void exportMeshData(const ContainerQuery& query, fem::Discretization& discretization) override;
    void exportGlobalData(const ContainerQuery& query, fem::Discretization& discretization) override;

    // The section writers append to the given Piece node and do not touch the file.
    void writePoints(pugi::xml_node piece, const fem::Mesh& mesh);
    void writeCells(pugi::xml_node piece, const fem::Mesh& mesh);
    void writePointData(pugi::xml_node piece, const ContainerQuery& group, ExportedFileDetails* record);
    void writeCellData(pugi::xml_node piece, const ContainerQuery& group, ExportedFileDetails* record);
    // components is the tuple size, so the length of values should be a multiple of it: 3 for
    // points and padded vectors, 1 for scalars.
    static void writeDataArray(pugi::xml_node parent, const std::string& arrayName, const std::string& type,
                               const std::vector<double>& values, unsigned components);
    static void writeDataArray(pugi::xml_node parent, const std::string& arrayName, const std::string& type,
                               const std::vector<int32_t>& values);

    // Goes into the version attribute of the root element.
    std::string version = "1.0";
    // Closes the file name, after the time counter.
    std::string fileSuffix = "_p.vtu";
};

} // namespace output
