// The geometry-mesher factory with the real meshers: Netgen and ffbamg.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "../../support/TestLog.h"
#include "../TestSupport.h"
#include "FactoryFixtures.h"
#include "core/Config.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/Mesh.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/Vocabulary.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "input/SimulationParameters.h"
#include "meshing/factories/DiscretizationFactory.h"
#include "meshing/factories/GeometryMesherDiscretizationFactory.h"

namespace meshing::test {
namespace {

constexpr auto kPde = fem::PdeType::ElectricTransfer;
constexpr auto kPotential = fem::SolutionQuantity::Potential;

// Runs every test once per mesher; the parameter is the tool name that SetUp writes into both
// electrodes. Tests enable the bottom electrode themselves where they need it.
class RealMesherFactory : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        testLogFile(); // the factory's log lines go to a file, not the console
        // A rectangle 2 mm wide and 1 mm high; the expected lengths and coordinates below follow
        // from it.
        useBasicRect(config, parameters, dir.path(), {"x1=2", "x2=1"});
        for (auto* electrode : {&parameters.topElectrode, &parameters.bottomElectrode}) {
            electrode->mesh.meshTool = GetParam();
            electrode->mesh.hmax = 0.25;
        }
    }

    // One refinement step as the task runs it: a new factory, one discretisation.
    std::unique_ptr<fem::Discretization> run(MeshDefinition* definition = nullptr)
    {
        const auto factory = meshing::createDiscretizationFactory(config);
        auto discretization = factory->createDiscretization(parameters, refinement);
        // The definition has to be copied while the factory is still alive. The cast to a
        // reference throws std::bad_cast if the configuration selected another kind of factory.
        if (definition != nullptr) {
            *definition = dynamic_cast<GeometryMesherDiscretizationFactory&>(*factory).meshDefinition();
        }
        return discretization;
    }

    int cacheRows() const { return meshCacheRows(config); }

    void addDirichlet(input::MeshParameters& mesh, const std::string& name, int meshId)
    {
        // emplace_back returns the new record, so the unit is set in place. The reference must not
        // be kept, as the next insertion may move the records.
        auto& record = mesh.conditionParameters.dirichlet.emplace_back(2, name, meshId, kPde, kPotential);
        record.unit = "V";
    }
    void addNeumann(input::MeshParameters& mesh, const std::string& name, int meshId)
    {
        mesh.conditionParameters.neumann.emplace_back(2, name, meshId, kPde, kPotential).values = {1.0};
    }

    std::filesystem::path dxf() const { return dir.path() / "geometry.dxf"; }

    TempDir dir;
    core::Config config;
    input::SimulationParameters parameters;
    MeshRefinementDefinition refinement;
};

// Mean edge length of the triangles whose centroid lies in [x0, x1) (metres).
double meanEdge(const fem::Mesh& mesh, double x0, double x1)
{
    // Each triangle adds the mean of its own edges, and the result is the mean over triangles:
    // sides 3, 4 and 5 add 4. An edge between two counted triangles therefore enters twice.
    double sum = 0;
    int count = 0;
    for (const auto& element : mesh.getElements()) {
        const auto& nodes = element->getNodes();
        double cx = 0;
        for (const auto* n : nodes) {
            cx += n->getX() / static_cast<double>(nodes.size());
        }
        // The interval is half open, so a centroid on a shared border belongs to one strip only.
        if (cx < x0 || cx >= x1) {
            continue;
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto* a = nodes[i];
            // The modulo closes the outline: with three nodes the pairs are 0-1, 1-2 and 2-0.
            const auto* b = nodes[(i + 1) % nodes.size()];
            sum += std::hypot(a->getX() - b->getX(), a->getY() - b->getY()) / static_cast<double>(nodes.size());
        }
        ++count;
    }
    // A strip without triangles gives 0 instead of a division by zero.
    return count > 0 ? sum / count : 0.0;
}

TEST_P(RealMesherFactory, BasicRectGivesBothElectrodesBound)
{
    auto& top = parameters.topElectrode.mesh;
    auto& bottom = parameters.bottomElectrode.mesh;
    parameters.bottomElectrode.enabled = true;
    bottom.zPosition = 0.5;
    // On this rectangle vertex1 is the origin, edge1 is 2 mm long, edge2 is 1 mm long and edge4
    // lies on x = 0. Top and bottom get different names, so a condition bound to the wrong sheet
    // shows.
    addDirichlet(top, "vertex1", 1);
    addNeumann(top, "edge2", 1);
    addDirichlet(bottom, "edge4", 2);
    addNeumann(bottom, "edge1", 2);

    const auto discretization = run();
    const auto topMesh = discretization->getMesh(fem::TopElectrode);
    const auto bottomMesh = discretization->getMesh(fem::BottomElectrode);
    ASSERT_TRUE(topMesh && bottomMesh);
    EXPECT_EQ(topMesh->getName(), "TopElectrode");
    EXPECT_EQ(bottomMesh->getName(), "BottomElectrode");
    // one mesh for both sheets, coupled node to node
    ASSERT_GT(topMesh->getNodes().size(), 30u);
    EXPECT_EQ(topMesh->getNodes().size(), bottomMesh->getNodes().size());
    EXPECT_EQ(topMesh->getElements().size(), bottomMesh->getElements().size());
    EXPECT_EQ(topMesh->getBoundaryElements().size(), bottomMesh->getBoundaryElements().size());
    double xmax = 0;
    for (std::size_t i = 0; i < topMesh->getNodes().size(); ++i) {
        const auto& t = *topMesh->getNodes()[i];
        const auto& b = *bottomMesh->getNodes()[i];
        // Exact equality is justified because both sheets are built from one definition by the
        // same conversion.
        EXPECT_EQ(t.getX(), b.getX());
        EXPECT_EQ(t.getY(), b.getY());
        EXPECT_EQ(t.getZ(), 0.0);
        EXPECT_EQ(b.getZ(), 0.5);
        xmax = std::max(xmax, t.getX());
    }
    EXPECT_DOUBLE_EQ(xmax, 2e-3);

    auto& map = *discretization->getConditionMap();
    const auto& dirichlet = map.getDirichletConditionList();
    const auto& neumann = map.getNeumannConditionList();
    ASSERT_EQ(dirichlet.size(), 2u);
    ASSERT_EQ(neumann.size(), 2u);
    // The lists keep the order top, then bottom: entry 0 is the single corner node, entry 1 the
    // nodes along edge4.
    ASSERT_EQ(dirichlet[0]->getEntities().size(), 1u);
    EXPECT_EQ(dirichlet[0]->getEntities()[0]->getX(), 0.0);
    EXPECT_EQ(dirichlet[0]->getEntities()[0]->getY(), 0.0);
    EXPECT_EQ(dirichlet[0]->getEntities()[0]->getZ(), 0.0);
    ASSERT_FALSE(dirichlet[1]->getEntities().empty());
    for (const auto* node : dirichlet[1]->getEntities()) {
        EXPECT_EQ(node->getX(), 0.0);
        EXPECT_EQ(node->getZ(), 0.5);
    }
    // The lengths of the bound line elements must add up to the whole edge, so a missing or
    // doubled element shows. The tolerance covers only the rounding of the sum.
    EXPECT_NEAR(fem::totalLineLength(neumann[0]->getEntities()), 1e-3, 1e-12);
    EXPECT_NEAR(fem::totalLineLength(neumann[1]->getEntities()), 2e-3, 1e-12);
    EXPECT_EQ((*neumann[1]->getEntities().begin())->getNodes()[0]->getZ(), 0.5);

    EXPECT_EQ(cacheRows(), 1); // the mesher ran once for both electrodes
    EXPECT_TRUE(std::filesystem::is_regular_file(dxf()));
}

TEST_P(RealMesherFactory, NamedSubdomainBindsItsMaterial)
{
    auto& top = parameters.topElectrode.mesh;
    top.predefinedGeometryName = "metalstripes";
    // A cell 1 mm wide with a stripe of 0.2 mm in its middle: (1 - 0.2) / 2 = 0.4 gives the stripe
    // from 0.4 to 0.6 mm.
    top.predefinedGeometryParameters = {"l=1", "s=0.2"};
    top.hmax = 0.1;
    top.conditionParameters.material.emplace_back(1, "metal", 1, kPde, kPotential);
    // No subdomain has this name; the condition must end up with no elements rather than fail the
    // run.
    top.conditionParameters.material.emplace_back(1, "none", 1, kPde, kPotential);
    MeshDefinition definition;
    const auto discretization = run(&definition);
    ASSERT_EQ(definition.subDomains.size(), 1u);
    EXPECT_EQ(definition.subDomains[0].name, "metal");

    const auto& materials = discretization->getConditionMap()->getMaterialConditionList();
    const auto& metal = materials[0]->getEntities();
    ASSERT_GT(metal.size(), 4u);
    // Fewer than all elements, so the material was not simply bound to the whole sheet.
    EXPECT_LT(metal.size(), discretization->getMesh(fem::TopElectrode)->getElements().size());
    for (const auto* element : metal) {
        for (const auto* node : element->getNodes()) { // the stripe spans x 0.4 .. 0.6 mm
            // The slack of 1e-15 m absorbs the rounding of the conversion from mm to metres.
            EXPECT_GE(node->getX(), 0.4e-3 - 1e-15);
            EXPECT_LE(node->getX(), 0.6e-3 + 1e-15);
        }
    }
    EXPECT_TRUE(materials[1]->getEntities().empty()); // the unnamed domain is no region
}

TEST_P(RealMesherFactory, SecondRunHitsTheCacheWithTheSameMesh)
{
    MeshDefinition first;
    run(&first);
    ASSERT_EQ(cacheRows(), 1);
    const std::string mesherText = refinement.mesherText;
    // Only bamg leaves a text for the next refinement step; with netgen it stays empty.
    EXPECT_EQ(mesherText.empty(), GetParam() == "netgen");

    std::filesystem::remove(dxf());
    refinement = {};
    // A marker: a cache hit runs no mesher and must leave this text alone.
    refinement.mesherText = "untouched";
    MeshDefinition second;
    const auto discretization = run(&second);
    EXPECT_EQ(cacheRows(), 1); // a hit inserts nothing
    // Compares the complete definitions, so nodes, elements, boundaries and subdomains must all
    // survive the way through the cache.
    EXPECT_EQ(second, first);
    EXPECT_EQ(discretization->getMesh(fem::TopElectrode)->getNodes().size(), first.nodes.size());
    EXPECT_EQ(refinement.mesherText, "untouched");
    EXPECT_TRUE(std::filesystem::is_regular_file(dxf()));

    // other mesher settings are another key
    parameters.topElectrode.mesh.hmax = 0.2;
    run();
    EXPECT_EQ(cacheRows(), 2);
}

TEST_P(RealMesherFactory, RefiningRunStoresItsFirstMeshAndRefinesWhereAsked)
{
    // Pending iterations bypass the lookup, yet this first, unrefined mesh is stored for later
    // runs.
    refinement.refinementIterations = 1;
    MeshDefinition first;
    const auto coarse = run(&first);
    EXPECT_EQ(cacheRows(), 1);
    ASSERT_EQ(refinement.nodeCoordinates.size(), first.nodes.size());

    // the next step, with small target sizes on the left fifth only (mesh length unit)
    refinement.refinedStep = true;
    refinement.stepIndex = 1;
    refinement.targetSizes.clear();
    // One target size per node of the previous mesh, in node order. The rectangle is 2 wide, so x
    // < 0.4 is the left fifth; a node at 0.3 gets 0.04, one at 1.0 gets 0.25.
    for (const auto& [x, y] : refinement.nodeCoordinates) {
        refinement.targetSizes.push_back(x < 0.4 ? 0.04 : 0.25);
    }
    std::filesystem::remove(dxf());
    MeshDefinition refinedDefinition;
    const auto fine = run(&refinedDefinition);
    EXPECT_EQ(cacheRows(), 1); // a refined mesh is never stored
    EXPECT_TRUE(std::filesystem::is_regular_file(dxf()));
    // The coarse coordinates have moved to the previous state, and the new ones describe the
    // refined mesh.
    EXPECT_EQ(refinement.previousNodeCoordinates.size(), first.nodes.size());
    EXPECT_EQ(refinement.nodeCoordinates.size(), refinedDefinition.nodes.size());
    EXPECT_GT(refinedDefinition.nodes.size(), first.nodes.size());

    const auto& a = *coarse->getMesh(fem::TopElectrode);
    const auto& b = *fine->getMesh(fem::TopElectrode);
    // The strip ends at 0.25 mm, well inside the refined 0.4 mm. The targets ask for a ratio of
    // 0.04 / 0.25 = 0.16, so half is a lenient limit.
    EXPECT_LT(meanEdge(b, 0, 0.25e-3), 0.5 * meanEdge(a, 0, 0.25e-3));
    // Starts at 1.2 mm to leave room for the transition from small to large triangles; beyond it
    // the mean may differ by 30 percent.
    EXPECT_NEAR(meanEdge(b, 1.2e-3, 2e-3), meanEdge(a, 1.2e-3, 2e-3), 0.3 * meanEdge(a, 1.2e-3, 2e-3));

    // a later plain run finds the first step's mesh
    refinement = {};
    MeshDefinition again;
    run(&again);
    EXPECT_EQ(cacheRows(), 1);
    // This would fail if the refined mesh had replaced the stored one, which the unchanged row
    // count alone could not show.
    EXPECT_EQ(again, first);
}

INSTANTIATE_TEST_SUITE_P(Meshers, RealMesherFactory, ::testing::Values("netgen", "bamg"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace meshing::test
