/*
 * Tests how a parsed .unv file becomes a mesh and how its named groups are bound to conditions.
 * The fixture writes a small square mesh to a temporary directory, loads it and collects
 * conditions in a shared map; the binder then gets both. createMesh builds nodes and elements and
 * fills the conditions with the entities of their groups, which the tests read back through the
 * same map. Much of this turns on the step from labels, which start at 1, to list positions, which
 * start at 0.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "../support/MessageOf.h"
#include "../support/TestLog.h"
#include "UnvText.h"
#include "fem/ConditionMap.h"
#include "fem/Mesh.h"
#include "fem/Vocabulary.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "input/ConditionParameters.h"
#include "input/MeshParameters.h"
#include "input/TimeIntegrationParameters.h"
#include "meshing/factories/DiscretizationFactory.h"
#include "salome/SalomeMeshBinder.h"

namespace salome::test {
namespace {

using Pair = std::pair<unsigned, unsigned>;

// Adds 1 to the node's index, so that results can be compared with the labels given to
// createElement.
std::vector<unsigned> nodeLabels(const fem::Element& element)
{
    std::vector<unsigned> labels;
    for (const fem::Node* node : element.getNodes()) {
        labels.push_back(static_cast<unsigned>(node->getIndex() + 1));
    }
    return labels;
}

// With nodes 1 (0,0), 2 (1,0), 3 (0,1) and 4 (1,1), the triangle 1, 2, 3 turns counter-clockwise
// and stays as it is. 1, 3, 2 turns clockwise and comes back reversed as 2, 3, 1, and the quad 1,
// 3, 4, 2 likewise as 2, 4, 3, 1. A line has no turning sense and keeps its order.
TEST(SalomeElementCreation, OrdersNodesCounterClockwise)
{
    fem::Mesh::NodeList nodes;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        nodes.push_back(std::make_unique<fem::Node>(static_cast<int>(nodes.size()), x, y, 0.0));
    }
    // `id` is the type code: 11 makes a line, 41 a triangle and 44 a quadrilateral.
    auto make = [&](unsigned id, std::vector<unsigned> labels) {
        return SalomeMeshBinder::createElement({1, id, std::move(labels), 0}, nodes);
    };
    EXPECT_EQ(nodeLabels(*make(41, {1, 2, 3})), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(nodeLabels(*make(41, {1, 3, 2})), (std::vector<unsigned>{2, 3, 1}));
    EXPECT_EQ(nodeLabels(*make(44, {1, 2, 4, 3})), (std::vector<unsigned>{1, 2, 4, 3}));
    EXPECT_EQ(nodeLabels(*make(44, {1, 3, 4, 2})), (std::vector<unsigned>{2, 4, 3, 1}));
    EXPECT_EQ(nodeLabels(*make(11, {2, 1})), (std::vector<unsigned>{2, 1}));
    EXPECT_EQ(make(11, {1, 2})->getType(), fem::EleType::LINE2);
    EXPECT_EQ(make(41, {1, 2, 3})->getType(), fem::EleType::TRI3);
    EXPECT_EQ(make(44, {1, 2, 4, 3})->getType(), fem::EleType::QUAD4);

    for (const unsigned id : {42u, 45u}) {
        EXPECT_EQ(messageOf<std::logic_error>([&] {
                      make(id, {1, 2, 3});
                  }),
                  "unsupported salome element type (" + std::to_string(id) + ")");
    }
    // never built with another node count or a node outside the list
    EXPECT_NE(messageOf<std::logic_error>([&] { make(41, {}); }), "<no exception of the expected kind>");
    // Label 5 is one past the four nodes. Only the kind of exception matters here, not its
    // wording: the compared text is what messageOf gives when no logic_error came.
    EXPECT_NE(messageOf<std::logic_error>([&] { make(41, {1, 2, 5}); }), "<no exception of the expected kind>");
}

// The square of UnvText with one more line group "edges" (lines 1 and 2).
class SalomeMeshBinderTest : public ::testing::Test {
protected:
    // Takes the text by value, so the caller's copy stays as it was. The last line closes the
    // group list; it is dropped so that "edges" joins the same list, and end() closes it again.
    std::shared_ptr<SalomeMeshData> load(UnvText text)
    {
        text.erase(text.size(), text.size());
        text.group(4, "edges", {Pair{8, 1}, Pair{8, 2}}).end();
        return std::make_shared<SalomeMeshData>(dir.write("mesh.unv", text.str()));
    }
    // Adds to the shared map without clearing it, so several calls add up. The new conditions have
    // no entities until createMesh binds them, hence this must come first.
    void addConditions(const input::ConditionParameters& records)
    {
        meshing::DiscretizationFactory::createConditions(records, input::TimeIntegrationParameters(), *conditions);
    }
    static constexpr auto electric = fem::PdeType::ElectricTransfer;
    static constexpr auto potential = fem::SolutionQuantity::Potential;

    TempDir dir;
    std::shared_ptr<fem::ConditionMap> conditions = std::make_shared<fem::ConditionMap>();
    input::MeshParameters parameters;
};

TEST_F(SalomeMeshBinderTest, ConvertsXAndYAndTakesTheElectrodesZ)
{
    UnvText text = UnvText::square();
    text.line(21) = "  1000  2000  5";
    parameters.meshLengthUnit = "mm";
    parameters.zPosition = 0.001;
    SalomeMeshBinder binder(load(text), conditions);
    const auto mesh = binder.createMesh("TopElectrode", fem::TopElectrode, parameters);
    EXPECT_EQ(mesh->getName(), "TopElectrode");
    ASSERT_EQ(mesh->getNodes().size(), 4u);
    const fem::Node& node = *mesh->getNodes()[0];
    EXPECT_EQ(node.getIndex(), 0);
    EXPECT_DOUBLE_EQ(node.getX(), 1.0);
    EXPECT_DOUBLE_EQ(node.getY(), 2.0);
    EXPECT_DOUBLE_EQ(node.getZ(), 0.001);

    // The unit is looked at by createMesh, so a binder that has already built a mesh still refuses
    // a bad one.
    parameters.meshLengthUnit = "furlong";
    EXPECT_THROW(binder.createMesh("TopElectrode", fem::TopElectrode, parameters), std::invalid_argument);
}

TEST_F(SalomeMeshBinderTest, MapsGroupLabelsToListPositions)
{
    input::ConditionParameters top;
    top.dirichlet.emplace_back(2, "left", 1, electric, potential);
    top.neumann.emplace_back(2, "edges", 1, electric, potential);
    top.material.emplace_back(1, "area", 1, electric, potential);
    addConditions(top);
    SalomeMeshBinder binder(load(UnvText::square()), conditions);
    const auto mesh = binder.createMesh("TopElectrode", fem::TopElectrode, parameters);
    ASSERT_EQ(mesh->getBoundaryElements().size(), 4u);
    ASSERT_EQ(mesh->getElements().size(), 2u);

    EXPECT_EQ(binder.getElementIndices("area", false), (std::vector<int>{4, 5}));
    EXPECT_EQ(binder.getElementIndices("edges", true), (std::vector<int>{0, 1}));
    EXPECT_EQ(binder.getNodeIndices("left"), (std::vector<int>{0, 3}));
    EXPECT_EQ(binder.getConditionIndices("left"), (std::vector<int>{0, 3}));
    auto& elements = mesh->getElements();
    auto& boundary = mesh->getBoundaryElements();
    // The mesh keeps surface elements in a list of their own, so the four lines are taken off:
    // position 4 becomes elements[0].
    EXPECT_EQ(binder.getElementSet(*mesh, "area"), (std::vector<fem::Element*>{elements[0].get(), elements[1].get()}));
    EXPECT_EQ(binder.getBoundaryElementSet(*mesh, "edges"),
              (std::vector<fem::Element*>{boundary[0].get(), boundary[1].get()}));
    EXPECT_EQ(binder.getNodeSet(*mesh, "left"),
              (std::vector<fem::Node*>{mesh->getNodes()[0].get(), mesh->getNodes()[3].get()}));

    EXPECT_EQ(conditions->getDirichletConditionList()[0]->getEntities().size(), 2u);
    EXPECT_EQ(conditions->getNeumannConditionList()[0]->getEntities().size(), 2u);
    EXPECT_EQ(conditions->getMaterialConditionList()[0]->getEntities().size(), 2u);
}

// A missing group, or one of the wrong kind, stops the import before anything is bound.
TEST_F(SalomeMeshBinderTest, RefusesMissingGroupsBeforeBinding)
{
    struct Case {
        const char* what;
        std::function<void(input::ConditionParameters&)> add;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"no such group", [](auto& c) { c.material.emplace_back(1, "x", 1, electric, potential); }, "x"},
        {"a node group as subdomain", [](auto& c) { c.material.emplace_back(1, "left", 1, electric, potential); },
         "left"},
        {"a subdomain as boundary", [](auto& c) { c.neumann.emplace_back(2, "area", 1, electric, potential); }, "area"},
        {"a line group as nodes", [](auto& c) { c.dirichlet.emplace_back(2, "edges", 1, electric, potential); },
         "edges"},
    };
    for (const auto& c : cases) {
        // A new map per case, because in a shared one entry 0 would belong to the first case.
        conditions = std::make_shared<fem::ConditionMap>();
        input::ConditionParameters top;
        // This condition is valid, so its empty entity list at the end shows that the names are
        // checked before any binding starts.
        top.dirichlet.emplace_back(2, "left", 1, electric, potential);
        c.add(top);
        addConditions(top);
        SalomeMeshBinder binder(load(UnvText::square()), conditions);
        EXPECT_EQ(
            messageOf<std::invalid_argument>([&] { binder.createMesh("TopElectrode", fem::TopElectrode, parameters); }),
            "mesh has no condition with name '" + c.name + "'")
            << c.what;
        EXPECT_TRUE(conditions->getDirichletConditionList()[0]->getEntities().empty()) << c.what;
    }
}

TEST_F(SalomeMeshBinderTest, LogsTheGroupsNoConditionUses)
{
    input::ConditionParameters top;
    top.dirichlet.emplace_back(2, "left", 1, electric, potential);
    top.material.emplace_back(1, "area", 1, electric, potential);
    input::ConditionParameters bottom;
    // a condition of the other electrode counts as a use, and is not bound here
    bottom.neumann.emplace_back(2, "edges", 2, electric, potential);
    addConditions(top);
    addConditions(bottom);
    SalomeMeshBinder binder(load(UnvText::square()), conditions);
    const std::string log = logDuring([&] { binder.createMesh("TopElectrode", fem::TopElectrode, parameters); });
    // The square's groups are "left", "bottom" and "area", with "edges" added by load(); "bottom"
    // is the only one without a condition.
    EXPECT_NE(log.find("there are unused conditions:\n - bottom\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" - edges"), std::string::npos) << log;
    EXPECT_TRUE(conditions->getNeumannConditionList()[0]->getEntities().empty());
}

} // namespace
} // namespace salome::test
