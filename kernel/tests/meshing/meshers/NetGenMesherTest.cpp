#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MesherFixtures.h"
#include "meshing/layouts/PredefinedGeometryBasicRect.h"
#include "meshing/meshers/NetGenMesher.h"
#include "meshing/meshers/NetgenMesh.h"
#include "platform/Sanitizer.h"

namespace meshing {
namespace {

using Def = MeshDefinition;
using test::centroid;
using test::findCondition;
using test::squareWithInner;
using test::triangles;

NetGenMesher mesherFor(const GeometryDefinition& geometry) { return test::mesherFor<NetGenMesher>(geometry); }

double meanEdge(const Def& mesh, const Def::ElementDef& e)
{
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const auto& a = mesh.nodes[e.nodes[i]];
        const auto& b = mesh.nodes[e.nodes[(i + 1) % 3]];
        sum += std::hypot(a.x - b.x, a.y - b.y);
    }
    return sum / 3;
}

TEST(NetGenMesher, BasicRectGeometryText)
{
    NetGenMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=2.5", "x2=0.1"}));
    double hmin = 0.0;
    const std::string text = mesher.buildGeometryText(hmin);
    const std::string expected = "# keyword for 2D geometry, version 2 \n"
                                 "splinecurves2dv2\n"
                                 "\n"
                                 "# a global grading factor\n"
                                 "2\n"
                                 "\n"
                                 "# the points (point number, x and y coordinates)\n"
                                 "points\n"
                                 "       1                       0                       0\n"
                                 "       2                     2.5                       0\n"
                                 "       3                     2.5     0.10000000000000001\n"
                                 "       4                       0     0.10000000000000001\n"
                                 "\n"
                                 "# boundary curves\n"
                                 "segments\n"
                                 "       1       0       2       1       2  -bc=2 -bcname=edge1\n"
                                 "       1       0       2       2       3  -bc=3 -bcname=edge2\n"
                                 "       1       0       2       3       4  -bc=4 -bcname=edge3\n"
                                 "       1       0       2       4       1  -bc=5 -bcname=edge4\n"
                                 "\n"
                                 "materials\n"
                                 "       1 none\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(hmin, 0.0);
}

TEST(NetGenMesher, BasicRectMeshHasNamedVerticesEdgesAndNoSubdomain)
{
    NetGenMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=2", "x2=1"}));
    std::string text;
    const Def mesh = mesher.generateMesh(text, 0.0, 0.5);
    ASSERT_FALSE(mesh.nodes.empty());
    EXPECT_NE(text.find("splinecurves2dv2"), std::string::npos);

    const auto kinds = test::conditionKinds(mesh);
    const auto& expectedKinds = test::basicRectConditionKinds;
    EXPECT_EQ(kinds, expectedKinds);
    EXPECT_TRUE(mesh.subDomains.empty());

    // corners: one node each, on the corner
    const double cx[] = {0, 2, 2, 0};
    const double cy[] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        const auto* v = findCondition(mesh, "vertex" + std::to_string(k + 1), 0);
        ASSERT_EQ(v->indices.size(), 1u);
        EXPECT_EQ(mesh.nodes[v->indices[0]].x, cx[k]);
        EXPECT_EQ(mesh.nodes[v->indices[0]].y, cy[k]);
    }
    // edge1 is y = 0: its nodes lie there, its elements are lines on it, and
    // together the four edges hold every line element once
    const auto* nodes1 = findCondition(mesh, "edge1", 0);
    for (int n : nodes1->indices) {
        EXPECT_EQ(mesh.nodes[n].y, 0.0);
    }
    std::set<int> lines;
    for (int k = 1; k <= 4; ++k) {
        for (int id : findCondition(mesh, "edge" + std::to_string(k), 1)->indices) {
            EXPECT_EQ(mesh.elements[id].type, 0);
            EXPECT_TRUE(lines.insert(id).second);
        }
    }
    int lineCount = 0;
    for (const auto& e : mesh.elements) {
        lineCount += e.type == 0;
        EXPECT_EQ(e.id, &e - mesh.elements.data());
    }
    EXPECT_EQ(static_cast<int>(lines.size()), lineCount);
    EXPECT_EQ(mesh.elements.front().type, 0);
    EXPECT_EQ(mesh.elements.back().type, 1);
    // the boundary of a 2 x 1 rectangle at h 0.5: at least 12 segments
    EXPECT_GE(lineCount, 12);
}

// Refinements by size: none up to the threshold; above it as many as the shortest edge allows
// (a quarter of it at most for the coarse size beyond the first halving), never more than three.
TEST(NetGenMesher, RefinementsGrowWithTheMeshAndStopAtSmallFeatures)
{
    struct Case {
        double estimate, hmax, shortest;
        int refinements;
    };
    for (const Case& c : {Case{1e4, 0.01, 100, 0}, Case{2e4, 0.01, 100, 0}, Case{NAN, 0.01, 100, 0},
                          Case{2.1e4, 0.03, 10, 3}, Case{5e6, 0.05, 1e4, 3}, Case{5e5, 0.01, 0.2, 2},
                          Case{5e5, 0.01, 0.17, 2}, Case{5e5, 0.01, 0.15, 1}, Case{5e5, 0.01, 1e-6, 1}}) {
        EXPECT_EQ(netgenRefinements(c.estimate, c.hmax, c.shortest), c.refinements)
            << c.estimate << " nodes, hmax " << c.hmax << ", shortest edge " << c.shortest;
    }
}

// Above its node threshold the mesh is made coarser and halved uniformly: it must still have
// about the asked density, cover the area, keep its corners and edges, and well-shaped triangles
// (Netgen's own mesh at this size has no angle below 35 degrees).
TEST(NetGenMesher, LargeMeshMadeCoarserAndHalvedKeepsSizeShapeAndBoundary)
{
    NetGenMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=20", "x2=10"}));
    std::string text;
    const double h = 0.03; // about 2.6e5 nodes
    const Def mesh = mesher.generateMesh(text, 0.0, h, 10000000);
    const double expected = 1.15 * 200 / (h * h);
    EXPECT_GT(mesh.nodes.size(), 0.7 * expected);
    EXPECT_LT(mesh.nodes.size(), 1.4 * expected);

    double area = 0, worst = 180;
    for (const auto& e : mesh.elements) {
        if (e.type != 1)
            continue;
        const auto& a = mesh.nodes[e.nodes[0]];
        const auto& b = mesh.nodes[e.nodes[1]];
        const auto& c = mesh.nodes[e.nodes[2]];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        const double ab = std::hypot(b.x - a.x, b.y - a.y), bc = std::hypot(c.x - b.x, c.y - b.y),
                     ca = std::hypot(a.x - c.x, a.y - c.y);
        const double angles[] = {std::acos((ab * ab + ca * ca - bc * bc) / (2 * ab * ca)),
                                 std::acos((ab * ab + bc * bc - ca * ca) / (2 * ab * bc))};
        for (double angle : angles)
            worst = std::min(worst, angle * 180 / M_PI);
        worst = std::min(worst, 180 - (angles[0] + angles[1]) * 180 / M_PI);
    }
    EXPECT_NEAR(area, 200.0, 1e-9);
    EXPECT_GT(worst, 30.0);
    const auto* corner = findCondition(mesh, "vertex3", 0);
    ASSERT_EQ(corner->indices.size(), 1u);
    EXPECT_EQ(mesh.nodes[corner->indices[0]].x, 20.0);
    EXPECT_EQ(mesh.nodes[corner->indices[0]].y, 10.0);
    const auto* edge = findCondition(mesh, "edge2", 0); // x = 20
    EXPECT_GT(edge->indices.size(), 0.8 * 10 / h);
    for (int n : edge->indices)
        EXPECT_NEAR(mesh.nodes[n].x, 20.0, 1e-12);
}

TEST(NetGenMesher, NamedInnerPolygonIsItsOnlySubdomain)
{
    NetGenMesher mesher = mesherFor(squareWithInner("metal", {"metal"}));
    double hmin = 0;
    const std::string text = mesher.buildGeometryText(hmin);
    EXPECT_NE(text.find("materials\n       1 none\n       2 metal\n"), std::string::npos);
    // counter-clockwise edges: inside on the left; outer edges between 1 and 0,
    // inner edges between 2 (the metal) and 1
    EXPECT_NE(text.find("       1       0       2       1       2  -bc=1 -bcname=none\n"), std::string::npos) << text;
    EXPECT_NE(text.find("       2       1       2       5       6  -bc=1 -bcname=none\n"), std::string::npos) << text;

    std::string out;
    const Def mesh = mesher.generateMesh(out, 0, 1.0);
    ASSERT_EQ(mesh.subDomains.size(), 1u);
    EXPECT_EQ(mesh.subDomains[0].name, "metal");
    EXPECT_TRUE(mesh.boundaryConditions.empty() ||
                mesh.boundaryConditions[0].name == "metal"); // the subdomain point, if a node sits on it
    const auto tris = triangles(mesh);
    const std::set<int> metal(mesh.subDomains[0].indices.begin(), mesh.subDomains[0].indices.end());
    for (const auto* t : tris) {
        const auto c = centroid(mesh, *t);
        const bool inside = c[0] > 1 && c[0] < 2 && c[1] > 1 && c[1] < 2;
        EXPECT_EQ(metal.count(t->id) == 1, inside);
    }
}

TEST(NetGenMesher, PolygonNameWithoutSubdomainGroupIsUnnamed)
{
    // the inner polygon is named "metal", but the only subdomain group is "other"
    GeometryDefinition g = squareWithInner("metal", {"other"});
    NetGenMesher mesher = mesherFor(g);
    double hmin = 0;
    const std::string text = mesher.buildGeometryText(hmin);
    EXPECT_NE(text.find("       1       1       2       5       6"), std::string::npos) << text;
    std::string out;
    EXPECT_TRUE(mesher.generateMesh(out, 0, 1.0).subDomains.empty());
}

TEST(NetGenMesher, RefinementRefinesWhereAskedOnly)
{
    NetGenMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=2", "x2=1"}));
    std::string text;
    const Def first = mesher.generateMesh(text, 0.0, 0.25);
    ASSERT_FALSE(first.nodes.empty());

    // small sizes near the left end, the old size elsewhere
    MeshRefinementDefinition refinement;
    refinement.refinedStep = true;
    refinement.stepIndex = 1;
    for (const auto& n : first.nodes) {
        refinement.nodeCoordinates.emplace_back(n.x, n.y);
        refinement.targetSizes.push_back(n.x < 0.5 ? 0.05 : 0.25);
    }
    mesher.setRefinementDefinition(refinement);
    double hmin = 0.1;
    const std::string refinedText = mesher.buildGeometryText(hmin);
    EXPECT_EQ(hmin, 0.05);
    // one unreferenced point per target size, after the four corners
    EXPECT_NE(refinedText.find("\n       5 "), std::string::npos);
    std::size_t sizePoints = 0;
    for (std::size_t pos = 0; (pos = refinedText.find(" -maxh=", pos)) != std::string::npos; ++pos) {
        ++sizePoints;
    }
    EXPECT_EQ(sizePoints, first.nodes.size());
    const Def second = mesher.generateMesh(text, 0.1, 0.25);

    const auto meanSize = [](const Def& mesh, bool left) {
        double sum = 0;
        int count = 0;
        for (const auto* t : triangles(mesh)) {
            const auto c = centroid(mesh, *t);
            if (left ? c[0] < 0.3 : c[0] > 1.2) {
                sum += meanEdge(mesh, *t);
                ++count;
            }
        }
        return sum / count;
    };
    EXPECT_LT(meanSize(second, true), 0.5 * meanSize(first, true));
    EXPECT_LT(meanSize(second, true), 0.08);
    EXPECT_NEAR(meanSize(second, false), meanSize(first, false), 0.25 * meanSize(first, false));

    // the local-size points never become nodes: every node carries an element
    std::vector<int> used(second.nodes.size(), 0);
    for (const auto& e : second.elements) {
        for (int n : e.nodes) {
            used.at(n) = 1;
        }
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
    EXPECT_GT(second.nodes.size(), first.nodes.size());
}

TEST(NetGenMesher, RefinementNeedsOneSizePerNode)
{
    NetGenMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({}));
    MeshRefinementDefinition refinement;
    refinement.refinedStep = true;
    refinement.nodeCoordinates = {{0, 0}, {1, 1}};
    refinement.targetSizes = {0.1};
    mesher.setRefinementDefinition(refinement);
    std::string text;
    EXPECT_THROW(mesher.generateMesh(text, 0, 1), std::runtime_error);
}

std::string errorOf(NetGenMesher& mesher, double hmax, int maxNodes)
{
    std::string text;
    try {
        mesher.generateMesh(text, 0.0, hmax, maxNodes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(NetGenMesher, MeshBeyondMaxnodesIsRefusedBeforeMeshing)
{
    // 10 mm x 2 mm at hmax 1e-5 would be some 1e11 nodes
    NetGenMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=10", "x2=2"}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf(mesher, 1e-5, 20000), "Netgen mesher: hmax 1e-05 on an area of 20 gives about 2.3e+11 nodes, "
                                            "more than maxnodes 20000; not meshed: raise hmax or maxnodes");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(errorOf(mesher, 0.0, 20000), "Netgen mesher: hmax must be a positive number (0)");
    // the estimate (575 nodes) is a lower bound: a mesh just within maxnodes is made, and one
    // that the estimate let through but that came out larger is refused with its count
    std::string text;
    const std::size_t nodes = mesher.generateMesh(text, 0.0, 0.2, 700).nodes.size();
    EXPECT_GT(nodes, 575u);
    EXPECT_LT(nodes, 700u);
    EXPECT_EQ(errorOf(mesher, 0.2, static_cast<int>(nodes) - 1),
              "Netgen mesher: the mesh has " + std::to_string(nodes) + " nodes, more than maxnodes " +
                  std::to_string(nodes - 1) + "; not used: raise hmax or maxnodes");
}

// A circle drawn as segments, as CAD writes one.
GeometryDefinition circle(int segments, double radius)
{
    GeometryDefinition g;
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * M_PI * i / segments;
        g.vertices.push_back({i, radius * std::cos(a), radius * std::sin(a), 0.0});
        g.edges.push_back({i, {i, (i + 1) % segments}});
    }
    return g;
}

// Every drawn vertex is a node and the mesh grades from short edges up to hmax: a finely drawn
// outline counts, before meshing, far beyond area / hmax² (about 360 nodes for this disc).
TEST(NetGenMesher, FinelyDrawnOutlineCountsInTheNodeEstimate)
{
    NetGenMesher fine = mesherFor(circle(2000, 5.0));
    const auto start = std::chrono::steady_clock::now();
    const std::string refused = errorOf(fine, 0.5, 2000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(refused.rfind("Netgen mesher: hmax 0.5 on an area of 78.5 gives about 1.2e+04 nodes (1.16e+04 of them "
                            "around the 2000 drawn edges shorter than hmax, the shortest 0.0157), more than maxnodes "
                            "2000; not meshed",
                            0),
              0u)
        << refused;

    // the estimate stays below the mesh it stands for (area / hmax² alone: 360)
    NetGenMesher coarse = mesherFor(circle(100, 5.0));
    const double estimate = estimatedNodeCount(coarse, 0.5, kNetgenNodesPerCell);
    EXPECT_GT(estimate, 550.0);
    std::string text;
    const std::size_t nodes = coarse.generateMesh(text, 0.1, 0.5, 5000).nodes.size();
    EXPECT_LT(estimate, static_cast<double>(nodes));
}

// Netgen holds every domain to a mesh size of 1000 unless told otherwise: a 10 km square at hmax
// 5 km would be some 1e8 nodes. It is given its hmax, and a geometry beyond Netgen's range is
// refused at once.
TEST(NetGenMesher, LargeGeometryMeshesAtItsOwnSizeOrIsRefused)
{
    NetGenMesher large = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=1e7", "x2=1e7"}));
    double hmin = 0.5;
    EXPECT_NE(large.buildGeometryText(hmin, 5e6).find("       1 none -maxh=5000000\n"), std::string::npos);
    // at or below Netgen's own limit the text stays as it was
    EXPECT_NE(large.buildGeometryText(hmin, 1000.0).find("       1 none\n"), std::string::npos);
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    const std::size_t nodes = large.generateMesh(text, 0.5, 5e6, 2000).nodes.size();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_GE(nodes, 4u);
    EXPECT_LT(nodes, 50u);

    NetGenMesher huge = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=1e12", "x2=1e12"}));
    EXPECT_EQ(errorOf(huge, 5e11, 2000),
              "Netgen mesher: the geometry reaches 1e+12 from the origin, more than the 1e+09 that Netgen meshes "
              "reliably; not meshed: give the geometry in a larger meshLengthUnit");
}

// What the helper hands back is checked like a cache row before any of it is used.
TEST(NetgenMesh, DamagedResultsAreRefusedNamingTheHelper)
{
    NetgenMesh square;
    square.points = {0, 0, 1, 0, 1, 1, 0, 1};
    square.segments = {1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 1, 4};
    square.triangles = {1, 2, 3, 1, 1, 3, 4, 1};
    EXPECT_NO_THROW(checkNetgenMesh(square));
    EXPECT_NO_THROW(checkNetgenMesh(decodeNetgenMesh(encodeNetgenMesh(square))));

    const std::string head = "Netgen mesher: the mesher helper vanto-mesher returned a damaged mesh: ";
    struct Case {
        void (*damage)(NetgenMesh&);
        std::string what;
    };
    const std::vector<Case> cases = {
        {[](NetgenMesh& m) { m.points.push_back(2); }, "9 coordinates, not 2 per point"},
        {[](NetgenMesh& m) { m.segments.push_back(1); }, "13 segment numbers, not 3 per segment"},
        {[](NetgenMesh& m) { m.triangles.push_back(1); }, "9 triangle numbers, not 4 per triangle"},
        {[](NetgenMesh& m) { m.points[0] = std::nan(""); }, "point 1 has the coordinate nan"},
        {[](NetgenMesh& m) { m.points[5] = HUGE_VAL; }, "point 3 has the coordinate inf"},
        {[](NetgenMesh& m) { m.triangles[5] = 5; }, "triangle 2 names point 5 of 4"},
        {[](NetgenMesh& m) { m.segments[0] = 0; }, "segment 1 names point 0 of 4"},
        {[](NetgenMesh& m) { m.triangles[7] = -1; }, "triangle 2 lies in domain -1"},
    };
    for (const auto& c : cases) {
        NetgenMesh damaged = square;
        c.damage(damaged);
        std::string message = "no error";
        try {
            checkNetgenMesh(decodeNetgenMesh(encodeNetgenMesh(damaged)));
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, head + c.what);
    }
    std::string truncated = encodeNetgenMesh(square);
    truncated.pop_back();
    EXPECT_THROW(
        {
            try {
                decodeNetgenMesh(truncated);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Netgen mesher: damaged result from the mesher helper vanto-mesher");
                throw;
            }
        },
        std::runtime_error);
}

TEST(NetGenMesher, NodeEstimateOfARefinementStepSumsTheTargetSizes)
{
    NetGenMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=2", "x2=1"}));
    EXPECT_NEAR(estimatedNodeCount(mesher, 0.1, 1.0), 200.0, 1e-9);
    MeshRefinementDefinition refinement;
    refinement.refinedStep = true;
    refinement.nodeCoordinates = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    refinement.targetSizes = {0.1, 0.1, 0.05, 0.0}; // a size of 0 is no size
    mesher.setRefinementDefinition(refinement);
    // each node stands for a quarter of the area
    EXPECT_NEAR(estimatedNodeCount(mesher, 1.0, 1.0), 0.5 / 0.01 * 2 + 0.5 / 0.0025, 1e-9);
    // no size above hmax
    EXPECT_NEAR(estimatedNodeCount(mesher, 0.05, 1.0), 0.5 / 0.0025 * 3, 1e-9);
}

TEST(NetGenMesher, HelperStopsAtItsMemoryAndTimeLimits)
{
    const auto geometry = PredefinedGeometryBasicRect().generateGeometry({"x1=10", "x2=2"});
    const auto limited = [&](std::uint64_t memory, std::chrono::milliseconds time) {
        platform::ProcessLimits limits;
        limits.memoryBytes = memory;
        limits.time = time;
        NetGenMesher mesher(limits);
        mesher.setGeometry(geometry);
        mesher.buildGeometry();
        // some 6e8 nodes: within maxnodes, far beyond either limit
        return errorOf(mesher, 2e-4, 1000000000);
    };
#ifndef VANTO_ADDRESS_SANITIZER
    const std::string memory = limited(150000000, std::chrono::seconds(60));
    EXPECT_NE(memory.find("Netgen mesher failed: it ran out of its memory limit of 150 MB; raise hmax or lower "
                          "maxnodes"),
              std::string::npos)
        << memory;
#endif
    const std::string time = limited(std::uint64_t{2} << 30, std::chrono::milliseconds(300));
    EXPECT_NE(time.find("Netgen mesher failed: it did not finish within 0.3 s and was stopped (the mesher's time "
                        "limit); raise hmax"),
              std::string::npos)
        << time;
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

TEST(NetGenMesher, MeshingManyTimesKeepsMemoryFlat)
{
    NetGenMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({}));
    std::string text;
    mesher.generateMesh(text, 0, 0.2); // warm-up
    const long before = residentKilobytes();
    std::size_t nodes = 0;
    for (int i = 0; i < 100; ++i) {
        nodes = mesher.generateMesh(text, 0, 0.2).nodes.size();
    }
    const long growth = residentKilobytes() - before;
    RecordProperty("rss_growth_kb", static_cast<int>(growth));
    std::printf("100 meshings of %zu nodes: resident memory grew by %ld kB\n", nodes, growth);
    // one mesh of this size is several hundred kB inside Netgen
    EXPECT_LT(growth, 200);
}

} // namespace
} // namespace meshing
