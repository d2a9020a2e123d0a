/*
 * Feeds small DXF drawings to MesherBaseclass and checks either the GeometryDefinition it builds
 * or the kind, details and text of the error it raises. Most tests compose a drawing with DxfText,
 * write it through TempDir and hand the path to import; tests that need the mesher afterwards, for
 * a later build or to compare its state, keep their own instance. Expected ids and group members
 * follow the order in which lines and inserts are added, so reordering a drawing also changes the
 * numbers checked after it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include <boost/exception/errinfo_file_name.hpp>

#include "../TestSupport.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {
namespace {

using test::catchGeometryError;
using test::DxfText;
using test::info;
using test::kindOf;
using test::TempDir;

// A new mesher for each call keeps geometry of an earlier import out of the result. Errors from
// importDxf pass straight through, which the tests that wrap this call in catchGeometryError rely
// on.
GeometryDefinition import(const std::string& path)
{
    MesherBaseclass mesher;
    mesher.importDxf(path);
    return mesher.geometry();
}

// Unit square, drawn counter-clockwise as a closed chain: each line starts where the one before
// ended, and the last returns to (0, 0). Later tests also cut and damage its text, so a change
// here alters their input too.
DxfText square()
{
    DxfText dxf;
    dxf.line(0, 0, 1, 0).line(1, 0, 1, 1).line(1, 1, 0, 1).line(0, 1, 0, 0);
    return dxf;
}

TEST(DxfImport, SquareOutsideBlocksGivesVerticesAndEdgesOnly)
{
    TempDir dir;
    const GeometryDefinition g = import(dir.write("square.dxf", square().str()));
    ASSERT_EQ(g.vertices.size(), 4u);
    ASSERT_EQ(g.edges.size(), 4u);
    EXPECT_TRUE(g.groups.empty());
    EXPECT_TRUE(g.namedVertices.empty());
    const std::vector<std::array<double, 2>> expected{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.vertices[i].id, static_cast<int>(i));
        EXPECT_EQ(g.vertices[i].x, expected[i][0]);
        EXPECT_EQ(g.vertices[i].y, expected[i][1]);
        EXPECT_EQ(g.edges[i].id, static_cast<int>(i));
        // Edges keep the drawing order and direction. The modulo closes the ring: edge 3 runs from
        // vertex 3 to vertex (3 + 1) % 4 = 0.
        EXPECT_EQ(g.edges[i].nodes, (std::vector<int32_t>{static_cast<int>(i), static_cast<int>((i + 1) % 4)}));
    }
}

TEST(DxfImport, CoincidentPointsMergeWithinTheToleranceAndTinyValuesSnapToZero)
{
    // The first line gives two vertices and (7, 7) is a third, so the count shows what became of
    // (x, 5). At 1e-15 it merges with (0, 5) and 3 remain; at 1e-13 it stays separate and there
    // are 4.
    struct Case {
        double x;
        std::size_t vertices;
    };
    // second line starts at (x, 5); the first ends at (0, 5)
    const Case cases[] = {{1e-15, 2 + 1}, {1e-13, 2 + 2}, {0.0, 3}};
    for (const auto& c : cases) {
        TempDir dir;
        DxfText dxf;
        dxf.line(3, 3, 0, 5).line(c.x, 5, 7, 7);
        const GeometryDefinition g = import(dir.write("points.dxf", dxf.str()));
        EXPECT_EQ(g.vertices.size(), c.vertices) << c.x;
    }
    // relative 1e-14 apart (representable in the drawing's float coordinates as the same value)
    TempDir dir;
    DxfText dxf;
    // The gap is about 1e-11 in absolute terms, wider than the 1e-13 that kept two points apart
    // near zero, yet the points must merge here. That leaves (0, 0), (1000, 0) and (1000, 10).
    dxf.line(0, 0, 1000, 0).line(1000 * (1 + 1e-14), 0, 1000, 10);
    EXPECT_EQ(import(dir.write("rel.dxf", dxf.str())).vertices.size(), 3u);
}

TEST(DxfImport, BlocksBecomeGroupsSubdomainsAndNamedPoints)
{
    TempDir dir;
    DxfText dxf;
    dxf.beginBlock("subdomain_Active").line(0, 0, 1, 0).line(1, 0, 1, 1).endBlock();
    dxf.beginBlock(" my block ").line(1, 1, 0, 1).endBlock();
    dxf.beginBlock("empty").endBlock();
    dxf.beginBlock("Inside_Subdomain_Active").point(0.5, 0.5).point(0.5, 0.5).endBlock();
    dxf.beginBlock("Inside_Subdomain_Other").point(0.25, 0.25).endBlock();
    dxf.beginBlock("corner").point(0, 0).endBlock();
    // The loose line precedes the inserts, so it takes edge 0 and belongs to no group. The block
    // lines follow in insert order: edges 1 and 2 from the first block, edge 3 from the second.
    dxf.line(0, 1, 0, 0).point(9, 9);
    dxf.insert("subdomain_Active").insert(" my block ").insert("empty");
    dxf.insert("Inside_Subdomain_Active").insert("Inside_Subdomain_Other").insert("corner");
    const GeometryDefinition g = import(dir.write("blocks.dxf", dxf.str()));

    ASSERT_EQ(g.edges.size(), 4u);
    ASSERT_EQ(g.groups.size(), 3u);
    // The "subdomain_" prefix is removed from the name and shows up as the 1 in the second field.
    // An ordinary block has 0 there.
    EXPECT_EQ(g.groups[0], (GeometryDefinition::GroupDef{"Active", 1, {1, 2}}));
    // Outer blanks are trimmed and the inner one becomes an underscore. The block named "empty"
    // leaves no group, which is why the group after this one is already "Other".
    EXPECT_EQ(g.groups[1], (GeometryDefinition::GroupDef{"my_block", 0, {3}}));
    // a marker without a drawn subdomain gets an empty subdomain group
    EXPECT_EQ(g.groups[2], (GeometryDefinition::GroupDef{"Other", 1, {}}));
    ASSERT_EQ(g.namedVertices.size(), 3u); // the duplicate point and the one outside any block are dropped
    // The name is what follows "Inside_Subdomain_", so it matches the group name of the subdomain
    // it marks. The point in the plain block "corner" keeps the block name and has 0 instead of 1.
    EXPECT_EQ(g.namedVertices[0], (GeometryDefinition::NamedVertexDef{"Active", 1, 0.5, 0.5, 0.0}));
    EXPECT_EQ(g.namedVertices[1], (GeometryDefinition::NamedVertexDef{"Other", 1, 0.25, 0.25, 0.0}));
    EXPECT_EQ(g.namedVertices[2], (GeometryDefinition::NamedVertexDef{"corner", 0, 0.0, 0.0, 0.0}));
}

TEST(DxfImport, NameCleaningReplacesControlAndHighBytes)
{
    TempDir dir;
    DxfText dxf;
    dxf.beginBlock("a\tb\xC3\xA9").line(0, 0, 1, 0).endBlock();
    dxf.insert("a\tb\xC3\xA9");
    const GeometryDefinition g = import(dir.write("names.dxf", dxf.str()));
    ASSERT_EQ(g.groups.size(), 1u);
    // Replacement works byte by byte: the tab gives one underscore and the two high bytes give one
    // each, so five bytes in are five characters out.
    EXPECT_EQ(g.groups[0].name, "a_b__");
}

TEST(DxfImport, InsertsAreExplodedWithTheirTransformAndNestedBlocksEndTheOuterGroup)
{
    TempDir dir;
    DxfText dxf;
    dxf.beginBlock("inner").line(0, 0, 1, 0).endBlock();
    // The nested insert sits between two lines on purpose, so that there is a line of the outer
    // block after the inner one has ended.
    dxf.beginBlock("outer").line(0, 1, 1, 1).insert("inner", 0, 5).line(5, 5, 6, 6).endBlock();
    dxf.insert("outer", 10, 0).insert("outer", 20, 0);
    const GeometryDefinition g = import(dir.write("nested.dxf", dxf.str()));
    // Each insert of "outer" yields three edges: its first line, the inner line, its last line.
    // The first insert gives edges 0 to 2, the second, at x offset 20, edges 3 to 5.
    ASSERT_EQ(g.edges.size(), 6u);
    EXPECT_EQ(g.vertices[g.edges[0].nodes[0]].x, 10.0);
    EXPECT_EQ(g.vertices[g.edges[1].nodes[0]].y, 5.0); // inner block moved by both inserts
    EXPECT_EQ(g.vertices[g.edges[1].nodes[0]].x, 10.0);
    // Groups of the same name are not merged: inserting "outer" twice gives two entries for
    // "outer" and two for "inner".
    ASSERT_EQ(g.groups.size(), 4u);
    EXPECT_EQ(g.groups[0], (GeometryDefinition::GroupDef{"outer", 0, {0}}));
    EXPECT_EQ(g.groups[1], (GeometryDefinition::GroupDef{"inner", 0, {1}}));
    // edge 2 follows the inner ENDBLK: no group; the second insert repeats the pattern
    EXPECT_EQ(g.groups[2], (GeometryDefinition::GroupDef{"outer", 0, {3}}));
    EXPECT_EQ(g.groups[3], (GeometryDefinition::GroupDef{"inner", 0, {4}}));
}

TEST(DxfImport, UnsupportedEntitiesAreCountedByKind)
{
    // Each of these strings alternates a group code line with a value line, and code 0 starts a
    // new record. This one has four records, from POLYLINE to SEQEND, but must count as a single
    // polyline.
    const std::string polyline = "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n"
                                 "0\nVERTEX\n8\n0\n10\n1\n20\n1\n30\n0\n0\nSEQEND\n8\n0\n";
    const std::string lwpolyline = "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n10\n1\n20\n1\n";
    const std::string arc = "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n";
    const std::string ellipse =
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n6.28\n";
    // The numbers must agree for a well-formed spline: degree 3 with 4 control points needs 4 + 3
    // + 1 = 8 knots, given here as four zeros and four ones.
    const std::string spline =
        "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n40\n0\n40\n0\n40\n0\n40\n0\n"
        "40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n30\n0\n10\n1\n20\n1\n30\n0\n10\n2\n20\n0\n30\n0\n"
        "10\n3\n20\n1\n30\n0\n";
    const std::string solid =
        "0\nSOLID\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n";
    // a different count per kind, so that two swapped counters show
    TempDir dir;
    DxfText dxf;
    // The supported line does not rescue the drawing: one unsupported entity is enough for the
    // whole import to be refused.
    dxf.line(0, 0, 1, 0).entity(polyline);
    for (int i = 0; i < 2; ++i) {
        dxf.text("hello");
    }
    for (int i = 0; i < 3; ++i) {
        dxf.circle(i, 0, 1);
    }
    for (int i = 0; i < 4; ++i) {
        dxf.entity(arc);
    }
    for (int i = 0; i < 5; ++i) {
        dxf.entity(lwpolyline);
    }
    for (int i = 0; i < 6; ++i) {
        dxf.entity(ellipse);
    }
    for (int i = 0; i < 7; ++i) {
        dxf.entity(spline).entity(solid);
    }
    // No block of this name is defined. It adds one to the seven solids, which makes the 8
    // expected for the other kinds.
    dxf.insert("missing");
    const auto e = catchGeometryError([&] { import(dir.write("unsupported.dxf", dxf.str())); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 9);
    EXPECT_EQ(info<VANTOExceptionUnsuppPolylines>(*e), 1);
    EXPECT_EQ(info<VANTOExceptionUnsuppTexts>(*e), 2);
    EXPECT_EQ(info<VANTOExceptionUnsuppCircles>(*e), 3);
    EXPECT_EQ(info<VANTOExceptionUnsuppArcs>(*e), 4);
    EXPECT_EQ(info<VANTOExceptionUnsuppLWPolylines>(*e), 5);
    EXPECT_EQ(info<VANTOExceptionUnsuppEllipses>(*e), 6);
    EXPECT_EQ(info<VANTOExceptionUnsuppSplines>(*e), 7);
    EXPECT_EQ(info<VANTOExceptionUnsuppOther>(*e), 8); // the solids and the insert of a missing block

    // every count is attached, zeros included
    DxfText circles;
    circles.circle(0, 0, 1).circle(2, 2, 1).text("t");
    const auto zeros = catchGeometryError([&] { import(dir.write("circles.dxf", circles.str())); });
    ASSERT_TRUE(zeros);
    EXPECT_EQ(info<VANTOExceptionUnsuppCircles>(*zeros), 2);
    EXPECT_EQ(info<VANTOExceptionUnsuppTexts>(*zeros), 1);
    EXPECT_EQ(info<VANTOExceptionUnsuppPolylines>(*zeros), 0);
    EXPECT_EQ(info<VANTOExceptionUnsuppSplines>(*zeros), 0);
    EXPECT_EQ(info<VANTOExceptionUnsuppOther>(*zeros), 0);
}

TEST(DxfImport, DuplicateAndZeroLengthLinesAreRefused)
{
    TempDir dir;
    {
        DxfText dxf;
        // The second and fourth lines join the same two points in opposite directions, so
        // direction must not matter. The first and third share only their start (5, 5) and must
        // not be reported.
        dxf.line(5, 5, 6, 6).line(0, 0, 2, 1).line(5, 5, 6, 7).line(2, 1, 0, 0);
        const auto e = catchGeometryError([&] { import(dir.write("dup.dxf", dxf.str())); });
        ASSERT_TRUE(e);
        EXPECT_EQ(kindOf(*e), 5);
        EXPECT_STREQ(e->what(), "Duplicate lines");
        // The points come in the order of the earlier line, (0, 0) then (2, 1), although the later
        // one runs the other way.
        EXPECT_EQ(info<VANTOExceptionPoint1X>(*e), 0.0);
        EXPECT_EQ(info<VANTOExceptionPoint1Y>(*e), 0.0);
        EXPECT_EQ(info<VANTOExceptionPoint2X>(*e), 2.0);
        EXPECT_EQ(info<VANTOExceptionPoint2Y>(*e), 1.0);
    }
    {
        DxfText dxf;
        dxf.line(0, 0, 1, 0).line(3, 4, 3, 4);
        MesherBaseclass mesher;
        const auto e = catchGeometryError([&] { mesher.importDxf(dir.write("zero.dxf", dxf.str())); });
        ASSERT_TRUE(e);
        EXPECT_EQ(kindOf(*e), 10);
        EXPECT_EQ(info<VANTOExceptionPoint1X>(*e), 3.0);
        EXPECT_EQ(info<VANTOExceptionPoint1Y>(*e), 4.0);
        // the user learns what and where, and in which file
        EXPECT_EQ(std::string(e->what()), "geometry error in the drawing \"" + (dir.path() / "zero.dxf").string() +
                                              "\": a line has both ends at the same point (3, 4)");
    }
    {
        // a fault found in the checks after reading names the drawing too
        DxfText dxf;
        // A bow tie: the first and third lines are the diagonals of the square and meet at (1, 1),
        // where neither has an end point.
        dxf.line(0, 0, 2, 2).line(2, 2, 0, 2).line(0, 2, 2, 0).line(2, 0, 0, 0);
        MesherBaseclass mesher;
        const std::string path = dir.write("crossing.dxf", dxf.str());
        // Called outside the catch because crossing edges must not fail the import. The path is
        // not passed to buildGeometry, so the mesher has to remember it for the message.
        mesher.importDxf(path);
        const auto e = catchGeometryError([&] { mesher.buildGeometry(); });
        ASSERT_TRUE(e);
        EXPECT_EQ(kindOf(*e), 11);
        EXPECT_EQ(std::string(e->what()), "geometry error in the drawing \"" + path + "\": two edges cross at (1, 1)");
    }
}

TEST(DxfImport, MissingFileAndFailedChecksKeepThePreviousGeometry)
{
    TempDir dir;
    MesherBaseclass mesher;
    // Starts from a real geometry, since a comparison of two empty ones at the end would prove
    // little.
    mesher.importDxf(dir.write("square.dxf", square().str()));
    const GeometryDefinition before = mesher.geometry();

    const std::string missing = (dir.path() / "nothing.dxf").string();
    const auto e = catchGeometryError([&] { mesher.importDxf(missing); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 6);
    EXPECT_EQ(std::string(e->what()),
              "geometry error in the drawing \"" + missing + "\": the file cannot be opened as a drawing");
    EXPECT_EQ(info<boost::errinfo_file_name>(*e), missing);

    DxfText dup;
    dup.line(0, 0, 1, 1).line(0, 0, 1, 1);
    // This file opens and reads well and fails only on the duplicate check, so the comparison
    // below covers a late failure as well as the early one above.
    EXPECT_THROW(mesher.importDxf(dir.write("dup.dxf", dup.str())), VANTOException);
    EXPECT_EQ(mesher.geometry(), before);
}

// Broken, binary and hostile files: each ends with a geometry error, none crashes.
TEST(DxfImport, BrokenAndHostileFilesGiveTheirKinds)
{
    TempDir dir;
    DxfText self;
    self.beginBlock("loop").line(0, 0, 1, 0).insert("loop", 1, 0).endBlock();
    self.insert("loop");
    // A cycle over two blocks: a inserts b and b inserts a, so looking for a block that inserts
    // itself directly would not find it.
    DxfText ping;
    ping.beginBlock("a").insert("b").endBlock().beginBlock("b").insert("a").endBlock();
    ping.insert("a");
    DxfText huge;
    huge.beginBlock("b").line(0, 0, 1, 0).endBlock();
    huge.entity("0\nINSERT\n8\n0\n2\nb\n10\n0\n20\n0\n30\n0\n70\n30000\n71\n30000\n44\n2\n45\n2\n");
    std::string unended = square().str();
    // Cuts from the last ENDSEC to the end of the text, so the entities stay complete and only the
    // closing of their section is lost.
    unended.resize(unended.rfind("0\nENDSEC"));
    std::string truncated = square().str();
    truncated.resize(truncated.size() / 2);
    std::string binaryGarbage(4096, '\0');
    for (std::size_t i = 0; i < binaryGarbage.size(); ++i) {
        // As 131 is odd, any 256 successive bytes contain each byte value once, zeros and line
        // breaks included. The run starts 7, 138, 13 and is the same every time.
        binaryGarbage[i] = static_cast<char>((i * 131 + 7) % 256);
    }
    // The explicit length 22 keeps the closing null byte, at which a plain C string would end.
    const std::string binaryHeader = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + binaryGarbage;
    std::ifstream reproducer(std::string(VANTO_TEST_DATA_DIR) + "/dxf-entities-block-self-insert.dxf");
    const std::string entitiesSelfInsert(std::istreambuf_iterator<char>(reproducer), {});
    // A stream that could not be opened reads as an empty string. Stopping here shows that cause
    // instead of a wrong kind further down.
    ASSERT_FALSE(entitiesSelfInsert.empty());
    DxfText chain;
    for (int b = 0; b < 200; ++b) {
        chain.beginBlock("b" + std::to_string(b)).line(0, 0, 1, 0);
        // The last block, b199, inserts nothing, so the chain is 200 levels deep but has no cycle.
        // It is still expected to be refused with the same kind as the cycles.
        if (b + 1 < 200)
            chain.insert("b" + std::to_string(b + 1));
        chain.endBlock();
    }
    chain.insert("b0");

    struct Case {
        std::string name;
        std::string content;
        std::vector<int> kinds;
    };
    // Kind 7 is expected where the text cannot be read as a drawing, kind 8 where blocks nest or
    // repeat beyond what is expanded.
    const std::vector<Case> cases = {
        {"selfinsert", self.str(), {8}},
        {"pingpong", ping.str(), {8}},
        // a block defined among the entities that inserts itself
        {"entitiesselfinsert", entitiesSelfInsert, {8}},
        {"deepchain", chain.str(), {8}},
        {"truncated", truncated, {7}},
        {"garbage", binaryGarbage, {7}},
        {"binaryheader", binaryHeader, {7}},
        {"badnumber", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\nabc\n20\n0\n0\nENDSEC\n0\nEOF\n", {7}},
        {"nogroupcode", "SECTION\nENTITIES\n", {7}},
        {"sentinelonly", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), {7}},
        {"shortsentinel", "AutoCAD Binary DXF", {7}},
        {"empty", "", {7}},
        // 30000 x 30000 copies of a block: refused instead of expanded
        {"hugearray", huge.str(), {8}},
        // The reading library itself crashes on these: a section the file ends in, a group 0 that
        // names nothing.
        {"entitiesunended", "0\nSECTION\n2\nENTITIES\n0\n\n", {7}},
        {"noendsec", unended, {7}},
        {"noeof", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n", {7}},
        // a block that never ends: refused before the library reads (and leaks) it
        {"blockunended", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n0\nENDFLK\n0\nENDSEC\n0\nEOF\n", {7}},
        {"unnamedgroup", "0\nSECTION\n2\nENTITIES\n0\n  \n0\nENDSEC\n0\nEOF\n", {7}},
    };
    for (const auto& c : cases) {
        MesherBaseclass mesher;
        const auto e = catchGeometryError([&] { mesher.importDxf(dir.write(c.name + ".dxf", c.content)); });
        ASSERT_TRUE(e) << c.name;
        EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), kindOf(*e)), c.kinds.end())
            << c.name << " gave kind " << kindOf(*e);
    }
}

// Random damage to real drawings: every file is read or refused with a geometry error.
TEST(DxfImport, DamagedDrawingsNeverCrash)
{
    TempDir dir;
    DxfText blocks;
    blocks.beginBlock("subdomain_a").line(0, 0, 1, 0).line(1, 0, 1, 1).endBlock();
    blocks.beginBlock("Inside_Subdomain_a").point(0.5, 0.5).endBlock();
    blocks.line(1, 1, 0, 1).line(0, 1, 0, 0).insert("subdomain_a").insert("Inside_Subdomain_a", 0.1, 0.1);
    // Rounds alternate between a drawing with blocks, points and inserts and the plain square.
    const std::vector<std::string> seeds{blocks.str(), square().str()};
    const char* tokens[] = {"0\n",  "INSERT\n",   "BLOCK\n",   "ENDBLK\n", "2\n",   "70\n",   "\n",
                            "-1\n", "99999999\n", "SECTION\n", "ENDSEC\n", "EOF\n", "1e38\n", "nan\n"};
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 random(12345);
    int read = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[round % seeds.size()];
        // One to four changes per file, each made on the result of the one before.
        for (unsigned k = 0, changes = 1 + random() % 4; k < changes; ++k) {
            // The position may equal the text length. Insert and erase accept that, but
            // overwriting a character does not, hence the check in case 0.
            const std::size_t at = random() % (text.size() + 1);
            switch (random() % 4) {
            case 0:
                if (at < text.size())
                    text[at] = static_cast<char>(random());
                break;
            case 1: text.insert(at, tokens[random() % std::size(tokens)]); break;
            case 2: text.erase(at, random() % 20); break;
            default: text.insert(at, text.substr(random() % (text.size() + 1), random() % 60)); break;
            }
        }
        MesherBaseclass mesher;
        // Only VANTOException counts as a refusal. Any other exception leaves the test body and
        // fails the test.
        try {
            mesher.importDxf(dir.write("damaged.dxf", text));
            ++read;
        } catch (const VANTOException&) {
        }
    }
    // Most damage is refused, some is harmless; both must occur or the mutations prove nothing.
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 4000);
}

TEST(DxfImport, ReadFailureReportsThePosition)
{
    TempDir dir;
    const std::string content = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\nabc\n20\n0\n0\nENDSEC\n0\nEOF\n";
    const auto e = catchGeometryError([&] { import(dir.write("bad.dxf", content)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(kindOf(*e), 7);
    // A missing detail becomes 0 and fails the check. Only a positive position is required, not an
    // exact one.
    EXPECT_GT(info<VANTOExceptionInt1>(*e).value_or(0), 0);
}

} // namespace
} // namespace meshing
