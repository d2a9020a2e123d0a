/*
 * Runs BAMGMesher with the real ffbamg program and with small shell scripts in its place. The
 * first tests check the geometry text that goes in and the mesh, named conditions and subdomains
 * that come out, then a chain of refinement steps, each fed from the definition the mesher saved
 * before. The next ones cover the node bound, which is derived from an estimate before the program
 * starts. The process tests share a fixture that points TMPDIR at a private directory, so that
 * leftover work files can be seen, and check the error messages of failed runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "../../support/TestLog.h"
#include "MesherFixtures.h"
#include "meshing/layouts/PredefinedGeometryBasicRect.h"
#include "meshing/meshers/BAMGMesher.h"

namespace meshing {
namespace {

using Def = MeshDefinition;

using test::centroid;
using test::findCondition;
using test::squareWithInner;
using test::triangles;

// The inner square named "metal", the subdomain group "metal" at position 4 of the groups.
GeometryDefinition squareWithMetal()
{
    GeometryDefinition g = squareWithInner("metal", {"metal"});
    // The outer edges get boundary groups of their own in front of "metal". The subdomain
    // reference in the geometry text is the group position plus one, so the metal appears there as
    // 5.
    g.groups.insert(g.groups.begin(), {{"edge1", 0, {0}}, {"edge2", 0, {1}}, {"edge3", 0, {2}}, {"edge4", 0, {3}}});
    return g;
}

BAMGMesher mesherFor(const GeometryDefinition& geometry) { return test::mesherFor<BAMGMesher>(geometry); }

// Type 0 elements are the boundary lines and type 1 the triangles.
int countType(const Def& mesh, int type)
{
    return static_cast<int>(
        std::count_if(mesh.elements.begin(), mesh.elements.end(), [&](const auto& e) { return e.type == type; }));
}

TEST(BAMGMesher, GeometryTextOfRectangleAndInnerPolygon)
{
    BAMGMesher rect = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=2", "x2=0.1"}));
    // Vertices and edges count from 1 in this text, while the definition counts from 0.
    // Coordinates carry 17 significant digits, so 0.1 appears as 0.10000000000000001 and reads
    // back as the same double.
    EXPECT_EQ(rect.buildGeometryText(), "MeshVersionFormatted 0\n"
                                        "Dimension 2\n"
                                        "Vertices 4\n"
                                        "                       0                       0       1\n"
                                        "                       2                       0       2\n"
                                        "                       2     0.10000000000000001       3\n"
                                        "                       0     0.10000000000000001       4\n"
                                        "Edges 4\n"
                                        "       1       2       1\n"
                                        "       2       3       2\n"
                                        "       3       4       3\n"
                                        "       4       1       4\n"
                                        "SubDomain 1\n"
                                        "2 4 1 0\n");
    const std::string text = mesherFor(squareWithMetal()).buildGeometryText();
    // The outer region is given by edge 4 and has reference 0, as it belongs to no subdomain
    // group. The inner one is given by edge 8, the last of the inner edges, with reference 4 + 1 =
    // 5.
    EXPECT_NE(text.find("SubDomain 2\n2 4 1 0\n2 8 1 5\n"), std::string::npos) << text;
}

TEST(BAMGMesher, BasicRectGivesNamedVerticesAndEdges)
{
    BAMGMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=2", "x2=1"}));
    std::string text;
    const Def mesh = mesher.generateMesh(text, 0.0, 0.25, 50000);
    EXPECT_EQ(text.rfind("MeshVersionFormatted 0\n", 0), 0u);
    ASSERT_GT(countType(mesh, 1), 20);
    EXPECT_EQ(mesh.elements.front().type, 0);
    EXPECT_TRUE(mesh.subDomains.empty());

    const auto kinds = test::conditionKinds(mesh);
    const auto& expected = test::basicRectConditionKinds;
    EXPECT_EQ(kinds, expected);

    // edge1 (y = 0): every vertex on it, its named corners too
    const auto* edge1 = findCondition(mesh, "edge1", 0);
    std::set<double> xs;
    for (int n : edge1->indices) {
        EXPECT_EQ(mesh.nodes[n].y, 0.0);
        xs.insert(mesh.nodes[n].x);
    }
    // The nodes of edge1 differ in x, so a smaller set would mean that a node is listed twice.
    EXPECT_EQ(xs.size(), edge1->indices.size());
    ASSERT_GE(xs.size(), 9u); // length 2 at h 0.25
    EXPECT_EQ(*xs.begin(), 0.0);
    EXPECT_EQ(*xs.rbegin(), 2.0);
    const auto* vertex2 = findCondition(mesh, "vertex2", 0);
    ASSERT_EQ(vertex2->indices.size(), 1u);
    // the corner (2, 0) ends edge1 and starts edge2
    for (const char* edge : {"edge1", "edge2"}) {
        const auto& ids = findCondition(mesh, edge, 0)->indices;
        EXPECT_NE(std::find(ids.begin(), ids.end(), vertex2->indices[0]), ids.end()) << edge;
    }
    int lines = 0;
    for (int k = 1; k <= 4; ++k) {
        lines += static_cast<int>(findCondition(mesh, "edge" + std::to_string(k), 1)->indices.size());
    }
    // The four edge groups have to account for the line elements exactly; a line in no group or in
    // two of them would upset the sum.
    EXPECT_EQ(lines, countType(mesh, 0));
    EXPECT_GE(lines, 24); // perimeter 6 at h 0.25

    // the saved mesh carries its geometry
    const std::string& saved = mesher.refinementDefinition().mesherText;
    EXPECT_EQ(saved.rfind("MeshVersionFormatted", 0), 0u);
    EXPECT_NE(saved.find("Geometry\n\"\"\n"), std::string::npos);
    // The work directory is gone after the run, so the saved text must not refer to a geometry
    // file in it: a later refinement step reads this text back.
    EXPECT_EQ(saved.find("Geometry\n\"geometry.mesh\""), std::string::npos);
}

TEST(BAMGMesher, InnerPolygonIsItsOwnSubdomain)
{
    BAMGMesher mesher = mesherFor(squareWithMetal());
    std::string text;
    const Def mesh = mesher.generateMesh(text, 0.0, 0.5, 50000);
    ASSERT_EQ(mesh.subDomains.size(), 1u);
    EXPECT_EQ(mesh.subDomains[0].name, "metal");
    const std::set<int> metal(mesh.subDomains[0].indices.begin(), mesh.subDomains[0].indices.end());
    int inside = 0;
    int outside = 0;
    for (const auto* t : triangles(mesh)) {
        const auto c = centroid(mesh, *t);
        const bool inMetal = c[0] > 1 && c[0] < 2 && c[1] > 1 && c[1] < 2;
        // The mesh follows the inner outline, so a centroid lies clearly on one side of it.
        // Comparing both ways catches triangles missing from the subdomain as well as surplus
        // ones.
        EXPECT_EQ(metal.count(t->id) == 1, inMetal);
        (inMetal ? inside : outside) += 1;
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, inside);
    // the inner edges are in no boundary group and give no names
    for (const auto& bc : mesh.boundaryConditions) {
        EXPECT_NE(bc.name, "metal");
    }
}

TEST(BAMGMesher, RefinementAdaptsThePreviousMesh)
{
    BAMGMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=2", "x2=1"}));
    std::string text;
    const Def first = mesher.generateMesh(text, 0.0, 0.25, 50000);

    // Starts from what the mesher saved, because this holds the text of the first mesh, which the
    // refined run adapts.
    MeshRefinementDefinition refinement = mesher.refinementDefinition();
    refinement.refinedStep = true;
    refinement.stepIndex = 1;
    refinement.targetSizes.clear();
    // One target size per node in node order, since sizes and nodes of the saved mesh are matched
    // by position.
    for (const auto& n : first.nodes) {
        refinement.targetSizes.push_back(n.x < 0.5 ? 0.05 : 0.25);
    }
    mesher.setRefinementDefinition(refinement);
    const Def second = mesher.generateMesh(text, 0.0, 0.25, 50000);

    const auto meanArea = [](const Def& mesh, bool left) {
        double sum = 0;
        int count = 0;
        for (const auto* t : triangles(mesh)) {
            const auto c = centroid(mesh, *t);
            // The two zones leave out the strip around x = 0.5, where the triangles grow from the
            // fine size to the coarse one.
            if (left ? c[0] < 0.3 : c[0] > 1.2) {
                const auto& a = mesh.nodes[t->nodes[0]];
                const auto& b = mesh.nodes[t->nodes[1]];
                const auto& d = mesh.nodes[t->nodes[2]];
                sum += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
                ++count;
            }
        }
        // With no triangle in the zone this is 0.0 / 0, which is not a number, so the comparisons
        // below fail instead of passing by accident.
        return sum / count;
    };
    // Area goes with the square of the size: (0.05 / 0.25)^2 = 0.04, so the factor 0.25 leaves
    // ample room for the transition.
    EXPECT_LT(meanArea(second, true), 0.25 * meanArea(first, true));
    EXPECT_GT(meanArea(second, false), 0.5 * meanArea(first, false));
    EXPECT_NE(findCondition(second, "edge1", 1), nullptr);

    // a third step reads the second step's mesh back
    refinement = mesher.refinementDefinition();
    // The saved text is the second mesh by now, so the sizes follow its node count and not that of
    // the first.
    refinement.targetSizes.assign(second.nodes.size(), 0.25);
    mesher.setRefinementDefinition(refinement);
    EXPECT_FALSE(mesher.generateMesh(text, 0.0, 0.25, 50000).nodes.empty());

    // one size too many
    refinement = mesher.refinementDefinition();
    refinement.targetSizes.assign(refinement.targetSizes.size() + 1, 0.25);
    mesher.setRefinementDefinition(refinement);
    // EXPECT_THROW looks at the type alone, so the inner handler compares the message and then
    // passes the exception on.
    EXPECT_THROW(
        {
            try {
                mesher.generateMesh(text, 0.0, 0.25, 50000);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(),
                             "Internal error: Number of nodes in mesh is different from number of refinement factors");
                throw;
            }
        },
        std::runtime_error);
}

TEST(BAMGMesher, RefinementWithoutSavedMeshIsTheInternalError)
{
    BAMGMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({}));
    // Asks for a refined step without taking over a saved mesh text, so there is no mesh that the
    // sizes could belong to.
    MeshRefinementDefinition refinement;
    refinement.refinedStep = true;
    refinement.targetSizes = {0.1, 0.1, 0.1, 0.1};
    mesher.setRefinementDefinition(refinement);
    std::string text;
    EXPECT_THROW(mesher.generateMesh(text, 0, 1, 1000), std::runtime_error);
}

std::string errorOf(BAMGMesher& mesher, double hmax, int maxNodes)
{
    std::string text;
    try {
        mesher.generateMesh(text, 0.0, hmax, maxNodes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

platform::ProcessLimits memoryLimit(std::uint64_t bytes)
{
    platform::ProcessLimits limits;
    limits.memoryBytes = bytes;
    limits.time = std::chrono::seconds(60);
    return limits;
}

// ffbamg reserves ~84 bytes per allowed node up front: a huge maxnodes on a
// small mesh must not reach it, and what cannot be reserved names maxnodes.
TEST(BAMGMesher, NodeBoundFollowsTheEstimateNotMaxnodes)
{
    BAMGMesher mesher("ffbamg", memoryLimit(300000000));
    // The bound is four times the estimate plus 10000, here 4 * 100 + 10000 = 10400, unless
    // maxnodes is smaller, as with 5000 on the next line.
    EXPECT_EQ(mesher.nodeBound(100, 2000000000), 10400);
    EXPECT_EQ(mesher.nodeBound(100, 5000), 5000);
    EXPECT_EQ(mesher.nodeBound(5e5, 2000000000), 2010000);
    try {
        // 4 * 1e6 + 10000 = 4010000 nodes at 84 bytes each come to 337 MB, over the limit of 300.
        // The 2010000 nodes of the case before need about 169 MB and pass.
        mesher.nodeBound(1e6, 2000000000);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "BAMG mesher: ffbamg would reserve 337 MB up front for 4010000 nodes (maxnodes "
                               "2000000000, about 1000000 expected), more than the mesher's memory limit of 300 MB; "
                               "not meshed: lower maxnodes or raise hmax");
    }

    // a real run: ~100 nodes with maxnodes 2e9 inside 300 MB
    mesher.setGeometry(PredefinedGeometryBasicRect().generateGeometry({"x1=10", "x2=2"}));
    mesher.buildGeometry();
    std::string text;
    EXPECT_EQ(mesher.generateMesh(text, 0.0, 0.5, 2000000000).nodes.size(), 110u);
}

TEST(BAMGMesher, MeshBeyondMaxnodesIsRefusedOrLogged)
{
    BAMGMesher mesher = mesherFor(PredefinedGeometryBasicRect().generateGeometry({"x1=10", "x2=2"}));
    // refused by the estimate before ffbamg runs
    EXPECT_EQ(errorOf(mesher, 1e-5, 20000), "BAMG mesher: hmax 1e-05 on an area of 20 gives about 2.14e+11 nodes, "
                                            "more than maxnodes 20000; not meshed: raise hmax or maxnodes");
    // within the estimate, but the mesh needs more (2240 nodes): ffbamg stops
    // quietly near its bound, which the log says
    std::string text;
    const std::string log = logDuring([&] { mesher.generateMesh(text, 0.0, 0.1, 2200); });
    EXPECT_NE(log.find("nodes, at the bound of 2200 (maxnodes 2200): it may be coarser than hmax "
                       "0.10000000000000001 asks; raise maxnodes"),
              std::string::npos)
        << log;
    // With room to spare, the same geometry and hmax must bring no such note.
    EXPECT_EQ(logDuring([&] { mesher.generateMesh(text, 0.0, 0.1, 50000); }).find("at the bound"), std::string::npos);
}

// Gives a test its own directory for scripts and work files, named by process id and test name so
// that test processes running side by side do not meet. TMPDIR applies to the whole process, so
// TearDown has to put it back for the tests that follow.
class BAMGProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This has to come before TMPDIR is changed, because temp_directory_path reads that
        // variable.
        dir_ =
            std::filesystem::temp_directory_path() / ("vanto-bamg-test-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "tmp");
        const char* old = std::getenv("TMPDIR");
        // A copy is kept because setenv may invalidate the pointer from getenv. The flag beside it
        // tells an unset variable from an empty one, so that TearDown restores the right state.
        oldTmp_ = old != nullptr ? old : "";
        hadTmp_ = old != nullptr;
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp_) {
            ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        std::filesystem::remove_all(dir_);
    }
    std::string script(const std::string& body)
    {
        const auto path = dir_ / "fake-bamg";
        // The unnamed stream closes at the end of this statement, so the script is completely
        // written before anything runs it. The path is fixed, so a second script in the same test
        // would replace the first.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path.string();
    }
    // Meshes the default rectangle and gives the message of the failure. An exception of a type
    // other than runtime_error is not caught here and fails the test.
    std::string runError(BAMGMesher& mesher)
    {
        mesher.setGeometry(PredefinedGeometryBasicRect().generateGeometry({}));
        std::string text;
        try {
            mesher.generateMesh(text, 0, 0.5, 1000);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    }
    bool tmpEmpty() const { return std::filesystem::is_empty(dir_ / "tmp"); }

    std::filesystem::path dir_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(BAMGProcessTest, WorkFilesStayInTheirDirectoryAndGo)
{
    const auto cwd = std::filesystem::current_path();
    // Comparing the working directory before and after the run catches files written there instead
    // of in the work directory.
    std::set<std::filesystem::path> before(std::filesystem::directory_iterator(cwd), {});
    BAMGMesher mesher = mesherFor(squareWithMetal());
    std::string text;
    EXPECT_FALSE(mesher.generateMesh(text, 0, 0.5, 1000).nodes.empty());
    EXPECT_TRUE(tmpEmpty());
    std::set<std::filesystem::path> after(std::filesystem::directory_iterator(cwd), {});
    EXPECT_EQ(before, after);
}

TEST_F(BAMGProcessTest, MissingProgramNamesItsPackage)
{
    BAMGMesher mesher("vanto-no-such-ffbamg", std::chrono::seconds(10));
    const std::string message = runError(mesher);
    EXPECT_NE(message.find("\"vanto-no-such-ffbamg\""), std::string::npos) << message;
    // ffbamg comes with the freefem++ package, so the message tells the user what to install.
    EXPECT_NE(message.find("\"freefem++\""), std::string::npos) << message;
}

TEST_F(BAMGProcessTest, RunPastTheTimeLimitIsStopped)
{
    // exec replaces the shell with sleep, so the process that gets stopped is the sleeping one and
    // no child of a shell is left running.
    BAMGMesher mesher(script("exec sleep 30"), std::chrono::milliseconds(100));
    const std::string message = runError(mesher);
    EXPECT_NE(message.find("did not finish within 100 ms and was stopped"), std::string::npos) << message;
    EXPECT_TRUE(tmpEmpty());
}

TEST_F(BAMGProcessTest, RefinementStepGetsHminAndHmax)
{
    BAMGMesher first = mesherFor(PredefinedGeometryBasicRect().generateGeometry({}));
    std::string text;
    const Def mesh = first.generateMesh(text, 0.0, 0.5, 1000);
    MeshRefinementDefinition refinement = first.refinementDefinition();
    refinement.refinedStep = true;
    refinement.targetSizes.assign(mesh.nodes.size(), 0.2);

    // The script prints its arguments and fails on purpose: the message of a failed run carries
    // the program output, which brings the command line back to the test.
    BAMGMesher mesher(script("echo \"$@\"; exit 3"), std::chrono::seconds(10));
    mesher.setGeometry(PredefinedGeometryBasicRect().generateGeometry({}));
    mesher.setRefinementDefinition(refinement);
    std::string message;
    try {
        mesher.generateMesh(text, 0.05, 0.5, 1000);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("-b background.mesh -M metric.sol"), std::string::npos) << message;
    // The sizes are written with 17 significant digits, as in the geometry text. The node bound is
    // 1000 because maxnodes lies below the 10000 that the bound adds to its estimate.
    EXPECT_NE(message.find("-hmin 0.050000000000000003 -hmax 0.5 -nbv 1000"), std::string::npos) << message;
}

TEST_F(BAMGProcessTest, OutOfMemoryNamesMaxnodes)
{
    BAMGMesher mesher(script("echo ' Not enough memory'; exit 1"), std::chrono::seconds(10));
    const std::string message = runError(mesher);
    // The amount of the memory limit stands between the two pieces checked here and is left open.
    EXPECT_EQ(message.rfind("BAMG mesher: ffbamg ran out of memory for 1000 nodes (maxnodes 1000), the mesher's "
                            "memory limit being ",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find(": lower maxnodes or raise hmax\n"), std::string::npos) << message;
}

TEST_F(BAMGProcessTest, FailureCarriesTheProgramOutput)
{
    BAMGMesher mesher(script("echo Fatal error in the mesh generator; exit 3"), std::chrono::seconds(10));
    const std::string message = runError(mesher);
    EXPECT_NE(message.find("failed with exit code 3"), std::string::npos) << message;
    EXPECT_NE(message.find("Fatal error in the mesh generator"), std::string::npos) << message;
    // The work directory has to go after a failed run as well, not just after a good one.
    EXPECT_TRUE(tmpEmpty());
}

} // namespace
} // namespace meshing
