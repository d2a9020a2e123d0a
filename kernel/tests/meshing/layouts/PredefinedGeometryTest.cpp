/*
 * Checks the predefined cell layouts: the registry that turns a name into a builder, the parsing
 * and refusal of "key=value" items, and the geometry that comes out. Most tests go through
 * build(), which creates a builder and runs it on the items, or failure(), which turns the
 * exception into text. The layout tests pin exact counts and ids, because edges refer to vertices
 * by position and groups refer to edges the same way. The last two tests pass the default layouts
 * on to the mesher base class and call the vertex and edge helpers directly.
 */
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "meshing/layouts/GridGeometryBuilder.h"
#include "meshing/layouts/PredefinedGeometryRegistry.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {
namespace {

GeometryDefinition build(const std::string& name, const std::vector<std::string>& items = {})
{
    const auto builder = createPredefinedGeometry(name);
    EXPECT_TRUE(builder) << name;
    return builder->generateGeometry(items);
}

// Gives an empty string when the build succeeds. Callers compare with non-empty text or search for
// it, so a build that wrongly succeeds fails their check too.
std::string failure(const std::string& name, const std::vector<std::string>& items)
{
    try {
        build(name, items);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

void expectIdsArePositions(const GeometryDefinition& g)
{
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        // The tests use the vertex ids stored in edges directly as indices into vertices, so an id
        // that differs from its position would lead to the wrong point.
        ASSERT_EQ(g.vertices[i].id, static_cast<int>(i));
        ASSERT_EQ(g.vertices[i].z, 0.0);
    }
    for (std::size_t i = 0; i < g.edges.size(); ++i) {
        ASSERT_EQ(g.edges[i].id, static_cast<int>(i));
        ASSERT_EQ(g.edges[i].nodes.size(), 2u);
        for (int n : g.edges[i].nodes) {
            ASSERT_LT(n, static_cast<int>(g.vertices.size()));
        }
    }
}

TEST(PredefinedGeometry, RegistryMatchesNamesExactly)
{
    // The list the unknown-name message offers is the list the registry builds.
    const std::vector<std::string> names{"basicrect", "metalfinger", "metalstripes", "rectmetalgrid", "hexmetalgrid"};
    EXPECT_EQ(predefinedGeometryNames(), names);
    for (const std::string& name : names) {
        EXPECT_TRUE(createPredefinedGeometry(name)) << name;
    }
    // Lookup is exact: no case folding, no trimming of the trailing blank, and an unknown name
    // gives a null builder instead of an exception.
    EXPECT_FALSE(createPredefinedGeometry("BasicRect"));
    EXPECT_FALSE(createPredefinedGeometry("basicrect "));
    EXPECT_FALSE(createPredefinedGeometry(""));
}

TEST(PredefinedGeometry, ParameterDescriptions)
{
    struct Case {
        std::string geometry, key, description;
        // The table has 1 for the counts l, m and n, 2 for the other keys of a known layout and 0
        // when the layout itself is unknown. A key the layout does not have (q, M) still gives 2,
        // so it shows by its empty description and not by its kind.
        int kind;
    };
    const Case cases[] = {
        {"basicrect", "x1", "width", 2},
        {"basicrect", "x2", "height", 2},
        {"metalstripes", "w", "width of the device", 2},
        {"metalstripes", "h", "height of the device", 2},
        {"metalstripes", "s", "width of one metal stripe", 2},
        {"metalstripes", "l", "number of metal stripes", 1},
        {"metalstripes", "q", "", 2},
        {"rectmetalgrid", "w", "width of the device", 2},
        {"rectmetalgrid", "h", "height of the device", 2},
        {"rectmetalgrid", "b", "metal grid width", 2},
        {"rectmetalgrid", "s", "metal grid height", 2},
        {"rectmetalgrid", "m", "number of cells in horizontal direction", 1},
        {"rectmetalgrid", "n", "number of cells in vertical direction", 1},
        {"rectmetalgrid", "M", "", 2},
        {"metalfinger", "w", "width of the device", 2},
        {"metalfinger", "h", "height of the device", 2},
        {"metalfinger", "u", "width of the metal finger", 2},
        {"metalfinger", "v", "height of the metal finger", 2},
        {"metalfinger", "p", "distance of the metal finger from the bottom (base weight)", 2},
        {"hexmetalgrid", "w", "width of the device", 2},
        {"hexmetalgrid", "h", "height of the device", 2},
        {"hexmetalgrid", "a", "hexagon radius", 2},
        {"hexmetalgrid", "s", "width of the metal grid", 2},
        {"BasicRect", "x1", "", 0},
        {"nosuchlayout", "x1", "", 0},
    };
    for (const auto& c : cases) {
        const auto info = describePredefinedGeometryParameter(c.geometry, c.key);
        EXPECT_EQ(info.geometryName, c.geometry);
        EXPECT_EQ(info.parameterName, c.key);
        EXPECT_EQ(info.description, c.description) << c.geometry << " " << c.key;
        EXPECT_EQ(info.valueKind, c.kind) << c.geometry << " " << c.key;
    }
}

TEST(PredefinedGeometry, ParameterParsingMessages)
{
    const std::string cast = "bad lexical cast: source type value could not be interpreted as target";
    struct Case {
        std::string item, message;
    };
    // An item must split at "=" into two non-empty parts, its value must be a number, and its key
    // must belong to the layout. The order shows in q=abc, which reports the bad number although q
    // is unknown as well. Blanks are kept, so "w= 2" has no valid number and " w" is no valid key.
    const Case cases[] = {
        {"w=2=3", "Illegal value for predefinedGeometryParameters: w=2=3"},
        {"w", "Illegal value for predefinedGeometryParameters: w"},
        {"w=", "Illegal value for predefinedGeometryParameters: w="},
        {"=2", "Illegal value for predefinedGeometryParameters: =2"},
        {"q=abc", "Could not convert value in predefinedGeometryParameters to double: abc (" + cast + ")"},
        {"w= 2", "Could not convert value in predefinedGeometryParameters to double:  2 (" + cast + ")"},
        {"w=2x", "Could not convert value in predefinedGeometryParameters to double: 2x (" + cast + ")"},
        {"q=1", "Unknown parameter in predefinedGeometryParameters: q (valid parameters: h, l, s, w)"},
        {" w=1", "Unknown parameter in predefinedGeometryParameters:  w (valid parameters: h, l, s, w)"},
        {"W=1", "Unknown parameter in predefinedGeometryParameters: W (valid parameters: h, l, s, w)"},
    };
    for (const auto& c : cases) {
        try {
            build("metalstripes", {c.item});
            ADD_FAILURE() << c.item;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A doubled sign counts as one separator, so this splits into w and 2, unlike "w=2=3" with its
    // three parts.
    EXPECT_EQ(build("metalstripes", {"w==2"}).vertices.back().x, 2.0);
    // A repeated key is no error; the later item wins, here 3 over 2.
    EXPECT_EQ(build("basicrect", {"x1=2", "x1=3"}).vertices[1].x, 3.0);
}

// Degenerate values are refused before the layout is built, naming the parameter.
TEST(PredefinedGeometry, DegenerateValuesAreRefusedNamingTheParameter)
{
    struct Case {
        std::string geometry, item, key;
    };
    // nan and inf get through the number conversion, so the range check has to catch them. m=0.4
    // is positive, yet it rounds to zero cells.
    const Case cases[] = {
        {"basicrect", "x1=0", "x1"},    {"basicrect", "x2=-1", "x2"},    {"basicrect", "x1=nan", "x1"},
        {"basicrect", "x1=inf", "x1"},  {"metalstripes", "s=0", "s"},    {"metalstripes", "l=-1", "l"},
        {"metalstripes", "h=NaN", "h"}, {"rectmetalgrid", "m=0.4", "m"}, {"rectmetalgrid", "n=0", "n"},
        {"rectmetalgrid", "b=0", "b"},  {"rectmetalgrid", "m=inf", "m"}, {"metalfinger", "p=0", "p"},
        {"metalfinger", "u=-0.1", "u"}, {"hexmetalgrid", "a=0", "a"},    {"hexmetalgrid", "s=-1", "s"},
    };
    for (const auto& c : cases) {
        try {
            build(c.geometry, {c.item});
            ADD_FAILURE() << c.geometry << " " << c.item;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("parameter " + c.key + " "), std::string::npos) << e.what();
        }
    }
    // a rounded stripe count that leaves no gap
    EXPECT_NE(failure("metalstripes", {"l=4.6", "s=0.2"}).find("parameter l "), std::string::npos);
}

TEST(PredefinedGeometry, BasicRect)
{
    const GeometryDefinition g = build("basicrect", {"x1=2", "x2=3"});
    expectIdsArePositions(g);
    EXPECT_EQ(g.vertices[2].x, 2.0);
    EXPECT_EQ(g.vertices[2].y, 3.0);
    EXPECT_EQ(g.edges[3].nodes, (std::vector<int32_t>{3, 0}));
    ASSERT_EQ(g.groups.size(), 4u);
    // Names count from 1 and ids from 0: "edge2" holds edge 1, and "vertex3" sits at the place of
    // vertex 2.
    EXPECT_EQ(g.groups[1], (GeometryDefinition::GroupDef{"edge2", 0, {1}}));
    ASSERT_EQ(g.namedVertices.size(), 4u);
    EXPECT_EQ(g.namedVertices[2], (GeometryDefinition::NamedVertexDef{"vertex3", 0, 2.0, 3.0, 0.0}));
}

TEST(PredefinedGeometry, MetalStripes)
{
    GeometryDefinition g = build("metalstripes");
    expectIdsArePositions(g);
    // Five stripes have ten sides; with the two cell sides that makes 12 x positions with two
    // vertices each, so 24. The edges are 12 vertical ones plus 11 pieces along the bottom and 11
    // along the top, 34 together.
    EXPECT_EQ(g.vertices.size(), 24u);
    EXPECT_EQ(g.edges.size(), 34u);
    ASSERT_EQ(g.namedVertices.size(), 5u);
    // Stripe centres: five stripes of 0.1 leave 0.5 for six gaps of 1/12 each. The first centre is
    // 1/12 + 0.05 = 0.1333, and the next ones follow in steps of 1/12 + 0.1 = 0.1833.
    const double expected[] = {0.13333333333333333, 0.31666666666666665, 0.5, 0.6833333333333333, 0.8666666666666667};
    for (std::size_t j = 0; j < 5; ++j) {
        EXPECT_NEAR(g.namedVertices[j].x, expected[j], 1e-15);
        EXPECT_EQ(g.namedVertices[j].y, 0.5);
        EXPECT_EQ(g.namedVertices[j].type, 1);
    }
    EXPECT_NEAR(g.vertices[2].x, 1.0 / 12.0, 1e-15);
    ASSERT_EQ(g.groups.size(), 5u);
    EXPECT_EQ(g.groups[0].edges.size(), 11u);
    EXPECT_EQ(g.groups[1].edges, std::vector<int32_t>{11});
    EXPECT_EQ(g.groups[3].edges, std::vector<int32_t>{0});
    EXPECT_EQ(g.groups[4], (GeometryDefinition::GroupDef{"metal", 1, {}}));

    // Without stripes the layout shrinks to the bare rectangle but keeps its numbering: the
    // vertical edges 0 and 1 first, then the horizontal ones 2 and 3.
    g = build("metalstripes", {"l=0"});
    ASSERT_EQ(g.vertices.size(), 4u);
    EXPECT_EQ(g.vertices[2].x, 1.0);
    EXPECT_EQ(g.edges[1].nodes, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(g.edges[2].nodes, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(g.groups[0].edges, std::vector<int32_t>{2});
    EXPECT_EQ(g.groups[2].edges, std::vector<int32_t>{3});
    EXPECT_TRUE(g.namedVertices.empty());

    // Ten stripes of 0.1 add up to the full width of 1. Equal is already too much, since nothing
    // would be left for the gaps.
    EXPECT_EQ(
        failure("metalstripes", {"l=10"}),
        "Illegal parameters: The combined widths of all stripes must be smaller than the width of the entire cell");
}

TEST(PredefinedGeometry, RectMetalGrid)
{
    const GeometryDefinition g = build("rectmetalgrid");
    expectIdsArePositions(g);
    // 5 by 5 cells with four corners each plus the four outer corners give 4 * 25 + 4 = 104. The
    // edges add up the same way, with the outer frame last as 100 to 103.
    EXPECT_EQ(g.vertices.size(), 104u);
    EXPECT_EQ(g.edges.size(), 104u);
    // Six grid bars of 0.02 leave 0.88 for five cells, 0.176 each.
    EXPECT_NEAR(g.vertices[1].x - g.vertices[0].x, 0.176, 1e-12);
    EXPECT_EQ(g.groups[0].edges, std::vector<int32_t>{100});
    EXPECT_EQ(g.groups[3].edges, std::vector<int32_t>{103});
    EXPECT_EQ(g.namedVertices.at(0), (GeometryDefinition::NamedVertexDef{"metal", 1, 0.01, 0.01, 0.0}));

    // Cell counts round to the nearest integer: 5.4 stays at 5, while 5.5 becomes 6 and gives 6 *
    // 5 = 30 cells.
    EXPECT_EQ(build("rectmetalgrid", {"m=5.4"}).vertices.size(), 104u);
    EXPECT_EQ(build("rectmetalgrid", {"m=5.5"}).vertices.size(), 4u * 30 + 4);
    EXPECT_EQ(failure("rectmetalgrid", {"b=0.2"}), "Too many cells/metal grid too thick to create geometry");
}

TEST(PredefinedGeometry, MetalFinger)
{
    const GeometryDefinition g = build("metalfinger");
    expectIdsArePositions(g);
    ASSERT_EQ(g.vertices.size(), 10u);
    // The finger is 0.1 wide around the middle of the cell and stands 0.5 high on a base of 0.1,
    // so its top is at 0.6.
    EXPECT_DOUBLE_EQ(g.vertices[6].x, 0.45);
    EXPECT_DOUBLE_EQ(g.vertices[8].x, 0.55);
    EXPECT_DOUBLE_EQ(g.vertices[7].y, 0.6);
    EXPECT_EQ(g.edges[10].nodes, (std::vector<int32_t>{9, 2}));
    EXPECT_EQ(g.groups[1].edges, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(g.namedVertices.at(0), (GeometryDefinition::NamedVertexDef{"metal", 1, 0.5, 0.05, 0.0}));
    // 0.9 on top of the base of 0.1 reaches the cell height of 1 exactly, and the sum has to stay
    // below it.
    EXPECT_EQ(failure("metalfinger", {"v=0.9"}),
              "Illegal parameters: The height of the metal finger plus the height of the base must be smaller than "
              "the height of the entire cell");
}

TEST(PredefinedGeometry, HexMetalGrid)
{
    const GeometryDefinition g = build("hexmetalgrid");
    expectIdsArePositions(g);
    ASSERT_EQ(g.groups.size(), 5u);
    const int e1 = g.groups[0].edges.at(0);
    EXPECT_EQ(e1, static_cast<int>(g.edges.size()) - 4);
    EXPECT_EQ(g.vertices[g.edges[e1].nodes[1]].x, 1.0);
    EXPECT_EQ(g.namedVertices.at(0), (GeometryDefinition::NamedVertexDef{"metal", 1, 0.01, 0.01, 0.0}));
    // A vertex lies either exactly on the frame or at least the border of 0.02 away from it; the
    // 1e-12 allows for rounding.
    for (const auto& v : g.vertices) {
        const bool frame = v.x == 0.0 || v.x == 1.0 || v.y == 0.0 || v.y == 1.0;
        EXPECT_TRUE(frame ||
                    (v.x >= 0.02 - 1e-12 && v.x <= 0.98 + 1e-12 && v.y >= 0.02 - 1e-12 && v.y <= 0.98 + 1e-12));
    }
    // Corner to corner a hexagon measures 2a. With 0.02 of metal on both sides, a=0.4 needs 0.84
    // of the width and fits, while a=0.49 needs 1.02.
    EXPECT_NO_THROW(build("hexmetalgrid", {"a=0.4"}));
    EXPECT_EQ(
        failure("hexmetalgrid", {"a=0.49"}),
        "Module is too small to contain one hexagon: Reduce hexagon size/metal grid width or increase width/height");
}

// Cells far smaller than the device are refused before anything is built,
// instead of asking for millions of edges (or overflowing the cell counts).
TEST(PredefinedGeometry, TooManyCellsAreRefusedBeforeTheLayoutIsBuilt)
{
    const std::string hexagons = "Illegal parameters: The layout would need more than 20000 hexagons: Increase "
                                 "hexagon radius a/metal grid width s or reduce width w/height h";
    const std::string cells = "Illegal parameters: The layout would need more than 20000 cells: Reduce the number "
                              "of cells m/n";
    const std::string stripes =
        "Illegal value of parameter l in predefinedGeometryParameters: more than 20000 metal stripes";
    struct Case {
        std::string geometry;
        std::vector<std::string> items;
        std::string message;
    };
    // Sizes such as 1e-300 and 1e300 give counts that no integer type can hold, so the limit has
    // to be applied before a count is converted. The 1e9 stripes cover only 0.001 of the width, so
    // the check on the combined width alone would let them through.
    const Case cases[] = {
        {"hexmetalgrid", {"a=0.0001", "s=0.0001"}, hexagons},
        {"hexmetalgrid", {"a=1e-300", "s=1e-300"}, hexagons},
        {"hexmetalgrid", {"w=1e300", "h=1e300"}, hexagons},
        {"rectmetalgrid", {"m=1000", "n=1000", "b=1e-6", "s=1e-6"}, cells},
        {"rectmetalgrid", {"m=1e12", "n=1", "b=1e-15"}, cells},
        {"metalstripes", {"l=1e9", "s=1e-12"}, stripes},
    };
    for (const auto& c : cases) {
        try {
            build(c.geometry, c.items);
            ADD_FAILURE() << c.geometry << " " << c.items[0];
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.geometry << " " << c.items[0];
        }
    }
    // a fine grid below the limit is still built
    EXPECT_GT(build("hexmetalgrid", {"a=0.01", "s=0.002"}).edges.size(), 3000u * 6);
    // 100 * 200 is exactly 20000 cells, and the limit itself is still allowed.
    EXPECT_EQ(build("rectmetalgrid", {"m=100", "n=200", "b=0.001", "s=0.001"}).edges.size(), 4u * 20000 + 4);
}

TEST(PredefinedGeometry, EveryDefaultLayoutPassesTheGeometryChecks)
{
    for (const char* name : {"basicrect", "metalfinger", "metalstripes", "rectmetalgrid", "hexmetalgrid"}) {
        MesherBaseclass mesher;
        mesher.setGeometry(build(name));
        EXPECT_NO_THROW(mesher.buildGeometry()) << name;
        // For the layouts with metal, the name given to a point of the layout has to come out on a
        // polygon; basicrect has no metal to look for.
        if (std::string(name) != "basicrect") {
            bool named = false;
            for (const auto& p : mesher.buildPolygons()) {
                named = named || p.name == "metal";
            }
            EXPECT_TRUE(named) << name;
        }
    }
}

TEST(PredefinedGeometry, FindOrAddVertexMergesOnlyWithinTheTolerance)
{
    GeometryDefinition g;
    VertexSearchTree tree;
    EXPECT_EQ(findOrAddVertex(1, 1, g, tree), 0);
    // 1e-15 beside 1 merges, yet 1e-300 beside 0 below stays a vertex of its own, so the tolerance
    // is not one fixed distance.
    EXPECT_EQ(findOrAddVertex(1 + 1e-15, 1, g, tree), 0);
    EXPECT_EQ(findOrAddVertex(0, 0, g, tree), 1);
    EXPECT_EQ(findOrAddVertex(1e-300, 0, g, tree), 2);
    EXPECT_EQ(addSegmentEdge(GeoPoint(0, 0), GeoPoint(1, 1), g, tree), 0);
    // Vertices are shared but edges are not merged: the same segment again gives a second edge
    // with the next id. Its nodes 1 and 0 are the ids that (0, 0) and (1, 1) got above.
    EXPECT_EQ(addSegmentEdge(GeoPoint(0, 0), GeoPoint(1, 1), g, tree), 1);
    EXPECT_EQ(g.vertices.size(), 3u);
    EXPECT_EQ(g.edges[1].nodes, (std::vector<int32_t>{1, 0}));
}

} // namespace
} // namespace meshing
