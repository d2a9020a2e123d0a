/*
 * Pins down the archive format of geometry and mesh definitions byte by byte, in the binary and
 * the JSON form. The helpers save a definition into a string, and the tests compare its size, its
 * fields or its member names, or feed it, partly damaged, back to the reading constructor of
 * MeshDefinition. One layout rule explains most of the numbers: a list is an 8-byte count followed
 * by its elements, and a 4-byte version precedes only the first element of a type. Broken input
 * and failed writes have to surface as std::logic_error.
 */
#include <cmath>
#include <cstring>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <streambuf>

#include <gtest/gtest.h>

#include "meshing/geometry/GeometryDefinition.h"
#include "meshing/geometry/MeshDefinition.h"
#include "meshing/layouts/PredefinedGeometryBasicRect.h"

namespace meshing {
namespace {

// A new stream for every call, so two results can be compared as complete archives.
std::string saveGeometry(const GeometryDefinition& g, const std::string& extension)
{
    std::ostringstream out;
    GeometryDefinition::save(g, out, extension);
    return out.str();
}

std::string saveMesh(const MeshDefinition& m, const std::string& extension)
{
    std::ostringstream out;
    MeshDefinition::save(m, out, extension);
    return out.str();
}

// Little-endian reader over an archive's bytes.
struct Bytes {
    // Only a reference: the string must outlive the reader, so it may not be a temporary.
    const std::string& data;
    std::size_t pos = 0;
    template <class T>
    T next()
    {
        T value;
        EXPECT_LE(pos + sizeof(T), data.size());
        // Copied rather than read through a cast pointer, because fields are packed without
        // padding: the first double of the vertex list starts at byte 20.
        std::memcpy(&value, data.data() + pos, sizeof(T));
        pos += sizeof(T);
        return value;
    }
    std::string text()
    {
        // A string is an 8-byte length followed by its characters, with no terminator.
        const auto length = next<uint64_t>();
        std::string s = data.substr(pos, length);
        pos += length;
        return s;
    }
};

TEST(GeometryArchive, EmptyDefinitionIs36BytesAndJsonHoldsOnlyTheRootVersion)
{
    const std::string binary = saveGeometry(GeometryDefinition(), ".bin");
    // The definition's version takes 4 bytes and the four empty lists 8 bytes each: 4 + 4 * 8 =
    // 36. Without an element no element version is written.
    EXPECT_EQ(binary, std::string(36, '\0'));

    const std::string json = saveGeometry(GeometryDefinition(), ".json");
    EXPECT_EQ(json, "{\n    \"GeometryDefinition\": {\n        \"cereal_class_version\": 0,\n"
                    "        \"vertices\": [],\n        \"edges\": [],\n        \"groups\": [],\n"
                    "        \"namedVertices\": []\n    }\n}");
}

TEST(GeometryArchive, OnlyExactLowerCaseJsonExtensionSelectsJson)
{
    for (const char* extension : {".bin", ".JSON", ".Json", "json", ""}) {
        // Anything but the exact ".json" gives the binary form, recognisable by the 36 bytes of an
        // empty definition.
        EXPECT_EQ(saveGeometry(GeometryDefinition(), extension).size(), 36u) << extension;
    }
}

TEST(GeometryArchive, BinaryLayoutFieldByField)
{
    GeometryDefinition g;
    g.vertices = {{0, 1.5, -2.0, 0.0}, {1, 3.0, 4.0, 0.25}};
    // The edges have two and three vertices, so the count inside each edge is seen to vary.
    g.edges = {{0, {0, 1}}, {1, {1, 0, 1}}};
    g.groups = {{"ab", 1, {1}}};
    g.namedVertices = {{"p", 0, 0.5, 0.75, 0.0}};
    const std::string data = saveGeometry(g, ".bin");
    Bytes b{data};
    EXPECT_EQ(b.next<uint32_t>(), 0u); // definition version
    // Vertex list: the count, one version, then 28 bytes per vertex (a 4-byte id and three
    // doubles). The second vertex follows the first without a version of its own.
    EXPECT_EQ(b.next<uint64_t>(), 2u);
    EXPECT_EQ(b.next<uint32_t>(), 0u); // VertexDef version, first vertex only
    EXPECT_EQ(b.next<int32_t>(), 0);
    EXPECT_EQ(b.next<double>(), 1.5);
    EXPECT_EQ(b.next<double>(), -2.0);
    EXPECT_EQ(b.next<double>(), 0.0);
    EXPECT_EQ(b.next<int32_t>(), 1);
    EXPECT_EQ(b.next<double>(), 3.0);
    EXPECT_EQ(b.next<double>(), 4.0);
    EXPECT_EQ(b.next<double>(), 0.25);
    // Edge list: every edge is its id, the number of its vertices and their ids.
    EXPECT_EQ(b.next<uint64_t>(), 2u);
    EXPECT_EQ(b.next<uint32_t>(), 0u);
    EXPECT_EQ(b.next<int32_t>(), 0);
    EXPECT_EQ(b.next<uint64_t>(), 2u);
    EXPECT_EQ(b.next<int32_t>(), 0);
    EXPECT_EQ(b.next<int32_t>(), 1);
    EXPECT_EQ(b.next<int32_t>(), 1);
    EXPECT_EQ(b.next<uint64_t>(), 3u);
    // Skips the three 4-byte vertex ids of the second edge.
    b.pos += 12;
    // Group list: name, type, then the counted list of edge ids.
    EXPECT_EQ(b.next<uint64_t>(), 1u);
    EXPECT_EQ(b.next<uint32_t>(), 0u);
    EXPECT_EQ(b.text(), "ab");
    EXPECT_EQ(b.next<int32_t>(), 1);
    EXPECT_EQ(b.next<uint64_t>(), 1u);
    EXPECT_EQ(b.next<int32_t>(), 1);
    // Named vertices: name, id and three doubles.
    EXPECT_EQ(b.next<uint64_t>(), 1u);
    EXPECT_EQ(b.next<uint32_t>(), 0u);
    EXPECT_EQ(b.text(), "p");
    EXPECT_EQ(b.next<int32_t>(), 0);
    EXPECT_EQ(b.next<double>(), 0.5);
    EXPECT_EQ(b.next<double>(), 0.75);
    EXPECT_EQ(b.next<double>(), 0.0);
    // Nothing may follow the last field. The parts add up to 4 + 68 + 56 + 38 + 49 = 215 bytes.
    EXPECT_EQ(b.pos, data.size());
}

TEST(GeometryArchive, BasicRectIs532BytesAndRepeatsExactly)
{
    const GeometryDefinition rect = PredefinedGeometryBasicRect().generateGeometry({});
    const std::string first = saveGeometry(rect, ".bin");
    // 4 for the version, 12 + 4 * 28 for the vertices, 12 + 4 * 20 for the edges, 12 + 4 * 29 for
    // the groups and 12 + 4 * 43 for the named vertices: 532.
    EXPECT_EQ(first.size(), 532u);
    // a fresh archive per save: the second stream starts with its own versions again
    EXPECT_EQ(saveGeometry(rect, ".bin"), first);

    GeometryDefinition noNames = rect;
    noNames.namedVertices.clear();
    const std::string shorter = saveGeometry(noNames, ".bin");
    // Clearing the list removes its version and four entries of 43 bytes (8 + 7 for a name like
    // "vertex1", 4 for the id, 24 for the coordinates). The 8-byte count stays and is now zero, as
    // the next check shows.
    EXPECT_EQ(shorter.size(), 532u - 4 - 4 * 43);
    EXPECT_EQ(shorter.substr(shorter.size() - 8), std::string(8, '\0'));

    GeometryDefinition nudged = rect;
    // Moves the coordinate to the neighbouring double. The binary form keeps all bits, so even
    // this smallest change must alter the archive.
    nudged.vertices[2].x = std::nextafter(nudged.vertices[2].x, 2.0);
    EXPECT_NE(saveGeometry(nudged, ".bin"), first);
}

TEST(GeometryArchive, JsonMemberOrderAndVersionOnlyInFirstElement)
{
    GeometryDefinition g;
    g.vertices = {{0, 1.0, 0.1, 0.0}, {1, 2.0, 0.0, 0.0}};
    g.groups = {{"edge1", 0, {0, 1}}};
    const std::string json = saveGeometry(g, ".json");
    EXPECT_NE(json.find("\"cereal_class_version\": 0,\n                \"id\": 0,\n                \"x\": 1.0,\n"
                        "                \"y\": 0.1,\n                \"z\": 0.0\n"),
              std::string::npos)
        << json;
    // The second vertex opens directly with its id, since the version was written with the first.
    EXPECT_NE(json.find("{\n                \"id\": 1,\n                \"x\": 2.0,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"edge1\",\n                \"type\": 0,\n                \"edges\": [\n"),
              std::string::npos)
        << json;
    std::size_t versions = 0;
    // Restarting one character after each match counts every occurrence. The empty edge and named
    // vertex lists contribute none.
    for (std::size_t p = json.find("cereal_class_version"); p != std::string::npos;
         p = json.find("cereal_class_version", p + 1)) {
        ++versions;
    }
    EXPECT_EQ(versions, 3u); // definition, first vertex, first group
}

MeshDefinition sampleMesh()
{
    // Ids equal positions here, so reading leaves them unchanged and the result can be compared
    // with the original. The names and list lengths also fix the byte offsets used further down;
    // changing them means recalculating those.
    MeshDefinition m;
    m.nodes = {{0, 0.0, 0.0, 0.0}, {1, 1.0, 0.0, 0.0}, {2, 0.0, 1.0, 0.0}};
    m.elements = {{0, 0, {0, 1}}, {1, 1, {0, 1, 2}}};
    m.boundaryConditions = {{"edge1", 1, {0}}, {"vertex1", 0, {0}}};
    m.subDomains = {{"metal", {1}}};
    return m;
}

TEST(MeshArchive, RoundTripsInBothFormsWithExactSizes)
{
    const MeshDefinition m = sampleMesh();
    const std::string binary = saveMesh(m, ".bin");
    // 4 + nodes (12 + 3*28) + elements (12 + 24 + 28) + bcs (12 + 29 + 31) + subdomains (12 + 25)
    EXPECT_EQ(binary.size(), 4u + 96 + 64 + 72 + 37);
    EXPECT_EQ(saveMesh(MeshDefinition(), ".bin").size(), 36u);
    for (const std::string extension : {".bin", ".json"}) {
        std::istringstream in(saveMesh(m, extension));
        // Covers the writer and the reader of both forms, as the constructor has to restore
        // exactly what was saved.
        EXPECT_EQ(MeshDefinition(in, extension), m) << extension;
    }
}

// The member names of a JSON archive in the order they are written.
std::vector<std::string> jsonKeys(const std::string& json)
{
    std::vector<std::string> keys;
    // Only a quoted name directly followed by a colon counts, so string values such as "edge1" are
    // passed over.
    const std::regex key("\"([A-Za-z_]+)\":");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), key); it != std::sregex_iterator(); ++it) {
        keys.push_back((*it)[1]);
    }
    return keys;
}

TEST(MeshArchive, JsonMemberOrderAndVersionOnlyInFirstElement)
{
    MeshDefinition m = sampleMesh();
    // Two nodes are kept to show that the second one carries no version; one entry is enough for
    // the other lists.
    m.nodes.resize(2);
    m.elements.resize(1);
    m.boundaryConditions.resize(1);
    const std::vector<std::string> expected = {"MeshDefinition",
                                               "cereal_class_version",
                                               "nodes",
                                               "cereal_class_version",
                                               "id",
                                               "x",
                                               "y",
                                               "z",
                                               "id",
                                               "x",
                                               "y",
                                               "z",
                                               "elements",
                                               "cereal_class_version",
                                               "id",
                                               "type",
                                               "nodes",
                                               "boundaryConditions",
                                               "cereal_class_version",
                                               "name",
                                               "type",
                                               "indices",
                                               "subDomains",
                                               "cereal_class_version",
                                               "name",
                                               "indices"};
    EXPECT_EQ(jsonKeys(saveMesh(m, ".json")), expected);
}

TEST(MeshArchive, ReadingRenumbersIdsToPositions)
{
    MeshDefinition m;
    // The ids 5, 1, 7, 7 stand at positions 0 to 3. The duplicate 7 is deliberate, to settle which
    // of the two nodes a reference gets.
    m.nodes = {{5, 0.0, 0.0, 0.0}, {1, 1.0, 0.0, 0.0}, {7, 2.0, 0.0, 0.0}, {7, 3.0, 0.0, 0.0}};
    m.elements = {{9, 0, {5, 1}}, {0, 0, {1, 7}}};
    // The type decides how indices are translated: 0 by node ids, 1 by element ids, any other
    // value not at all. So {5, 7, 1} becomes {0, 3, 1} and {9, 0} becomes {0, 1}, while the last
    // list stays as it is.
    m.boundaryConditions = {{"nodes", 0, {5, 7, 1}}, {"elements", 1, {9, 0}}, {"other", 2, {5, 9, 7}}};
    // Subdomains refer to elements. Ids 9 and 0 become positions 0 and 1; an id without an element
    // is kept unchanged.
    m.subDomains = {{"area", {9, 0, 5}}};
    std::istringstream in(saveMesh(m, ".bin"));
    const MeshDefinition read(in, ".bin");

    for (std::size_t i = 0; i < read.nodes.size(); ++i) {
        EXPECT_EQ(read.nodes[i].id, static_cast<int>(i));
    }
    EXPECT_EQ(read.elements[0].id, 0);
    EXPECT_EQ(read.elements[0].nodes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(read.elements[1].nodes, (std::vector<int32_t>{1, 3})); // the later node with id 7 wins
    EXPECT_EQ(read.boundaryConditions[0].indices, (std::vector<int32_t>{0, 3, 1}));
    EXPECT_EQ(read.boundaryConditions[1].indices, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(read.boundaryConditions[2].indices, (std::vector<int32_t>{5, 9, 7}));
    EXPECT_EQ(read.subDomains[0].indices, (std::vector<int32_t>{0, 1, 5})); // 5 is no element id
}

TEST(MeshArchive, JsonReadIgnoresMemberOrderAndExtraMembers)
{
    // Members are looked up by name: elements may come before nodes, an unknown member is skipped,
    // and whole numbers are accepted for coordinates. The first element of each list still needs
    // its version.
    const std::string json =
        "{\"MeshDefinition\": {\"cereal_class_version\": 0,"
        "\"elements\": [{\"cereal_class_version\": 0, \"nodes\": [0, 1], \"extra\": 3, \"type\": 0, \"id\": 0},"
        "               {\"nodes\": [1, 0], \"id\": 1, \"type\": 0}],"
        "\"nodes\": [{\"cereal_class_version\": 0, \"id\": 0, \"x\": 0, \"y\": 0, \"z\": 0},"
        "            {\"id\": 1, \"x\": 1.5, \"y\": 0, \"z\": 0}],"
        "\"boundaryConditions\": [], \"subDomains\": []}}";
    std::istringstream in(json);
    const MeshDefinition m(in, ".json");
    ASSERT_EQ(m.elements.size(), 2u);
    EXPECT_EQ(m.elements[0].nodes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m.elements[1].nodes, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(m.nodes[1].x, 1.5);
}

TEST(MeshArchive, BrokenInputFailsWithLogicErrorCarryingTheArchiveMessage)
{
    struct Case {
        std::string data;
        std::string extension;
        std::string messageStart;
    };
    const std::string binary = saveMesh(sampleMesh(), ".bin");
    // The first case cuts the archive 10 bytes into the first element, after its id and type and
    // in the middle of its node count. The JSON cases lack a version or the root, have a string in
    // place of a list, or are no JSON at all.
    const Case cases[] = {
        {binary.substr(0, 4 + 96 + 12 + 10), ".bin", "Failed to read "},
        {"", ".bin", "Failed to read "},
        {"{\"MeshDefinition\": {\"cereal_class_version\": 0, \"nodes\": [{\"id\": 0, \"x\": 0, \"y\": 0, \"z\": 0}],"
         "\"elements\": [], \"boundaryConditions\": [], \"subDomains\": []}}",
         ".json", "JSON Parsing failed - provided NVP (cereal_class_version) not found"},
        {"{\"Other\": {}}", ".json", "JSON Parsing failed - provided NVP (MeshDefinition) not found"},
        {"{\"MeshDefinition\": {\"cereal_class_version\": 0, \"nodes\": \"x\", \"elements\": [],"
         " \"boundaryConditions\": [], \"subDomains\": []}}",
         ".json", "rapidjson internal assertion failure: "},
        {"not json at all", ".json", ""},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.data);
        try {
            MeshDefinition m(in, c.extension);
            ADD_FAILURE() << "read succeeded: " << c.data;
        } catch (const std::logic_error& e) {
            // rfind from position 0 can match only at the start, so a result of 0 means that the
            // message begins with the expected text. Any other exception type escapes the handler
            // and fails the test.
            EXPECT_EQ(std::string(e.what()).rfind(c.messageStart, 0), 0u) << e.what();
        }
    }
}

// A stream buffer that takes no byte, as a full disk does.
struct RefusingBuffer : std::streambuf {};

TEST(DefinitionArchive, FailedBinaryWriteIsALogicErrorAndReleasesTheLock)
{
    RefusingBuffer full;
    // The base class's default overflow reports failure for every character, so the first byte
    // written already fails.
    std::ostream out(&full);
    const GeometryDefinition rect = PredefinedGeometryBasicRect().generateGeometry({});
    for (int repeat = 0; repeat < 2; ++repeat) { // the second try would block on a held lock
        try {
            GeometryDefinition::save(rect, out, ".bin");
            ADD_FAILURE() << "geometry written to a full stream";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Failed to write ", 0), 0u) << e.what();
        }
        try {
            MeshDefinition::save(sampleMesh(), out, ".bin");
            ADD_FAILURE() << "mesh written to a full stream";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Failed to write ", 0), 0u) << e.what();
        }
    }
    // After four failed writes a save to a good stream must still give the complete archive, so no
    // damage carries over from one save to the next.
    EXPECT_EQ(saveGeometry(rect, ".bin").size(), 532u);
}

// A count beyond the archive's length fails as a broken archive before anything is allocated
// (the library alone would ask for terabytes: std::bad_alloc, or the machine's memory).
TEST(MeshArchive, CountBeyondTheArchiveFailsBeforeAllocating)
{
    const std::string binary = saveMesh(sampleMesh(), ".bin");
    const struct {
        // Position of an 8-byte count or length in the sample archive. Elements start at 4 + 96 =
        // 100, and their first node count follows count, version, id and type at 100 + 20 = 120.
        // Boundaries start at 164, their first name at 176 and its indices at 176 + 8 + 5 + 4 =
        // 193; subdomains start at 236.
        std::size_t offset;
        const char* what;
    } counts[] = {
        {4, "nodes"},           {100, "elements"},         {120, "nodes of an element"}, {164, "boundaries"},
        {176, "boundary name"}, {193, "boundary indices"}, {236, "subdomains"},          {248, "subdomain name"},
    };
    for (const auto& count : counts) {
        // Besides the huge count, one just above the archive's 273 bytes is tried, which would
        // still be cheap to allocate and so must be caught by comparison with the length.
        for (const uint64_t claimed : {uint64_t(1) << 40, uint64_t(binary.size() + 1)}) {
            std::string data = binary;
            // Overwrites the count in place; all other bytes stay valid, so nothing else can cause
            // the failure.
            std::memcpy(data.data() + count.offset, &claimed, sizeof claimed);
            std::istringstream in(data);
            try {
                MeshDefinition m(in, ".bin");
                ADD_FAILURE() << count.what << " " << claimed << ": read succeeded";
            } catch (const std::logic_error& e) {
                // The word comes from the check of the count. Running out of data would give
                // another message, so this shows that the read stopped before it began on the
                // elements.
                EXPECT_NE(std::string(e.what()).find("claims"), std::string::npos) << count.what << ": " << e.what();
            }
        }
    }
    // only a short archive: the count alone
    std::string data(4, '\0');
    const uint64_t count = uint64_t(1) << 40;
    data.append(reinterpret_cast<const char*>(&count), 8);
    std::istringstream in(data);
    EXPECT_THROW(MeshDefinition(in, ".bin"), std::logic_error);
}

} // namespace
} // namespace meshing
