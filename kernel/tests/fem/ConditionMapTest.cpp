/*
 * Checks how a condition map filters, looks up, pairs and reports the conditions held in its
 * lists. The tests build conditions from parameter records and write them straight into the lists,
 * which the map hands out by reference, so the next query works on the changed list. Expected
 * conditions are compared by pointer, so an equal copy would not pass. Material look-ups depend on
 * the elements bound to a condition and on its place in the list; the stack queries also depend on
 * an earlier pairing of two meshes. Mesh ids 1 and 2 are the top and bottom electrode throughout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "../support/TestLog.h"
#include "fem/ConditionMap.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "fem/Vocabulary.h"
#include "fem/physics/CouplingCondition.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/NodeOutputCondition.h"
#include "fem/physics/OutputCondition.h"
#include "fem/physics/RobinCondition.h"

namespace {

using fem::BoundaryGeomType;
using fem::MeshIdentifier;
using fem::PdeType;
using fem::SolutionQuantity;

// The two condition helpers below fix this field, so a query for ThermalTransfer must miss
// everything they make.
constexpr auto elec = PdeType::ElectricTransfer;
constexpr auto pot = SolutionQuantity::Potential;

// The null second argument leaves the condition without a startup curve. No test here reads its
// value; the filter only needs the geometry type, the mesh and the field.
std::shared_ptr<fem::DirichletCondition> dirichlet(const std::string& id, int mesh, BoundaryGeomType type)
{
    input::DirichletConditionParameters p(static_cast<int>(type), id, mesh, elec, pot);
    p.unit = "V";
    return std::make_shared<fem::DirichletCondition>(p, nullptr);
}

// Binds the condition to exactly one element. The element stays the caller's and is passed as a
// bare pointer, so it has to live as long as the condition is queried. Mesh 1 is the default,
// which puts the condition on the top electrode.
std::shared_ptr<fem::MaterialCondition> material(const std::string& id, input::MaterialConditionType type,
                                                 fem::Element* element, int mesh = 1)
{
    auto c = std::make_shared<fem::MaterialCondition>(
        input::MaterialConditionParameters(static_cast<int>(type), id, mesh, elec, pot));
    c->setEntities({element});
    return c;
}

// A condition is returned only if mesh, equation, quantity and geometry type all match; each query
// that changes one of these must lose the hit.
TEST(ConditionMap, DirichletFilterByMeshQuantityAndGeometryType)
{
    fem::ConditionMap map;
    auto a = dirichlet("A", 1, BoundaryGeomType::Surface);
    auto b = dirichlet("B", 1, BoundaryGeomType::Vertex);
    // C shares the Vertex type with B but lies on mesh 2. Asking the top electrode for Vertex must
    // therefore give B alone, and asking the bottom one must give one hit.
    map.getDirichletConditionList() = {a, b, dirichlet("C", 2, BoundaryGeomType::Vertex)};
    EXPECT_EQ(map.getDirichletConditions(MeshIdentifier::TopElectrode, elec, pot, BoundaryGeomType::Surface),
              (std::vector<std::shared_ptr<fem::DirichletCondition>>{a}));
    EXPECT_EQ(map.getDirichletConditions(MeshIdentifier::TopElectrode, elec, pot, BoundaryGeomType::Vertex),
              (std::vector<std::shared_ptr<fem::DirichletCondition>>{b}));
    // No match is an empty list, not an error.
    EXPECT_TRUE(map.getDirichletConditions(MeshIdentifier::TopElectrode, elec, pot, BoundaryGeomType::Line).empty());
    EXPECT_TRUE(map.getDirichletConditions(MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, pot,
                                           BoundaryGeomType::Surface)
                    .empty());
    EXPECT_EQ(map.getDirichletConditions(MeshIdentifier::BottomElectrode, elec, pot, BoundaryGeomType::Vertex).size(),
              1u);
    EXPECT_TRUE(
        map.getDirichletConditions(MeshIdentifier::BottomElectrode, elec, pot, BoundaryGeomType::Surface).empty());
}

// These two filters take no geometry type: mesh, equation and quantity decide alone.
TEST(ConditionMap, NeumannAndRobinFilters)
{
    fem::ConditionMap map;
    auto n1 =
        std::make_shared<fem::NeumannCondition>(input::NeumannConditionParameters(2, "n1", 1, elec, pot), nullptr);
    // Same mesh and geometry type as its neighbours but another field, so it must drop out from
    // between n1 and n3 while those two keep their list order.
    auto n2 = std::make_shared<fem::NeumannCondition>(
        input::NeumannConditionParameters(2, "n2", 1, PdeType::ThermalTransfer, SolutionQuantity::Temperature),
        nullptr);
    auto n3 =
        std::make_shared<fem::NeumannCondition>(input::NeumannConditionParameters(2, "n3", 1, elec, pot), nullptr);
    map.getNeumannConditionList() = {n1, n2, n3};
    EXPECT_EQ(map.getNeumannConditions(MeshIdentifier::TopElectrode, elec, pot),
              (std::vector<std::shared_ptr<fem::NeumannCondition>>{n1, n3}));
    EXPECT_TRUE(map.getNeumannConditions(MeshIdentifier::BottomElectrode, elec, pot).empty());

    input::RobinConditionParameters r(2, "r", 2, PdeType::ThermalTransfer, SolutionQuantity::Temperature);
    auto robin = std::make_shared<fem::RobinCondition>(r);
    map.getRobinConditionList().push_back(robin);
    EXPECT_EQ(map.getRobinConditions(MeshIdentifier::BottomElectrode, PdeType::ThermalTransfer,
                                     SolutionQuantity::Temperature),
              (std::vector<std::shared_ptr<fem::RobinCondition>>{robin}));
    EXPECT_TRUE(
        map.getRobinConditions(MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature)
            .empty());
}

// The look-up has to pass over grid lines, respect the mesh id and, where two surfaces cover one
// element, take the one that stands first in the list.
TEST(ConditionMap, MaterialLookupReturnsTheFirstGridSurface)
{
    // The triangles below keep pointers into this vector, so it must not grow after they are made:
    // a reallocation would leave them pointing at freed nodes.
    std::vector<fem::Node> nodes{{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}};
    // The three triangles share the same nodes on purpose. The look-up must tell them apart as
    // objects; matching by nodes would find a surface for inLine too.
    fem::EleTri3 inLine(2, {&nodes[0], &nodes[1], &nodes[2]});
    fem::EleTri3 inTwo(2, {&nodes[0], &nodes[1], &nodes[2]});
    fem::EleTri3 outside(2, {&nodes[0], &nodes[1], &nodes[2]});
    fem::ConditionMap map;
    auto line = material("line", input::MaterialConditionType::MetalGridLine, &inLine);
    auto first = material("first", input::MaterialConditionType::MetalGridSurface, &inTwo);
    // Covers the same element as the one before it and must never be the answer, since "first"
    // precedes it in the list.
    auto second = material("second", input::MaterialConditionType::MetalGridSurface, &inTwo);
    auto other = material("other", input::MaterialConditionType::MetalGridSurface, &outside, 2);
    map.getMaterialConditionList() = {line, first, second, other};
    // Only a grid line covers this element, and a line is not a surface, so the answer is null.
    EXPECT_EQ(map.findMaterialCondition(&inLine, MeshIdentifier::TopElectrode, elec, pot), nullptr);
    EXPECT_EQ(map.findMaterialCondition(&inTwo, MeshIdentifier::TopElectrode, elec, pot), first.get());
    // The element is bound, but its conditions belong to mesh 1. The query's mesh id counts as
    // well as the element, so the bottom electrode finds nothing.
    EXPECT_EQ(map.findMaterialCondition(&inTwo, MeshIdentifier::BottomElectrode, elec, pot), nullptr);
    EXPECT_EQ(map.findMaterialCondition(&outside, MeshIdentifier::TopElectrode, elec, pot), nullptr);
    EXPECT_EQ(map.findMaterialCondition(&outside, MeshIdentifier::BottomElectrode, elec, pot), other.get());
}

// Any look-up table the map keeps must be renewed when a condition is bound to other elements and
// when the list is assigned anew. Queries therefore come both before and after each change, so a
// stale answer would show.
TEST(ConditionMap, MaterialTableFollowsRebindingAndListChanges)
{
    fem::Mesh mesh("top", MeshIdentifier::TopElectrode);
    for (int k = 0; k < 3; ++k)
        mesh.getNodes().push_back(std::make_unique<fem::Node>(k, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0, 0.0));
    std::vector<fem::Node*> corners{mesh.getNodes()[0].get(), mesh.getNodes()[1].get(), mesh.getNodes()[2].get()};
    for (int e = 0; e < 3; ++e)
        mesh.getElements().push_back(std::make_unique<fem::EleTri3>(2, corners));
    fem::Element* e0 = mesh.getElements()[0].get();
    fem::Element* e2 = mesh.getElements()[2].get();
    const auto surface = input::MaterialConditionType::MetalGridSurface;
    fem::ConditionMap map;
    auto a = material("a", surface, e0);
    auto b = material("b", surface, e2);
    map.getMaterialConditionList() = {a, b};
    // One entry per mesh element, holding the position of its condition in the material list, or
    // -1 for none. Here a is 0 and covers e0, b is 1 and covers e2, and nothing covers the middle
    // element.
    EXPECT_EQ(map.getMaterialIndices(mesh, elec, pot), (std::vector<std::int32_t>{0, -1, 1}));

    // Binding after a look-up is seen by the next one, as is a changed list.
    EXPECT_EQ(map.findMaterialCondition(e2, MeshIdentifier::TopElectrode, elec, pot), b.get());
    // Now a and b both cover e2. As a stands first, it takes the element over and the last index
    // falls from 1 to 0, although the list itself has not changed.
    a->setEntities({e0, e2});
    EXPECT_EQ(map.findMaterialCondition(e2, MeshIdentifier::TopElectrode, elec, pot), a.get());
    EXPECT_EQ(map.getMaterialIndices(mesh, elec, pot), (std::vector<std::int32_t>{0, -1, 0}));
    // Swapping the list changes both the winner and the numbering: b is now 0 and wins e2, while a
    // is 1 and keeps e0, which gives 1, -1, 0.
    map.getMaterialConditionList() = {b, a};
    EXPECT_EQ(map.findMaterialCondition(e2, MeshIdentifier::TopElectrode, elec, pot), b.get());
    EXPECT_EQ(map.getMaterialIndices(mesh, elec, pot), (std::vector<std::int32_t>{1, -1, 0}));
}

// Two sheets of three elements each, element e of one over element e of the other.
struct PairedSheets {
    // Both meshes are built by their member initialisers before this body runs. All triangles of a
    // sheet have the same corners, so pairing can tell the places apart only by an element's
    // position in its mesh, not by its geometry.
    PairedSheets()
    {
        for (fem::Mesh* mesh : {&top, &bottom}) {
            for (int k = 0; k < 3; ++k)
                mesh->getNodes().push_back(std::make_unique<fem::Node>(k, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0, 0.0));
            std::vector<fem::Node*> corners{mesh->getNodes()[0].get(), mesh->getNodes()[1].get(),
                                            mesh->getNodes()[2].get()};
            for (int e = 0; e < 3; ++e)
                mesh->getElements().push_back(std::make_unique<fem::EleTri3>(2, corners));
        }
    }
    // The mesh keeps ownership; the pointer is good while this struct lives. The index must be 0
    // to 2, as it is not checked.
    fem::Element* upper(int e) { return top.getElements()[static_cast<std::size_t>(e)].get(); }
    fem::Element* lower(int e) { return bottom.getElements()[static_cast<std::size_t>(e)].get(); }

    fem::Mesh top{"top", MeshIdentifier::TopElectrode};
    fem::Mesh bottom{"bottom", MeshIdentifier::BottomElectrode};
};

// One stack, one law per place: a condition on one sheet sets the law on both; the sheet
// resistance stays each sheet's own.
TEST(ConditionMap, PairedSheetsShareTheStackLawOfEitherSheet)
{
    PairedSheets s;
    const auto surface = input::MaterialConditionType::MetalGridSurface;
    fem::ConditionMap map;
    auto metal = material("metal", surface, s.upper(0), 1);
    auto finger = material("finger", surface, s.lower(1), 2);
    // Bears the same name as the condition above it on the other sheet. That makes place 0 one law
    // stated twice, which pairing accepts, whereas different names at one place are refused.
    auto same = material("metal", surface, s.lower(0), 2);
    map.getMaterialConditionList() = {metal, finger, same};
    // Before pairing each sheet sees only its own.
    EXPECT_EQ(map.findStackCondition(s.lower(1), MeshIdentifier::BottomElectrode, elec, pot), finger.get());
    EXPECT_EQ(map.findStackCondition(s.upper(1), MeshIdentifier::TopElectrode, elec, pot), nullptr);
    // Pairing comes after the list is filled, because it compares the conditions of both sheets.
    // From here on a stack query may answer with the other sheet's condition.
    map.pairSheets(s.top, s.bottom);
    EXPECT_EQ(map.findStackCondition(s.upper(0), MeshIdentifier::TopElectrode, elec, pot), metal.get());
    // A sheet's own condition goes before its partner's: the lower element gets "same", not
    // "metal", though both bear one name.
    EXPECT_EQ(map.findStackCondition(s.lower(0), MeshIdentifier::BottomElectrode, elec, pot), same.get());
    // Element 1 has nothing on the top sheet, so the law comes from the finger below it. At place
    // 2 neither sheet has one and the answer stays null.
    EXPECT_EQ(map.findStackCondition(s.upper(1), MeshIdentifier::TopElectrode, elec, pot), finger.get());
    EXPECT_EQ(map.findStackCondition(s.lower(1), MeshIdentifier::BottomElectrode, elec, pot), finger.get());
    EXPECT_EQ(map.findStackCondition(s.upper(2), MeshIdentifier::TopElectrode, elec, pot), nullptr);
    EXPECT_EQ(map.findStackCondition(s.lower(2), MeshIdentifier::BottomElectrode, elec, pot), nullptr);
    // The plain material look-up ignores the pairing. If it borrowed the finger as well, the top
    // sheet would take on the bottom sheet's sheet resistance.
    EXPECT_EQ(map.findMaterialCondition(s.upper(1), MeshIdentifier::TopElectrode, elec, pot), nullptr);
    EXPECT_EQ(map.findMaterialCondition(s.lower(1), MeshIdentifier::BottomElectrode, elec, pot), finger.get());
    // Another field keeps its own conditions.
    EXPECT_EQ(map.findStackCondition(s.upper(1), MeshIdentifier::TopElectrode, PdeType::ThermalTransfer,
                                     SolutionQuantity::Temperature),
              nullptr);
}

// The records differ from the accepted pair of the test above in name only, so the name is what
// makes two laws of them.
TEST(ConditionMap, PairedSheetsRefuseTwoLawsAtOnePlace)
{
    PairedSheets s;
    const auto surface = input::MaterialConditionType::MetalGridSurface;
    fem::ConditionMap map;
    map.getMaterialConditionList() = {material("metal", surface, s.upper(2), 1),
                                      material("busbar", surface, s.lower(2), 2)};
    // Caught by hand because the whole message is compared: it must name the top condition first
    // and then the bottom one. Should nothing be thrown, FAIL records it and leaves the test.
    try {
        map.pairSheets(s.top, s.bottom);
        FAIL() << "two conditions at one place were accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the top electrode's material condition 'metal' and the bottom electrode's 'busbar' cover one "
                  "place of the stack, which has one coupling law: give both sheets the same condition there, or "
                  "only one of them");
    }
}

// Gives each kind of condition one entry with its own name, so the tests below can tell from the
// name alone which list an entry came from. No entities are bound, as neither test looks at
// elements.
fem::ConditionMap oneOfEach()
{
    fem::ConditionMap map;
    map.getDirichletConditionList().push_back(dirichlet("d", 1, BoundaryGeomType::Line));
    map.getNeumannConditionList().push_back(
        std::make_shared<fem::NeumannCondition>(input::NeumannConditionParameters(2, "n", 1, elec, pot), nullptr));
    map.getRobinConditionList().push_back(
        std::make_shared<fem::RobinCondition>(input::RobinConditionParameters(2, "robinEdge", 1, elec, pot)));
    map.getMaterialConditionList().push_back(
        std::make_shared<fem::MaterialCondition>(input::MaterialConditionParameters(1, "m", 1, elec, pot)));
    map.getCouplingConditionList().push_back(
        std::make_shared<fem::CouplingCondition>(input::CouplingConditionParameters(1, "c", 1, elec, pot)));
    map.getOutputConditionList().push_back(
        std::make_shared<fem::OutputCondition>(input::OutputConditionParameters(0, "o", 1, elec, pot)));
    map.getNodeOutputConditionList().push_back(
        std::make_shared<fem::NodeOutputCondition>(input::OutputConditionParameters(1, "no", 1, elec, pot)));
    return map;
}

// The order is fixed by kind, not by insertion or name: Dirichlet, Neumann, Robin, material,
// coupling, output, node output.
TEST(ConditionMap, AllConditionsInKindOrder)
{
    const auto all = oneOfEach().getAllConditions();
    std::vector<std::string> ids;
    for (const auto& c : all)
        ids.push_back(c->getIdentifier());
    EXPECT_EQ(ids, (std::vector<std::string>{"d", "n", "robinEdge", "m", "c", "o", "no"}));
}

TEST(ConditionMap, ReportsUnusedRegionNames)
{
    const fem::ConditionMap map = oneOfEach();
    // Region names are matched with their case: "robinEdge" is a known condition, while
    // "Robinedge" counts as unused. The unused ones are listed in the order given.
    const std::string logged = logDuring([&] { map.reportUnusedConditions({"lonely", "robinEdge", "Robinedge"}); });
    EXPECT_NE(logged.find("there are unused conditions:\n - lonely\n - Robinedge\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find(" - robinEdge"), std::string::npos);
    // With nothing to report the log stays empty, without even the heading. The second call takes
    // its names from three different kinds, so the search has to cover more than one list.
    EXPECT_EQ(logDuring([&] { map.reportUnusedConditions({}); }), "");
    EXPECT_EQ(logDuring([&] { map.reportUnusedConditions({"d", "no", "c"}); }), "");
}

} // namespace
