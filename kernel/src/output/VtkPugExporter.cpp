/*
 * Builds a VTK XML document in memory for one mesh and one time group, then saves it as a .vtu
 * file. The base class's loop calls writeDocument through the callback made in exportMeshData.
 * writeDocument adds points, cells, point data and cell data to one Piece node, and these all end
 * in writeDataArray, which writes the numbers as text. Names for the result arrays come from a
 * DataArrayNamer, which also receives the file's record.
 */
#include "output/VtkPugExporter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/FileSystemHelpers.h"
#include "core/logging/LogService.h"
#include "fem/Mesh.h"
#include "output/DataArrayNamer.h"

namespace output {

namespace {

// Adds the DataArray element with the attributes that both writeDataArray overloads share. A pugi
// node is a light handle, so the returned copy still edits the same document.
pugi::xml_node appendDataArray(pugi::xml_node parent, const std::string& arrayName, const std::string& type)
{
    if (type.empty())
        throw std::invalid_argument("empty 'type' attribute");
    pugi::xml_node array = parent.append_child("DataArray");
    // A missing name is replaced, while a missing type is refused above, because a reader cannot
    // interpret the numbers without it.
    array.append_attribute("Name").set_value(arrayName.empty() ? "unnamed" : arrayName.c_str());
    array.append_attribute("format").set_value("ascii");
    array.append_attribute("type").set_value(type.c_str());
    return array;
}

} // namespace

VtkPugExporter::VtkPugExporter(const std::string& name, const std::set<int>& contentTypes,
                               const boost::filesystem::path& outputDirectory, SimulationInfo* simulationInfo)
    : Exporter(name, contentTypes, outputDirectory, simulationInfo)
{
}

VtkPugExporter::~VtkPugExporter() = default;

namespace {

// The text of printf's "%.17g", without its cost: exports write millions of these.
void appendNumber(std::string& text, double value)
{
    // Handled apart from to_chars so that the sign of a NaN and the spelling are fixed here.
    // signbit is needed because a comparison such as value < 0 is false for every NaN.
    if (std::isnan(value)) {
        text += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    if (std::isinf(value)) {
        text += value < 0 ? "-inf" : "inf";
        return;
    }
    // The longest result has 24 characters: sign, digit, point, 16 digits and an exponent such as
    // e-308. It therefore fits, and the error code of to_chars is not looked at.
    char buffer[32];
    // With 17 significant digits a double survives being written and read back; 0.1 becomes
    // 0.10000000000000001. to_chars writes no terminating zero, hence the append by range.
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 17).ptr;
    text.append(buffer, end);
}

} // namespace

// Gives callers outside the document writer the same text that writeDataArray puts into the files.
std::string VtkPugExporter::formatNumber(double value)
{
    std::string text;
    appendNumber(text, value);
    return text;
}

void VtkPugExporter::exportMeshData(const ContainerQuery& query, fem::Discretization& discretization)
{
    // The order follows MeshFileFormat: prefix, suffix, log text, failure text, file type. The
    // failure text leaves a bracket open that exportMeshFiles closes after the cause.
    const MeshFileFormat format{"vtk_", fileSuffix, "export VTK vtu file ", "failed to export VTK file (", "VTK"};
    exportMeshFiles(query, discretization, format,
                    [this](const ContainerQuery& group, const fem::Mesh& mesh, const boost::filesystem::path& file,
                           ExportedFileDetails* record) { writeDocument(group, mesh, file, record); });
}

void VtkPugExporter::exportGlobalData(const ContainerQuery&, fem::Discretization&) {}

void VtkPugExporter::writeDataArray(pugi::xml_node parent, const std::string& arrayName, const std::string& type,
                                    const std::vector<double>& values, unsigned components)
{
    pugi::xml_node array = appendDataArray(parent, arrayName, type);
    // The attribute is left out for scalars, since VTK assumes one component when it is missing.
    if (components > 1)
        array.append_attribute("NumberOfComponents").set_value(components);
    std::string text;
    // Reserves about one full-length number per value, so that large arrays seldom make the string
    // grow. This is only an estimate and does not limit the text.
    text.reserve(values.size() * 24);
    for (double v : values) {
        appendNumber(text, v);
        text += ' ';
    }
    // The whole array becomes one text node. Each value is followed by a space, the last one
    // included, which readers skip as white space.
    array.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// Overload for the integer topology arrays, which have one component and need no special number
// format.
void VtkPugExporter::writeDataArray(pugi::xml_node parent, const std::string& arrayName, const std::string& type,
                                    const std::vector<int32_t>& values)
{
    pugi::xml_node array = appendDataArray(parent, arrayName, type);
    std::string text;
    text.reserve(values.size() * 8);
    for (int32_t v : values) {
        text += std::to_string(v);
        text += ' ';
    }
    array.append_child(pugi::node_pcdata).set_value(text.c_str());
}

void VtkPugExporter::writePoints(pugi::xml_node piece, const fem::Mesh& mesh)
{
    pugi::xml_node points = piece.append_child("Points");
    writeDataArray(points, "PointCoordinates", "Float32", collectPointCoordinates(mesh), 3);
}

void VtkPugExporter::writeCells(pugi::xml_node piece, const fem::Mesh& mesh)
{
    // Collected once, so that the three arrays describe the same cells in the same order; offsets
    // and types have one entry per cell.
    const Topology topology = collectMeshTopology(mesh);
    pugi::xml_node cells = piece.append_child("Cells");
    writeDataArray(cells, "connectivity", "Int32", topology.connectivity);
    writeDataArray(cells, "offsets", "Int32", topology.offsets);
    writeDataArray(cells, "types", "Int32", topology.types);
}

void VtkPugExporter::writePointData(pugi::xml_node piece, const ContainerQuery& group, ExportedFileDetails* record)
{
    pugi::xml_node pointData = piece.append_child("PointData");
    // The namer lives for this section only, so point data and cell data are named independently
    // of each other.
    DataArrayNamer namer("VtkPugExporter");
    for (const auto& container : group.results) {
        // Skipped before the namer is asked, so containers that belong to cells use up no name
        // here.
        if (container->meshDataType != DOF_SET)
            continue;
        const std::string arrayName = namer.nameFor(*container, record);
        writeDataArray(pointData, arrayName, "Float64", container->fieldValues, 1);
    }
}

// Handles the two element kinds: ELEMENT_SET values go out unchanged as scalars, and
// ELEMENT_VECTOR values are widened to three components. Containers of other kinds are passed
// over.
void VtkPugExporter::writeCellData(pugi::xml_node piece, const ContainerQuery& group, ExportedFileDetails* record)
{
    pugi::xml_node cellData = piece.append_child("CellData");
    DataArrayNamer namer("VtkPugExporter");
    for (const auto& container : group.results) {
        if (container->meshDataType == ELEMENT_SET) {
            const std::string arrayName = namer.nameFor(*container, record);
            writeDataArray(cellData, arrayName, "Float64", container->fieldValues, 1);
        } else if (container->meshDataType == ELEMENT_VECTOR) {
            const std::string arrayName = namer.nameFor(*container, record);
            // Readers expect three components; the third is zero, a trailing partial tuple is dropped.
            const std::size_t tuples = container->fieldValues.size() / fem::coordinateDimension;
            // With a coordinate dimension of 2, the values 1 2 3 4 5 make two tuples and are
            // written as 1 2 0 3 4 0.
            std::vector<double> padded;
            padded.reserve(3 * tuples);
            for (std::size_t t = 0; t < tuples; ++t) {
                padded.push_back(container->fieldValues[fem::coordinateDimension * t]);
                padded.push_back(container->fieldValues[fem::coordinateDimension * t + 1]);
                padded.push_back(0.0);
            }
            writeDataArray(cellData, arrayName, "Float64", padded, 3);
        }
    }
}

// Builds the full tree before the file is touched, so an error while collecting data leaves no
// file behind from this call. Failures leave as exceptions, which exportMeshFiles turns into its
// own message.
void VtkPugExporter::writeDocument(const ContainerQuery& group, const fem::Mesh& mesh,
                                   const boost::filesystem::path& file, ExportedFileDetails* record)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("VTKFile");
    root.append_attribute("byte_order").set_value("LittleEndian");
    root.append_attribute("type").set_value("UnstructuredGrid");
    root.append_attribute("version").set_value(version.c_str());
    pugi::xml_node piece = root.append_child("UnstructuredGrid").append_child("Piece");

    writePoints(piece, mesh);
    writeCells(piece, mesh);
    // Wrapped so that the message tells which stage failed; the original cause is kept at its end.
    try {
        writePointData(piece, group, record);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("failed to extract node results from DofResult: ") + e.what());
    }
    try {
        writeCellData(piece, group, record);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("failed to extract node results from DofResult: ") + e.what());
    }
    // Attributes are stored apart from child nodes, so they can be set after the children. The
    // counts come from the same lists that filled the points and cells, and must match them for a
    // reader.
    piece.append_attribute("NumberOfPoints").set_value(static_cast<unsigned long long>(mesh.getNodes().size()));
    piece.append_attribute("NumberOfCells").set_value(static_cast<unsigned long long>(mesh.getElements().size()));

    try {
        // A file that cannot be made or written fully is an export failure naming the file and the
        // system's cause, not a silently missing or partial file.
        writeOutputFile(
            file, [&](std::ostream& out) { document.save(out, "\t", pugi::format_default, pugi::encoding_utf8); });
    } catch (const std::exception& e) {
        // Logged here with the file error and once more by exportMeshFiles, which puts its own
        // text around this message.
        const std::string text = std::string("failed to serialize VTK file (") + e.what() + ")";
        logging::LogService::log(text);
        throw std::runtime_error(text);
    }
}

} // namespace output
