/*
 * Tests the export of a geometry to a DXF drawing. Drawing reads the written file back with the
 * dime library and reduces it to names and handles, which the first tests compare with the
 * expected structure of blocks, inserts and loose entities. Others provoke failing writes and
 * check what is left on disk. The last one sends whole layouts through the export and the import
 * of MesherBaseclass and compares the geometry, not the numbering, because vertices and edges may
 * come back in another order.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <dime/Input.h>
#include <dime/Model.h>
#include <dime/entities/Block.h>
#include <dime/entities/Insert.h>
#include <dime/entities/Line.h>
#include <dime/entities/Point.h>
#include <dime/records/Record.h>
#include <dime/sections/BlocksSection.h>
#include <dime/sections/EntitiesSection.h>
#include <gtest/gtest.h>

#include <boost/exception/errinfo_file_name.hpp>

#include "../../support/FileSizeLimit.h"
#include "../../support/MessageOf.h"
#include "../TestSupport.h"
#include "meshing/dxf/GeometryDxfExport.h"
#include "meshing/layouts/PredefinedGeometryRegistry.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {
namespace {

using test::catchGeometryError;
using test::info;
using test::kindOf;
using test::makeGeometry;
using test::TempDir;

// What a written drawing holds, read back through the library.
struct Drawing {
    // In file order, so a test can also check which section comes first.
    std::vector<std::string> sections;
    std::map<std::string, std::vector<std::string>> blocks; // block -> entity names
    std::vector<std::string> entities;                      // names; inserts as "INSERT:<block>"
    std::map<std::string, std::string> handles;             // handle -> entity name

    explicit Drawing(const std::string& path)
    {
        dimeInput in;
        // The checks here are non-fatal, since the fatal ones of gtest cannot be used in a
        // constructor.
        EXPECT_TRUE(in.setFile(path.c_str()));
        dimeModel model;
        EXPECT_TRUE(model.read(&in));
        for (int i = 0; i < model.getNumSections(); ++i) {
            sections.emplace_back(model.getSection(i)->getSectionName());
        }
        // A missing section gives a null pointer and simply leaves the map empty.
        if (auto* b = dynamic_cast<dimeBlocksSection*>(model.findSection("BLOCKS"))) {
            for (int i = 0; i < b->getNumBlocks(); ++i) {
                dimeBlock* block = b->getBlock(i);
                // Creates the entry even for a block without entities, so count() can tell an
                // empty block from one that is absent. Reading with [] in a test cannot, as it
                // adds the entry itself.
                auto& list = blocks[block->getName()];
                for (int k = 0; k < block->getNumEntities(); ++k) {
                    list.push_back(record(block->getEntity(k)));
                }
            }
        }
        if (auto* e = dynamic_cast<dimeEntitiesSection*>(model.findSection("ENTITIES"))) {
            for (int k = 0; k < e->getNumEntities(); ++k) {
                dimeEntity* entity = e->getEntity(k);
                if (entity->typeId() == dimeBase::dimeInsertType) {
                    dimeParam block;
                    // Group code 2 of an INSERT is the name of the block it places.
                    entity->getRecord(2, block);
                    entities.push_back(std::string("INSERT:") + block.string_data);
                } else {
                    entities.push_back(record(entity));
                }
            }
        }
    }

    std::string record(dimeEntity* entity)
    {
        dimeParam handle;
        // Group code 5 is the handle. Entities without one are not entered, and inserts never come
        // through here, so their handles are not recorded.
        if (entity->getRecord(5, handle)) {
            handles[handle.string_data] = entity->getEntityName();
        }
        return entity->getEntityName();
    }
};

GeometryDefinition layout(const std::string& name, const std::vector<std::string>& items = {})
{
    // Items are "name=value" texts such as "l=1"; without them the layout uses its own values.
    return createPredefinedGeometry(name)->generateGeometry(items);
}

TEST(DxfExport, BasicRectBecomesBlocksOfLinesAndPointsWithHandles)
{
    TempDir dir;
    const std::string path = (dir.path() / "geometry.dxf").string();
    exportGeometryDxf(layout("basicrect"), path);
    Drawing d(path);
    EXPECT_EQ(d.sections, (std::vector<std::string>{"BLOCKS", "TABLES", "ENTITIES"}));
    for (const char* edge : {"edge1", "edge2", "edge3", "edge4"}) {
        EXPECT_EQ(d.blocks[edge], std::vector<std::string>{"LINE"}) << edge;
    }
    for (const char* vertex : {"vertex1", "vertex2", "vertex3", "vertex4"}) {
        EXPECT_EQ(d.blocks[vertex], std::vector<std::string>{"POINT"}) << vertex;
    }
    EXPECT_EQ(d.entities,
              (std::vector<std::string>{"INSERT:edge1", "INSERT:edge2", "INSERT:edge3", "INSERT:edge4",
                                        "INSERT:vertex1", "INSERT:vertex2", "INSERT:vertex3", "INSERT:vertex4"}));
    // Points are numbered before lines: the vertices hold 1 to 4 and the edges 5 to 8, although
    // the edges come first among the inserts.
    const std::map<std::string, std::string> handles{{"1", "POINT"}, {"2", "POINT"}, {"3", "POINT"}, {"4", "POINT"},
                                                     {"5", "LINE"},  {"6", "LINE"},  {"7", "LINE"},  {"8", "LINE"}};
    EXPECT_EQ(d.handles, handles);
}

TEST(DxfExport, SubdomainMarkersAndUngroupedEdges)
{
    TempDir dir;
    const std::string path = (dir.path() / "stripes.dxf").string();
    exportGeometryDxf(layout("metalstripes", {"l=1"}), path);
    Drawing d(path);
    EXPECT_EQ(d.blocks["Inside_Subdomain_metal"], std::vector<std::string>{"POINT"});
    EXPECT_EQ(d.blocks.count("metal"), 0u); // subdomain groups get no block
    EXPECT_EQ(d.blocks["edge1"].size(), 3u);
    // the two inner vertical lines belong to no boundary group
    EXPECT_EQ(std::count(d.entities.begin(), d.entities.end(), "LINE"), 2);
    // With "edge4" at the end, the two loose lines and the subdomain marker must all have been
    // written before it.
    EXPECT_EQ(d.entities.back(), "INSERT:edge4");
    EXPECT_EQ(std::count(d.entities.begin(), d.entities.end(), "INSERT:Inside_Subdomain_metal"), 1);
}

TEST(DxfExport, GeometryWithoutGroupsHasNoBlocksSection)
{
    TempDir dir;
    const std::string path = (dir.path() / "plain.dxf").string();
    exportGeometryDxf(makeGeometry({{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {1, 2}, {2, 0}}), path);
    Drawing d(path);
    // With no group and no named vertex there is nothing to put in a block, so the lines stand
    // directly in ENTITIES.
    EXPECT_EQ(d.sections, (std::vector<std::string>{"TABLES", "ENTITIES"}));
    EXPECT_EQ(d.entities, (std::vector<std::string>{"LINE", "LINE", "LINE"}));
}

TEST(DxfExport, LaterGroupAndPointBlocksTakeOverNames)
{
    TempDir dir;
    GeometryDefinition g = makeGeometry({{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {1, 2}, {2, 0}});
    // Edge 0 is in both "a" and "b", and "p" names a group as well as the point below, so both
    // kinds of clash occur in one drawing.
    g.groups = {{"a", 0, {0}}, {"b", 0, {0, 1}}, {"p", 0, {2}}};
    g.namedVertices = {{"p", 0, 0.5, 0.5, 0.0}};
    const std::string path = (dir.path() / "names.dxf").string();
    exportGeometryDxf(g, path);
    Drawing d(path);
    // The block loses its only edge to "b", but the insert list below shows that it is still
    // placed.
    EXPECT_TRUE(d.blocks["a"].empty());
    EXPECT_EQ(d.blocks["b"], (std::vector<std::string>{"LINE", "LINE"})); // edge 0 goes to the later group
    // the point block replaced the group block "p" in the index, so it holds the group's line too
    std::vector<std::string> p = d.blocks["p"];
    std::sort(p.begin(), p.end());
    EXPECT_EQ(p, (std::vector<std::string>{"LINE", "POINT"}));
    // One insert for "p", although a group and a point share that name.
    EXPECT_EQ(d.entities, (std::vector<std::string>{"INSERT:a", "INSERT:b", "INSERT:p"}));
}

TEST(DxfExport, WriteFailuresNameTheFileAndTheCauseAndLeaveNoPartialDrawing)
{
    TempDir dir;
    const auto missingDir = dir.path() / "no" / "such" / "geometry.dxf";
    // The text in brackets is the system's reason for the failure, so the message tells a missing
    // directory from a file that cannot be written.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { exportGeometryDxf(layout("basicrect"), missingDir.string()); }),
              "unable to open file " + missingDir.string() + " (No such file or directory)");
    // Never written through: a device in place of the drawing is refused.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { exportGeometryDxf(layout("basicrect"), "/dev/null"); }),
              "unable to open file /dev/null (not a regular file)");
    const auto path = dir.path() / "geometry.dxf";
    {
        // Limits the file size to 256 bytes while this scope lasts. The drawing is larger, so the
        // write fails after the file has been opened.
        const FileSizeLimit limit(256);
        EXPECT_EQ(messageOf<std::runtime_error>([&] { exportGeometryDxf(layout("basicrect"), path.string()); }),
                  "unable to write file " + path.string() + " (File too large)");
    }
    // Neither a truncated drawing nor a helper file may remain, and the missing directories above
    // must not have been created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(DxfExport, LinkInPlaceOfTheDrawingIsReplacedNotFollowed)
{
    TempDir dir;
    const std::string victim = dir.write("victim.txt", "KEEP");
    // Opening this name for writing would follow the link and overwrite the other file. The export
    // has to put a new file in place of the link instead.
    std::filesystem::create_symlink(victim, dir.path() / "geometry.dxf");
    exportGeometryDxf(layout("basicrect"), (dir.path() / "geometry.dxf").string());
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "geometry.dxf"));
    EXPECT_EQ(Drawing((dir.path() / "geometry.dxf").string()).sections.size(), 3u);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "KEEP");
}

// The drawing holds coordinates with six significant digits (the library's
// number format), so a round trip is compared within that precision.
bool close(double a, double b) { return std::abs(a - b) <= 1e-5 * std::max(1.0, std::abs(a)); }

using Segment = std::array<double, 4>;

std::vector<Segment> segmentsOf(const GeometryDefinition& g, const std::vector<int32_t>& edges)
{
    std::vector<Segment> result;
    for (int e : edges) {
        // Replaces indices by coordinates, which makes lists comparable when the vertices are
        // numbered differently. Edge and node numbers are used as positions and must be in range.
        const auto& a = g.vertices[g.edges[e].nodes[0]];
        const auto& b = g.vertices[g.edges[e].nodes[1]];
        result.push_back({a.x, a.y, b.x, b.y});
    }
    return result;
}

// Every segment of one list matches its own segment of the other, in any order.
bool sameSegments(std::vector<Segment> a, const std::vector<Segment>& b)
{
    // With equal lengths and each match used once, finding a partner for all of b also uses up all
    // of a.
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& s : b) {
        const auto it = std::find_if(a.begin(), a.end(), [&](const Segment& t) {
            // Start is compared with start and end with end, so a reversed edge does not match.
            // The tolerance grows with the value: 1234.567 is written as 1234.57, off by 0.003,
            // where about 0.012 is allowed.
            return close(s[0], t[0]) && close(s[1], t[1]) && close(s[2], t[2]) && close(s[3], t[3]);
        });
        if (it == a.end()) {
            return false;
        }
        // Removes the partner, so two equal segments in b need two in a. This is why a is taken by
        // value.
        a.erase(it);
    }
    return true;
}

std::vector<int32_t> allEdges(const GeometryDefinition& g)
{
    std::vector<int32_t> edges(g.edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        edges[i] = static_cast<int32_t>(i);
    }
    return edges;
}

TEST(DxfExport, LayoutsSurviveTheRoundTripThroughADrawing)
{
    for (const char* name : {"basicrect", "metalstripes", "rectmetalgrid", "metalfinger", "hexmetalgrid"}) {
        TempDir dir;
        const GeometryDefinition original = layout(name);
        const std::string path = (dir.path() / "geometry.dxf").string();
        exportGeometryDxf(original, path);
        MesherBaseclass mesher;
        mesher.importDxf(path);
        const GeometryDefinition& back = mesher.geometry();

        // In the drawing each line carries its own end points. The import has to join those that
        // meet, or a square of four lines would come back with eight vertices.
        EXPECT_EQ(back.vertices.size(), original.vertices.size()) << name;
        EXPECT_TRUE(sameSegments(segmentsOf(back, allEdges(back)), segmentsOf(original, allEdges(original)))) << name;
        // Fatal, because the loop uses one index for both lists. Groups must also return in their
        // original order.
        ASSERT_EQ(back.groups.size(), original.groups.size()) << name;
        for (std::size_t i = 0; i < back.groups.size(); ++i) {
            EXPECT_EQ(back.groups[i].name, original.groups[i].name) << name;
            EXPECT_EQ(back.groups[i].type, original.groups[i].type) << name;
            // Edge numbers may differ after the import, so the members of a group are compared as
            // segments.
            EXPECT_TRUE(
                sameSegments(segmentsOf(back, back.groups[i].edges), segmentsOf(original, original.groups[i].edges)))
                << name << " " << back.groups[i].name;
        }
        ASSERT_EQ(back.namedVertices.size(), original.namedVertices.size()) << name;
        for (std::size_t i = 0; i < back.namedVertices.size(); ++i) {
            EXPECT_EQ(back.namedVertices[i].name, original.namedVertices[i].name) << name;
            EXPECT_EQ(back.namedVertices[i].type, original.namedVertices[i].type) << name;
            EXPECT_TRUE(close(back.namedVertices[i].x, original.namedVertices[i].x)) << name;
            EXPECT_TRUE(close(back.namedVertices[i].y, original.namedVertices[i].y)) << name;
        }
        // The imported geometry must also be accepted by the mesher's next step, not just look the
        // same.
        EXPECT_NO_THROW(mesher.buildGeometry()) << name;
    }
}

} // namespace
} // namespace meshing
