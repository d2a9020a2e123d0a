/*
 * Tests the mesh side of the exporters: the choice between mesh and global writer, the translation
 * of elements to VTK arrays, and the cereal file down to single bytes. ParsedExport and Reader
 * form an independent decoder, so the written bytes are compared with the fixed layout and not
 * read back by the library that wrote them. Most cereal tests go through writeArchive for one file
 * or exportContainers for a whole query, and then check the files, run records and log lines.
 * Failure cases also check that nothing partial is left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "../support/FileSizeLimit.h"
#include "../support/MessageOf.h"
#include "ExportTestSupport.h"
#include "fem/Discretization.h"
#include "info/SimulationInfo.h"
#include "output/CerealExporter.h"
#include "output/Exporter.h"
#include "output/VtkPugExporter.h"

using namespace testsupport;
using output::CerealExporter;
using output::Exporter;

namespace {

// Counts which of the two writers the base class calls and does no output itself, so the dispatch
// can be tested with a directory that does not exist.
class ProbeExporter : public Exporter {
public:
    using Exporter::Exporter;
    int meshCalls = 0;
    int globalCalls = 0;

protected:
    void exportMeshData(const ContainerQuery&, fem::Discretization&) override { ++meshCalls; }
    void exportGlobalData(const ContainerQuery&, fem::Discretization&) override { ++globalCalls; }
};

// Reads one cereal export file by its fixed layout; fails the test when a byte is left over.
struct ParsedExport {
    struct Array {
        std::string name;
        std::vector<double> values;
    };
    struct IntArray {
        std::string name;
        std::vector<int32_t> values;
    };
    // The three lists of double arrays are kept in file order. The point coordinates form a list
    // too, though the tests expect exactly one array in it.
    std::vector<Array> pointData, cellData, points;
    IntArray connectivity, offsets, types;
    // Byte positions at which the version word for double arrays was found. The layout has it once
    // per file, before the first such array, so one entry is expected.
    std::vector<size_t> doubleVersionOffsets;
};

// Walks over the bytes from front to back and throws when a read would pass the end. It holds a
// reference, so the string must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes(bytes) {}
    template <class V>
    V get()
    {
        if (pos + sizeof(V) > bytes.size())
            throw std::runtime_error("short file");
        V v;
        // memcpy avoids unaligned access, since values follow strings of arbitrary length. The
        // bytes are taken in the machine's own order.
        std::memcpy(&v, bytes.data() + pos, sizeof(V));
        pos += sizeof(V);
        return v;
    }
    std::string getString()
    {
        // A string is an 8-byte length followed by its characters, without a terminator.
        const auto n = get<uint64_t>();
        if (pos + n > bytes.size())
            throw std::runtime_error("short file");
        std::string s = bytes.substr(pos, n);
        pos += n;
        return s;
    }
    const std::string& bytes;
    size_t pos = 0;
};

// Decodes in the order version word, point data, cell data, points, then the three integer arrays.
// The order of the calls below is the layout itself, so moving one shifts everything after it.
ParsedExport parseExport(const std::string& bytes)
{
    Reader r(bytes);
    ParsedExport p;
    EXPECT_EQ(r.get<uint32_t>(), 0u);
    // Shared by the three readArrays calls, because the version word precedes the first double
    // array of the file and not the first of each list. With empty point and cell data it
    // therefore moves to the points.
    bool doubleVersionSeen = false;
    auto readArrays = [&](std::vector<ParsedExport::Array>& out) {
        const auto count = r.get<uint64_t>();
        for (uint64_t k = 0; k < count; ++k) {
            if (!doubleVersionSeen) {
                // The position is noted before the word is read, so it is the offset of the word
                // itself.
                p.doubleVersionOffsets.push_back(r.pos);
                EXPECT_EQ(r.get<uint32_t>(), 0u);
                doubleVersionSeen = true;
            }
            ParsedExport::Array a;
            a.name = r.getString();
            a.values.resize(r.get<uint64_t>());
            for (auto& v : a.values)
                v = r.get<double>();
            out.push_back(a);
        }
    };
    readArrays(p.pointData);
    readArrays(p.cellData);
    readArrays(p.points);
    // Unlike the double lists, the integer arrays have no count in front; there are three fixed
    // ones.
    EXPECT_EQ(r.get<uint32_t>(), 0u); // the one DataArrayInt version word
    for (auto* a : {&p.connectivity, &p.offsets, &p.types}) {
        a->name = r.getString();
        a->values.resize(r.get<uint64_t>());
        for (auto& v : a->values)
            v = r.get<int32_t>();
    }
    // Leftover bytes mean that the file holds more than the layout allows, for instance the tail
    // of an earlier, longer file.
    EXPECT_EQ(r.pos, bytes.size());
    return p;
}

fem::Discretization discretizationWith(std::vector<std::shared_ptr<fem::Mesh>> meshes)
{
    fem::Discretization d;
    for (auto& m : meshes)
        d.addMesh(m);
    return d;
}

} // namespace

TEST(ExporterDispatch, SmallestContentTypeChoosesTheWriter)
{
    struct Case {
        std::set<int> types;
        // Expected calls of the mesh and the global writer. Type 0 selects mesh data and type 1
        // global data; {0, 1} gives only a mesh call because 0 is smaller, and the 7 in {1, 7} is
        // never looked at. An empty set calls neither and is no error.
        int mesh, global;
    } cases[] = {{{}, 0, 0}, {{0}, 1, 0}, {{0, 1}, 1, 0}, {{1}, 0, 1}, {{1, 7}, 0, 1}};
    fem::Discretization d;
    for (const auto& c : cases) {
        ProbeExporter e("solution", c.types, "/nonexistent", nullptr);
        // The query is empty here, yet the chosen writer is still called: dispatch depends on the
        // content types alone.
        e.exportContainers(ContainerQuery(), d);
        EXPECT_EQ(e.meshCalls, c.mesh);
        EXPECT_EQ(e.globalCalls, c.global);
    }
    // Neither 5 nor 9 has a writer, and the message names the smaller one.
    ProbeExporter bad("solution", {5, 9}, "/nonexistent", nullptr);
    try {
        bad.exportContainers(ContainerQuery(), d);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "no export function available for specified content type (5)");
    }
}

TEST(ExporterMeshArrays, TopologyUsesVtkCellCodes)
{
    fem::Mesh mesh("m", fem::TopElectrode);
    addNodes(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {3, 1, 0}});
    mesh.getElements().push_back(std::make_unique<fem::EleTri3>(2, nodesAt(mesh, {0, 1, 2})));
    mesh.getElements().push_back(std::make_unique<fem::EleTri3>(2, nodesAt(mesh, {2, 3, 0})));
    mesh.getElements().push_back(std::make_unique<fem::EleQuad8>(2, nodesAt(mesh, {1, 4, 5, 2, 6, 7, 3, 0})));
    const auto topology = Exporter::collectMeshTopology(mesh);
    // An offset is the end of an element's nodes in the connectivity array, so it is a running
    // sum: 3, 3 + 3 = 6, 6 + 8 = 14.
    EXPECT_EQ(topology.offsets, (std::vector<int32_t>{3, 6, 14}));
    EXPECT_EQ(topology.types, (std::vector<int32_t>{5, 5, 23}));
    EXPECT_EQ(topology.connectivity, (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 1, 4, 5, 2, 6, 7, 3, 0}));
    // Eight nodes with three coordinates each.
    EXPECT_EQ(Exporter::collectPointCoordinates(mesh).size(), 24u);

    const std::pair<fem::EleType, int32_t> codes[] = {
        {fem::LINE2, 3}, {fem::TRI3, 5}, {fem::TRI6, 22}, {fem::QUAD4, 9}, {fem::QUAD8, 23}};
    for (const auto& c : codes)
        EXPECT_EQ(Exporter::vtkCellType(c.first), c.second);
    try {
        // This 9 is an element type value and has nothing to do with VTK cell code 9, to which
        // QUAD4 maps above.
        Exporter::vtkCellType(static_cast<fem::EleType>(9));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unknown/invalid element type for vtk translation");
    }
}

using CerealExportTest = TempDirTest;

// Pins the size and content of the smallest useful file, with one point array on one triangle. A
// change in the layout breaks this test even if writer and reader were changed together elsewhere.
TEST_F(CerealExportTest, SmallExportIs295BytesInTheFixedLayout)
{
    auto mesh = oneTriangleMesh("TopElectrode", fem::TopElectrode);
    CerealExporter exporter("solution", {0}, dir, nullptr, ".bin");
    const fs::path file = dir / "small.bin";
    ExportedFileDetails record;
    exporter.writeArchive(ContainerQuery({container("Potential_0", 1, 1, 1, 0.0, {1.0, 2.0, 3.0})}), *mesh, file,
                          &record);
    const std::string bytes = readFile(file);
    // Up to the end of the point data it is 4 + 8 + 4 + 31 + 32 = 79 bytes: version, count, double
    // version, the 23-character name and three values, both with an 8-byte length. The empty cell
    // list adds 8, the points 8 + 24 + 80 = 112, the integer version 4, and the integer arrays 40
    // + 27 + 25 = 92, which makes 295.
    ASSERT_EQ(bytes.size(), 295u);
    const ParsedExport p = parseExport(bytes);
    ASSERT_EQ(p.pointData.size(), 1u);
    EXPECT_EQ(p.pointData[0].name, "Potential_0 Iteration 0");
    EXPECT_EQ(p.pointData[0].values, (std::vector<double>{1.0, 2.0, 3.0}));
    // After the 4-byte file version and the 8-byte count of the point list.
    EXPECT_EQ(p.doubleVersionOffsets, (std::vector<size_t>{4 + 8}));
    ASSERT_EQ(p.points.size(), 1u);
    EXPECT_EQ(p.points[0].name, "PointCoordinates");
    EXPECT_EQ(p.points[0].values, (std::vector<double>{0, 0, 0, 0.1, 0, 0, 0, 2.5, 0.5}));
    EXPECT_EQ(p.connectivity.name, "connectivity");
    EXPECT_EQ(p.connectivity.values, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(p.offsets.name, "offsets");
    EXPECT_EQ(p.offsets.values, (std::vector<int32_t>{3}));
    EXPECT_EQ(p.types.name, "types");
    EXPECT_EQ(p.types.values, (std::vector<int32_t>{5}));
    // The record describes the result array only; coordinates and topology are not listed as data
    // items.
    ASSERT_EQ(record.dataItems.size(), 1u);
    EXPECT_EQ(record.dataItems[0].entryName, "Potential_0 Iteration 0");
    EXPECT_EQ(record.dataItems[0].quantityType, 1);
    EXPECT_EQ(record.dataItems[0].solutionQuantity, 1);
}

TEST_F(CerealExportTest, VersionWordStandsBeforeTheFirstDoubleArray)
{
    auto mesh = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    CerealExporter exporter("characterization", {0}, dir, nullptr, ".bin");
    const fs::path file = dir / "x.bin";

    // The same path is written three times in this test. As parseExport accepts no leftover bytes,
    // each write has to replace the former content completely.
    exporter.writeArchive(
        ContainerQuery({container("Flux", 2, 3, 1, 0.0, {1, 2, 3, 4, 5}), container("Area", 2, 2, 1, 0.0, {0.5, 0.5})}),
        *mesh, file, nullptr);
    ParsedExport p = parseExport(readFile(file));
    EXPECT_TRUE(p.pointData.empty());
    ASSERT_EQ(p.cellData.size(), 2u);
    EXPECT_EQ(p.cellData[0].values, (std::vector<double>{1, 2, 3, 4, 5})); // vectors stay unpadded
    // No point data this time, so the empty list's count and the cell list's count both stand
    // before the word.
    EXPECT_EQ(p.doubleVersionOffsets, (std::vector<size_t>{4 + 8 + 8}));

    // Mesh data type 4 goes into neither list. The first double array is then the coordinates, and
    // the version word moves behind all three counts.
    exporter.writeArchive(ContainerQuery({container("Boundary", 2, 4, 1, 0.0, {1.0})}), *mesh, file, nullptr);
    p = parseExport(readFile(file));
    EXPECT_TRUE(p.pointData.empty());
    EXPECT_TRUE(p.cellData.empty());
    EXPECT_EQ(p.points[0].values.size(), 12u);
    EXPECT_EQ(p.doubleVersionOffsets, (std::vector<size_t>{4 + 8 + 8 + 8}));

    fem::Mesh bare("bare", fem::TopElectrode);
    // One node and no element: the integer arrays must still be present, with their names and a
    // length of 0.
    addNodes(bare, {{0, 0, 0}});
    exporter.writeArchive(ContainerQuery(), bare, file, nullptr);
    p = parseExport(readFile(file));
    EXPECT_TRUE(p.connectivity.values.empty());
    EXPECT_TRUE(p.offsets.values.empty());
    EXPECT_TRUE(p.types.values.empty());
}

TEST_F(CerealExportTest, OneFilePerMeshAndTimeWithRecordsAndOwnMeshSizes)
{
    // The bottom mesh is smaller than the top one: each file carries its own mesh.
    auto top = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    auto bottom = oneTriangleMesh("BottomElectrode", fem::BottomElectrode);
    fem::Discretization d = discretizationWith({top, bottom});
    SimulationInfo info;
    // Meshes and times are mixed on purpose; the files must come out by mesh and then by time. The
    // last container has mesh id 0, belongs to no mesh and must appear in no file.
    ContainerQuery query({container("Potential_0", 1, 1, 2, 1.0, {7, 8, 9}),
                          container("Potential_0", 1, 1, 1, 1.0, {1, 2, 3, 4}),
                          container("Potential_0", 1, 1, 1, 0.0, {0, 0, 0, 0}),
                          container("Potential_0", 1, 1, 2, 0.0, {0, 0, 0}), container("Ignored", 1, 1, 0, 0.0, {5})});
    LogCapture log;
    CerealExporter exporter("solution", {0}, dir, &info, ".bin");
    exporter.exportContainers(query, d);

    const std::vector<std::string> expectedFiles = {
        "cereal_solution_TopElectrode_0.bin", "cereal_solution_TopElectrode_1.bin",
        "cereal_solution_BottomElectrode_0.bin", "cereal_solution_BottomElectrode_1.bin"};
    ASSERT_EQ(info.exportedFileDetailsList.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const ExportedFileDetails& r = info.exportedFileDetailsList[k];
        EXPECT_EQ(r.filename, expectedFiles[k]);
        EXPECT_EQ(r.path, dir.string());
        EXPECT_EQ(r.exportPrefix, "solution");
        // The first two files belong to mesh 1 and the other two to mesh 2. The times 0.0 and 1.0
        // happen to equal their counters, so k % 2 serves for both checks.
        EXPECT_EQ(r.meshId, k < 2 ? 1 : 2);
        EXPECT_EQ(r.timeStepCounter, static_cast<int>(k % 2));
        EXPECT_EQ(r.timeStep, static_cast<double>(k % 2));
        EXPECT_EQ(r.fileType, "cereal_bin");
        ASSERT_EQ(r.dataItems.size(), 1u);
        EXPECT_TRUE(fs::exists(dir / expectedFiles[k]));
    }
    // Index 1 is the top mesh at time 1.0 and index 3 the bottom mesh at time 1.0, the steps whose
    // values differ between the meshes.
    const ParsedExport topFile = parseExport(readFile(dir / expectedFiles[1]));
    EXPECT_EQ(topFile.pointData[0].values, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(topFile.points[0].values.size(), 12u);
    const ParsedExport bottomFile = parseExport(readFile(dir / expectedFiles[3]));
    EXPECT_EQ(bottomFile.pointData[0].values, (std::vector<double>{7, 8, 9}));
    // Three nodes give 9 coordinates, against 12 for the top mesh; equal sizes would mean that one
    // mesh was written into both files.
    EXPECT_EQ(bottomFile.points[0].values.size(), 9u);
    EXPECT_EQ(bottomFile.types.values, (std::vector<int32_t>{5}));
    EXPECT_EQ(log.newMessages(), (std::vector<std::string>{"export Cereal file " + (dir / expectedFiles[0]).string(),
                                                           "export Cereal file " + (dir / expectedFiles[1]).string(),
                                                           "export Cereal file " + (dir / expectedFiles[2]).string(),
                                                           "export Cereal file " + (dir / expectedFiles[3]).string()}));

    // Without a run record the files are still written.
    fs::remove_all(dir);
    // The directory has to be there again, since the exporter fails on a missing one instead of
    // creating it.
    fs::create_directories(dir);
    CerealExporter unrecorded("solution", {0}, dir, nullptr, ".bin");
    unrecorded.exportContainers(query, d);
    EXPECT_TRUE(fs::exists(dir / expectedFiles[3]));
}

TEST_F(CerealExportTest, DuplicateNamesGetCountersPerSection)
{
    auto mesh = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    ExportedFileDetails record;
    LogCapture log;
    CerealExporter exporter("solution", {0}, dir, nullptr, ".bin");
    // Four point results and one cell result share the name N. Three of the point results also
    // share iteration 0 and need distinct entry names; the one with iteration 1 is distinct
    // already.
    exporter.writeArchive(
        ContainerQuery({container("N", 1, 1, 1, 0, {1, 2, 3, 4}), container("N", 1, 1, 1, 0, {1, 2, 3, 4}),
                        container("N", 1, 2, 1, 0, {1, 2}), container("N", 1, 1, 1, 0, {1, 2, 3, 4}),
                        container("N", 1, 1, 1, 0, {1, 2, 3, 4}, 1)}),
        *mesh, dir / "d.bin", &record);
    std::vector<std::string> entries;
    for (const auto& item : record.dataItems)
        entries.push_back(item.entryName);
    // Records list point data before cell data, so the cell result comes last although it was
    // third in the query. Its name has no suffix because counting starts anew for the cell
    // section.
    EXPECT_EQ(entries, (std::vector<std::string>{"N Iteration 0", "N Iteration 0 (dup 1)", "N Iteration 0 (dup 2)",
                                                 "N Iteration 1", "N Iteration 0"}));
    // One warning per renamed entry, with the name as it was before the suffix: two repeats, two
    // lines.
    EXPECT_EQ(log.newMessages(),
              (std::vector<std::string>{
                  "found duplicate DofResult name and iteration in CerealExporter (N Iteration 0) fix this!",
                  "found duplicate DofResult name and iteration in CerealExporter (N Iteration 0) fix this!"}));
    const ParsedExport p = parseExport(readFile(dir / "d.bin"));
    EXPECT_EQ(p.pointData[2].name, "N Iteration 0 (dup 2)");
    EXPECT_EQ(p.cellData[0].name, "N Iteration 0");
}

TEST_F(CerealExportTest, MeshIdZeroAndBoundaryOnlyGroups)
{
    auto mesh = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    fem::Discretization d = discretizationWith({mesh});
    SimulationInfo info;
    CerealExporter exporter("characterization", {0}, dir, &info, ".bin");
    // With mesh id 0 only, there is no group to write, so neither a file nor a record may appear.
    exporter.exportContainers(ContainerQuery({container("none", 2, 1, 0, 0, {1})}), d);
    EXPECT_TRUE(info.exportedFileDetailsList.empty());
    EXPECT_TRUE(fs::is_empty(dir));

    // A boundary result does form a group for mesh 1: the file is written with the mesh alone, and
    // its record has no data items.
    exporter.exportContainers(ContainerQuery({container("edges", 2, 4, 1, 0, {1})}), d);
    ASSERT_EQ(info.exportedFileDetailsList.size(), 1u);
    EXPECT_TRUE(info.exportedFileDetailsList[0].dataItems.empty());
    EXPECT_TRUE(fs::exists(dir / "cereal_characterization_TopElectrode_0.bin"));
}

TEST_F(CerealExportTest, FailuresAreLoggedRaisedAndNotRecorded)
{
    auto mesh = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    // Shared by all failure cases below, so a record left by one of them would also be seen by the
    // next.
    SimulationInfo info;
    const ContainerQuery query({container("Potential_0", 1, 1, 1, 0, {1, 2, 3, 4})});

    struct Case {
        std::string what;
        std::function<fs::path()> prepare; // returns the exporter's output directory
        std::string cause;                 // inner text, after the two prefixes
    };
    const fs::path gone = dir / "gone";
    const fs::path full = dir / "full";
    const fs::path file = "cereal_solution_TopElectrode_0.bin";
    std::vector<Case> cases = {
        {"missing directory", [&] { return gone; },
         "unable to open file " + (gone / file).string() + " (No such file or directory)"},
    };
    for (auto& c : cases) {
        const fs::path out = c.prepare();
        fem::Discretization d = discretizationWith({mesh});
        LogCapture log;
        CerealExporter exporter("solution", {0}, out, &info, ".bin");
        try {
            exporter.exportContainers(query, d);
            // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test.
            ADD_FAILURE() << c.what << ": expected a failure";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_EQ(text, "failed to export cereal file (failed to serialize cereal file (" + c.cause + "))");
            const auto messages = log.newMessages();
            // The start message, then the inner failure, then the outer one that wraps it. The
            // count is asserted first because the indexing below depends on it.
            ASSERT_EQ(messages.size(), 3u) << c.what;
            EXPECT_EQ(messages[0], "export Cereal file " + (out / file).string());
            EXPECT_EQ("failed to export cereal file (" + messages[1] + ")", messages[2]);
            EXPECT_EQ(messages[2], text);
        }
        EXPECT_TRUE(info.exportedFileDetailsList.empty()) << c.what;
    }
    {
        // A full disk: the file and the cause are named, and neither a partial file nor a
        // temporary one stays.
        fs::create_directories(full);
        fem::Discretization d = discretizationWith({mesh});
        CerealExporter exporter("solution", {0}, full, &info, ".bin");
        // The coordinates alone take 4 * 3 * 8 = 96 bytes, so the file cannot fit into 64.
        const FileSizeLimit limit(64);
        EXPECT_EQ(messageOf<std::runtime_error>([&] { exporter.exportContainers(query, d); }),
                  "failed to export cereal file (failed to serialize cereal file (unable to write file " +
                      (full / file).string() + " (File too large)))");
        EXPECT_TRUE(fs::is_empty(full));
        EXPECT_TRUE(info.exportedFileDetailsList.empty());
    }
}

TEST_F(CerealExportTest, BadElementAndUnknownMeshEndTheExport)
{
    auto mesh = twoTriangleMesh("TopElectrode", fem::TopElectrode);
    // The nodes are valid and only the element type is wrong, so the failure comes from the
    // translation to VTK cell codes.
    mesh->getElements().push_back(std::make_unique<OddElement>(nodesAt(*mesh, {0, 1, 2})));
    fem::Discretization d = discretizationWith({mesh});
    SimulationInfo info;
    CerealExporter exporter("solution", {0}, dir, &info, ".bin");
    try {
        exporter.exportContainers(ContainerQuery({container("P", 1, 1, 1, 0, {1, 2, 3, 4})}), d);
        FAIL();
    } catch (const std::runtime_error& e) {
        // Only one prefix here, unlike the failures while writing: the topology is rejected before
        // the serializing step adds its own text. The invalid_argument of the translation reaches
        // the caller as a runtime_error.
        EXPECT_STREQ(e.what(), "failed to export cereal file (unknown/invalid element type for vtk translation)");
    }
    EXPECT_FALSE(fs::exists(dir / "cereal_solution_TopElectrode_0.bin"));
    EXPECT_TRUE(info.exportedFileDetailsList.empty());

    try {
        // Mesh id 2 is not in this discretization. The lookup error arrives as a logic_error
        // without the export prefix, and the exporter is used again after its earlier failure.
        exporter.exportContainers(ContainerQuery({container("P", 1, 1, 2, 0, {1})}), d);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "invalid mesh identifier, no mesh found for provided key");
    }
}
