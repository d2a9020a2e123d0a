/*
 * Exports small triangle and quad meshes through VtkPugExporter and checks the resulting .vtu
 * files as exact text, as parsed XML and, where Python can import VTK, through its own reader. The
 * export tests build a mesh and a query, write into the fixture's directory and compare the
 * outcome with the file records gathered in SimulationInfo and with the log. The structural rules
 * of the format sit in one shared helper that is run on the files of several tests. The failure
 * tests require the full nested message, no file left behind and no record added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include <pugixml.hpp>

#include "../support/FileSizeLimit.h"
#include "../support/MessageOf.h"
#include "ExportTestSupport.h"
#include "fem/Discretization.h"
#include "info/SimulationInfo.h"
#include "output/VtkPugExporter.h"

using namespace testsupport;
using output::VtkPugExporter;

namespace {

// Counts whitespace-separated tokens as text instead of parsing numbers, so a value such as "nan"
// counts too and cannot end the loop early. An empty array gives 0.
size_t countValues(const pugi::xml_node& array)
{
    std::istringstream in(array.text().get());
    size_t n = 0;
    for (std::string token; in >> token;)
        ++n;
    return n;
}

// What a VTK XML unstructured-grid reader needs of a file, checked element by element.
void expectReadableUnstructuredGrid(const fs::path& file)
{
    // Adds the file name to failures reported below, which matters when one test checks several
    // files.
    SCOPED_TRACE(file.string());
    pugi::xml_document doc;
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // statement.
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const pugi::xml_node root = doc.child("VTKFile");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.attribute("type").value(), "UnstructuredGrid");
    EXPECT_STREQ(root.attribute("byte_order").value(), "LittleEndian");
    const pugi::xml_node piece = root.child("UnstructuredGrid").child("Piece");
    ASSERT_TRUE(piece);
    const size_t points = piece.attribute("NumberOfPoints").as_ullong();
    const size_t cells = piece.attribute("NumberOfCells").as_ullong();
    auto checkArray = [](const pugi::xml_node& a, size_t tuples) {
        EXPECT_STREQ(a.name(), "DataArray");
        EXPECT_STREQ(a.attribute("format").value(), "ascii");
        const std::string type = a.attribute("type").value();
        EXPECT_TRUE(type == "Float32" || type == "Float64" || type == "Int32") << type;
        // A missing attribute means one component, but as_uint would give 0 for it, so its
        // presence is tested first. With 3 points and 3 components the array must hold 9 values.
        const size_t components = a.attribute("NumberOfComponents") ? a.attribute("NumberOfComponents").as_uint() : 1;
        EXPECT_EQ(countValues(a), tuples * components) << a.attribute("Name").value();
    };
    const pugi::xml_node coords = piece.child("Points").child("DataArray");
    ASSERT_TRUE(coords);
    // Points need three coordinates even for a flat mesh.
    EXPECT_EQ(coords.attribute("NumberOfComponents").as_uint(), 3u);
    checkArray(coords, points);
    const pugi::xml_node cellsNode = piece.child("Cells");
    pugi::xml_node connectivity = cellsNode.find_child_by_attribute("DataArray", "Name", "connectivity");
    pugi::xml_node offsets = cellsNode.find_child_by_attribute("DataArray", "Name", "offsets");
    pugi::xml_node types = cellsNode.find_child_by_attribute("DataArray", "Name", "types");
    ASSERT_TRUE(connectivity && offsets && types);
    checkArray(offsets, cells);
    checkArray(types, cells);
    // Each offset is the end position of a cell in the connectivity list, so the last one is the
    // length of that list. Two quads have offsets 4 and 8, hence 8 indices; with no cells the
    // value stays 0 and the list must be empty.
    std::istringstream offsetText(offsets.text().get());
    size_t last = 0;
    for (size_t v; offsetText >> v;)
        last = v;
    checkArray(connectivity, last);
    // Indices are read as signed so that a negative one keeps its sign and fails the range test
    // instead of wrapping to a huge unsigned value.
    std::istringstream connectivityText(connectivity.text().get());
    for (long v; connectivityText >> v;)
        EXPECT_TRUE(v >= 0 && static_cast<size_t>(v) < points);
    // Point fields carry one tuple per node and cell fields one per element, so an array placed in
    // the wrong section fails whenever the two counts differ.
    for (const auto& a : piece.child("PointData").children())
        checkArray(a, points);
    for (const auto& a : piece.child("CellData").children())
        checkArray(a, cells);

    // A real reader as well, where one is installed.
    static const bool vtkInstalled = std::system("python3 -c 'import vtk' >/dev/null 2>&1") == 0;
    // The import is tried once per program run because the flag is static. The script exits with 0
    // only if the reader finds the same point and cell counts as the XML attributes state.
    if (vtkInstalled) {
        const std::string script = "python3 -c \"import vtk,sys; r=vtk.vtkXMLUnstructuredGridReader(); "
                                   "r.SetFileName(sys.argv[1]); r.Update(); g=r.GetOutput(); "
                                   "sys.exit(0 if g.GetNumberOfPoints()==" +
                                   std::to_string(points) + " and g.GetNumberOfCells()==" + std::to_string(cells) +
                                   " else 1)\" '" + file.string() + "'";
        EXPECT_EQ(std::system(script.c_str()), 0);
    }
}

} // namespace

// Seventeen significant digits are enough to read any double back unchanged, at the price of text
// such as 0.10000000000000001 for 0.1.
TEST(VtkNumberText, SeventeenSignificantDigits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The sign must survive where a comparison of values would miss it: -0.0 equals 0.0 and NaN
    // equals nothing, so the texts are compared.
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.10000000000000001"},     {1.0, "1"},   {-2.5, "-2.5"}, {0.0, "0"},   {-0.0, "-0"},  {1e21, "1e+21"},
        {1e-5, "1.0000000000000001e-05"}, {nan, "nan"}, {-nan, "-nan"}, {inf, "inf"}, {-inf, "-inf"}};
    for (const auto& c : cases)
        EXPECT_EQ(VtkPugExporter::formatNumber(c.first), c.second);
    // The same text as printf's "%.17g" across magnitudes, subnormals and the exponent switch.
    for (double v : {3.0e-310, 1.0 / 3.0, -2.0 / 3.0e7, 123456789012345678.0, 9.9999999999999995e-5, 1e16, 1e17, 5e-324,
                     1.7976931348623157e308, 0.5e-4, 65536.0 / 7.0}) {
        // The longest result has 24 characters (sign, 17 digits, point and an exponent like
        // e-308), so 32 bytes hold it with its terminator. The %g form switches to an exponent
        // below 1e-4 and from 1e17 on: 1e16 is written out in full, 1e17 becomes 1e+17.
        char expected[32];
        std::snprintf(expected, sizeof(expected), "%.17g", v);
        EXPECT_EQ(VtkPugExporter::formatNumber(v), expected) << v;
    }
}

using VtkExportTest = TempDirTest;

TEST_F(VtkExportTest, SmallFileIsByteExact)
{
    auto mesh = oneTriangleMesh("TopElectrode", fem::TopElectrode);
    fem::Discretization d;
    d.addMesh(mesh);
    SimulationInfo info;
    VtkPugExporter exporter("solution", {0}, dir, &info);
    // Flux is passed first, yet Potential_0 must come first in the file and in the record. Flux
    // holds two values per cell and is padded with a zero to three components, so for one cell 1,
    // 2, 3 becomes "1 2 0" and the leftover 3 is dropped.
    exporter.exportContainers(ContainerQuery({container("Flux", 2, 3, 1, 0.0, {1, 2, 3}),
                                              container("Potential_0", 1, 1, 1, 0.0, {0.1, 1, -2.5})}),
                              d);
    const fs::path file = dir / "vtk_solution_TopElectrode_0_p.vtu";
    // Each value is followed by a space, the last one included. The coordinates are declared
    // Float32 but written with the digits of a double. Cell type 5 is the VTK triangle.
    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<VTKFile byte_order=\"LittleEndian\" type=\"UnstructuredGrid\" version=\"1.0\">\n"
        "\t<UnstructuredGrid>\n"
        "\t\t<Piece NumberOfPoints=\"3\" NumberOfCells=\"1\">\n"
        "\t\t\t<Points>\n"
        "\t\t\t\t<DataArray Name=\"PointCoordinates\" format=\"ascii\" type=\"Float32\" NumberOfComponents=\"3\">"
        "0 0 0 0.10000000000000001 0 0 0 2.5 0.5 </DataArray>\n"
        "\t\t\t</Points>\n"
        "\t\t\t<Cells>\n"
        "\t\t\t\t<DataArray Name=\"connectivity\" format=\"ascii\" type=\"Int32\">0 1 2 </DataArray>\n"
        "\t\t\t\t<DataArray Name=\"offsets\" format=\"ascii\" type=\"Int32\">3 </DataArray>\n"
        "\t\t\t\t<DataArray Name=\"types\" format=\"ascii\" type=\"Int32\">5 </DataArray>\n"
        "\t\t\t</Cells>\n"
        "\t\t\t<PointData>\n"
        "\t\t\t\t<DataArray Name=\"Potential_0 Iteration 0\" format=\"ascii\" type=\"Float64\">"
        "0.10000000000000001 1 -2.5 </DataArray>\n"
        "\t\t\t</PointData>\n"
        "\t\t\t<CellData>\n"
        "\t\t\t\t<DataArray Name=\"Flux Iteration 0\" format=\"ascii\" type=\"Float64\" NumberOfComponents=\"3\">"
        "1 2 0 </DataArray>\n"
        "\t\t\t</CellData>\n"
        "\t\t</Piece>\n"
        "\t</UnstructuredGrid>\n"
        "</VTKFile>\n";
    // The comparison covers indentation and attribute order too, so a change that keeps the XML
    // equivalent still fails here.
    EXPECT_EQ(readFile(file), expected);
    expectReadableUnstructuredGrid(file);

    // One file yields one record, which lists both fields under the same labels as the Name
    // attributes in the file.
    ASSERT_EQ(info.exportedFileDetailsList.size(), 1u);
    const ExportedFileDetails& r = info.exportedFileDetailsList[0];
    EXPECT_EQ(r.filename, "vtk_solution_TopElectrode_0_p.vtu");
    EXPECT_EQ(r.fileType, "VTK");
    ASSERT_EQ(r.dataItems.size(), 2u);
    EXPECT_EQ(r.dataItems[0].entryName, "Potential_0 Iteration 0"); // point data first
    EXPECT_EQ(r.dataItems[1].entryName, "Flux Iteration 0");
}

TEST_F(VtkExportTest, PaddedVectorsEmptySectionsAndQuadMesh)
{
    fem::Mesh mesh("TopElectrode", fem::TopElectrode);
    addNodes(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}});
    // The quads share nodes 1 and 2, so there are 6 points but 8 connectivity entries.
    mesh.getElements().push_back(std::make_unique<fem::EleQuad4>(2, nodesAt(mesh, {0, 1, 2, 3})));
    mesh.getElements().push_back(std::make_unique<fem::EleQuad4>(2, nodesAt(mesh, {1, 4, 5, 2})));
    // No SimulationInfo is given here and the last argument of writeDocument is null as well; the
    // document must be written all the same.
    VtkPugExporter exporter("characterization", {0}, dir, nullptr);
    const fs::path file = dir / "v.vtu";
    exporter.writeDocument(ContainerQuery({container("", 2, 3, 1, 0, {1, 2, 3, 4})}), mesh, file, nullptr);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const pugi::xml_node piece = doc.child("VTKFile").child("UnstructuredGrid").child("Piece");
    EXPECT_EQ(piece.attribute("NumberOfPoints").as_uint(), 6u);
    EXPECT_EQ(piece.attribute("NumberOfCells").as_uint(), 2u);
    // Offsets add up the four nodes of each quad, and type 9 is the VTK quad.
    EXPECT_STREQ(piece.child("Cells").find_child_by_attribute("Name", "offsets").text().get(), "4 8 ");
    EXPECT_STREQ(piece.child("Cells").find_child_by_attribute("Name", "types").text().get(), "9 9 ");
    const pugi::xml_node vector = piece.child("CellData").child("DataArray");
    // The label is the name followed by " Iteration " and the number, so an empty name leaves a
    // leading space.
    EXPECT_STREQ(vector.attribute("Name").value(), " Iteration 0");
    EXPECT_EQ(vector.attribute("NumberOfComponents").as_uint(), 3u);
    // Four values on two cells make two pairs, each padded to a triple: (1, 2, 0) and (3, 4, 0).
    EXPECT_STREQ(vector.text().get(), "1 2 0 3 4 0 ");
    // With no point field the section is still present, as an empty element.
    EXPECT_TRUE(piece.child("PointData") && !piece.child("PointData").first_child());
    EXPECT_NE(readFile(file).find("\t\t\t<PointData />\n"), std::string::npos);
    expectReadableUnstructuredGrid(file);

    // An odd value count drops the partial tuple.
    exporter.writeDocument(ContainerQuery({container("v", 2, 3, 1, 0, {1, 2, 3, 4, 5})}), mesh, file, nullptr);
    // The second write replaced the file at the same path. Loading again discards the old tree, so
    // the piece node from above is no longer valid and the path is walked afresh.
    ASSERT_TRUE(doc.load_file(file.c_str()));
    EXPECT_STREQ(
        doc.child("VTKFile").child("UnstructuredGrid").child("Piece").child("CellData").child("DataArray").text().get(),
        "1 2 0 3 4 0 ");
}

TEST_F(VtkExportTest, TwoMeshesTwoTimesGiveReadableFiles)
{
    auto top = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    auto bottom = oneTriangleMesh("BottomElectrode", fem::BottomElectrode);
    fem::Discretization d;
    d.addMesh(top);
    d.addMesh(bottom);
    SimulationInfo info;
    LogCapture log;
    VtkPugExporter exporter("solution", {0}, dir, &info);
    // The containers arrive with the later mesh and the later time first, and the fifth repeats
    // the fourth. The expected files nevertheless run through the top mesh before the bottom one,
    // with ascending times within each.
    exporter.exportContainers(
        ContainerQuery({container("P", 1, 1, 2, 1, {1, 2, 3}), container("P", 1, 1, 1, 1, {1, 2, 3, 4}),
                        container("P", 1, 1, 2, 0, {1, 2, 3}), container("P", 1, 1, 1, 0, {1, 2, 3, 4}),
                        container("P", 1, 1, 1, 0, {1, 2, 3, 4})}),
        d);
    const std::vector<std::string> names = {"vtk_solution_TopElectrode_0_p.vtu", "vtk_solution_TopElectrode_1_p.vtu",
                                            "vtk_solution_BottomElectrode_0_p.vtu",
                                            "vtk_solution_BottomElectrode_1_p.vtu"};
    ASSERT_EQ(info.exportedFileDetailsList.size(), 4u);
    for (size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(info.exportedFileDetailsList[k].filename, names[k]);
        // The time counter restarts for each mesh, so the four records carry 0, 1, 0, 1.
        EXPECT_EQ(info.exportedFileDetailsList[k].timeStepCounter, static_cast<int>(k % 2));
        // The first file comes from the duplicated container and must still be well formed.
        expectReadableUnstructuredGrid(dir / names[k]);
    }
    const auto messages = log.newMessages();
    // Four export lines and one duplicate warning; the warning follows the line of the file it
    // concerns.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0], "export VTK vtu file " + (dir / names[0]).string());
    EXPECT_EQ(messages[1], "found duplicate DofResult name and iteration in VtkPugExporter (P Iteration 0) fix this!");
}

TEST_F(VtkExportTest, FileThatCannotBeWrittenIsAnExportFailure)
{
    auto mesh = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    fem::Discretization d;
    d.addMesh(mesh);
    SimulationInfo info;
    const ContainerQuery query({container("P", 1, 1, 1, 0, {1, 2, 3, 4})});
    // This directory is not created, so opening the file fails before anything is written.
    const fs::path gone = dir / "gone";
    {
        LogCapture log;
        VtkPugExporter exporter("solution", {0}, gone, &info);
        // The message grows as it passes up: the system error is wrapped by the serialisation
        // stage and then by the export stage. The log holds the inner text, the exception the full
        // one.
        const std::string cause = "unable to open file " + (gone / "vtk_solution_TopElectrode_0_p.vtu").string() +
                                  " (No such file or directory)";
        try {
            exporter.exportContainers(query, d);
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "failed to export VTK file (failed to serialize VTK file (" + cause + "))");
        }
        const auto messages = log.newMessages();
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[1], "failed to serialize VTK file (" + cause + ")");
    }
    {
        // A full disk: the file and the cause are named, and no partial file stays.
        VtkPugExporter exporter("solution", {0}, dir, &info);
        // The XML declaration and the root tag together already exceed 64 bytes, so the file opens
        // but writing it fails partway. That tests a different path from the missing directory
        // above.
        const FileSizeLimit limit(64);
        EXPECT_EQ(messageOf<std::runtime_error>([&] { exporter.exportContainers(query, d); }),
                  "failed to export VTK file (failed to serialize VTK file (unable to write file " +
                      (dir / "vtk_solution_TopElectrode_0_p.vtu").string() + " (File too large)))");
    }
    // Both failed exports used the same info object, so a record added by either of them would
    // show here.
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(info.exportedFileDetailsList.empty());
}

namespace {

// The using-declaration lets the test call writeDataArray directly. It is called as a static
// member, so no object of this class is created.
class ArrayWriter : public VtkPugExporter {
public:
    using VtkPugExporter::writeDataArray;
};

} // namespace

TEST_F(VtkExportTest, BadElementOrEmptyTypeWritesNoFile)
{
    auto mesh = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    // The odd element comes after two valid triangles, so the export meets good cells before it
    // fails and must still leave no file.
    mesh->getElements().push_back(std::make_unique<OddElement>(nodesAt(*mesh, {0, 1, 2})));
    fem::Discretization d;
    d.addMesh(mesh);
    SimulationInfo info;
    LogCapture log;
    VtkPugExporter exporter("solution", {0}, dir, &info);
    // Only the export prefix appears here, without the serialisation one, because the element is
    // rejected outside that stage. The same text is both thrown and logged last.
    const std::string text = "failed to export VTK file (unknown/invalid element type for vtk translation)";
    try {
        exporter.exportContainers(ContainerQuery({container("P", 1, 1, 1, 0, {1, 2, 3, 4})}), d);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
    EXPECT_FALSE(fs::exists(dir / "vtk_solution_TopElectrode_0_p.vtu"));
    EXPECT_TRUE(info.exportedFileDetailsList.empty());
    EXPECT_EQ(log.newMessages().back(), text);

    pugi::xml_document doc;
    try {
        // This error is a std::invalid_argument, which is a logic_error, so a handler for
        // std::runtime_error would not catch it. The integer and the floating-point form are both
        // tried.
        ArrayWriter::writeDataArray(doc, "a", "", std::vector<int32_t>{1});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "empty 'type' attribute");
    }
    EXPECT_THROW(ArrayWriter::writeDataArray(doc, "a", "", std::vector<double>{1.0}, 1), std::invalid_argument);
}
