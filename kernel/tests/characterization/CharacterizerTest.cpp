/*
 * Checks the numbers, units, mesh ids and failure messages that the characterisation code yields
 * for small rectangular sheets. The potential is set by formula, so the expected integrals can be
 * worked out by hand. A typical test builds a SolvedSheets, adds the requested quantities, calls
 * setUp, sets the potential and builds a CharacterizationManager on the result. Its characterize
 * call writes containers into a memory storage, which byQuantity reads back as a map. The last
 * test uses a PostProcessingManager to check which time goes into which container.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>

#include <boost/filesystem.hpp>

#include "../support/MessageOf.h"
#include "../support/TestLog.h"
#include "CharacterizationFixture.h"
#include "characterization/CharacterizationManager.h"
#include "characterization/CharacterizationMap.h"
#include "characterization/ElCharacterizer.h"
#include "characterization/PostProcessingManager.h"
#include "fem/ConditionMap.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/Vocabulary.h"
#include "fem/physics/DirichletCondition.h"
#include "input/KeywordTables.h"
#include "storage/StorageManager.h"

namespace {

using namespace chartest;
using Q = fem::CharacterizationQuantity;

constexpr double a = 3.0;

// The static path is drawn once per process, so later calls reuse it, but each call returns a new
// StorageManager; the tests that expect empty results depend on that.
std::shared_ptr<StorageManager> memoryStorage()
{
    static const auto dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("char-%%%%%%%%");
    return std::make_shared<StorageManager>(core::StorageType::memory, dir);
}

void request(SolvedSheets& s, std::initializer_list<int> quantities)
{
    for (int q : quantities)
        s.parameters.characterizations.characterizations.insert({q, true, true});
}

// Indexes the stored containers by quantity number. A second container for the same quantity would
// replace the first, so the result's size counts distinct quantities.
std::map<int, std::shared_ptr<storage::Container>> byQuantity(StorageManager& storage)
{
    std::map<int, std::shared_ptr<storage::Container>> result;
    for (const auto& c : storage.queryCharacterizations().results)
        result[c->quantityIdentifier.characterizationQuantity] = c;
    return result;
}

TEST(CharacterizationMap, SizesEachResultByItsOwnMesh)
{
    // A grid cell is split into two triangles, so the top sheet has 5 * 10 * 2 = 100 elements and
    // the bottom one 6 * 10 * 2 = 120.
    SolvedSheets s(2, rectangle(MeshIdentifier::TopElectrode, 5, 10, 1.0, 1.0),
                   rectangle(MeshIdentifier::BottomElectrode, 6, 10, 1.0, 1.0));
    s.setUp();
    characterization::CharacterizationMap map(s.discretization.getLayout(),
                                              {{1, true, true}, {6, true, true}, {7, true, true}, {12, true, false}});
    EXPECT_TRUE(map.getResults()->empty());
    map.init();
    const auto held = map.getResults();
    ASSERT_EQ(held->size(), 4u);
    // The flux has two components per element, 100 * 2 = 200, while the bottom dissipation has one
    // value for each of its 120 elements.
    EXPECT_EQ(held->at(Q::FluxCurrentTopElectrode)->localValues->size(), 200);
    EXPECT_EQ(held->at(Q::DissipationBottomElectrode)->localValues->size(), 120);
    EXPECT_TRUE(held->at(Q::DissipationSemiconductor)->localValues->isZero());
    EXPECT_EQ(held->at(Q::BcElectricCurrentTopElectrode)->localValues->size(), 0);
    map.clearResults();
    EXPECT_TRUE(map.getResults()->empty());
    EXPECT_EQ(held->size(), 4u); // a holder of the old map keeps its results
    for (Q q : {Q::None, Q::PowerPerArea})
        EXPECT_EQ(messageOf<std::logic_error>([&] { map.getMeshDataType(q); }),
                  "there is no entry for the provided key");
    EXPECT_EQ(map.getMeshDataType(Q::Luminance), ELEMENT_SET);
}

// Every quantity of a one-sheet run: u = a x on 2 x 1, R = 2, Ohm stack J = 0.5 u.
TEST(ElCharacterizer, ContainersPerQuantity)
{
    // 4 x 2 cells make 16 triangles on a sheet of area 2. The null pointer leaves out the bottom
    // sheet; 0.1 is the factor between current and quantity 16.
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 4, 2, 2.0, 1.0), nullptr,
                   {ohmSubdomain("electrode", 0.5, 0.1)});
    const fem::Mesh& mesh = *s.discretization.getMesh(MeshIdentifier::TopElectrode);
    input::DirichletConditionParameters p(static_cast<int>(fem::BoundaryGeomType::Line), "contact", 1,
                                          PdeType::ElectricTransfer, SolutionQuantity::Potential);
    auto contact = std::make_shared<fem::DirichletCondition>(p, nullptr);
    std::vector<fem::Node*> right;
    // Picks the nodes of the right edge. The cell width 2 / 4 = 0.5 is exact in binary, which
    // makes the exact comparison with 2.0 workable.
    for (const auto& n : mesh.getNodes())
        if (n->getX() == 2.0)
            right.push_back(n.get());
    contact->setEntities(right);
    s.discretization.getConditionMap()->getDirichletConditionList().push_back(contact);
    request(s, {1, 3, 5, 7, 8, 10, 11, 12, 16});
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return a * x; });

    characterization::CharacterizationManager manager(0, s.structure, s.discretization, s.parameters, s.laws.get());
    auto storage = memoryStorage();
    // The first argument becomes the container's timeStep and the second its iteration, which is
    // cut to a whole number: 2.9 is stored as 2.
    manager.characterize(1.5, 2.9, storage);
    EXPECT_TRUE(manager.getCharacterizationMap()->getResults()->empty());
    const auto c = byQuantity(*storage);
    ASSERT_EQ(c.size(), 9u);

    struct Expect {
        int quantity;
        int meshId;
        int meshDataType;
        std::string unit;
        double total;
    };
    // The density a * a / R = 9 / 2 times the area 2 gives 9.
    const double dissipation = a * a / 2.0 * 2.0;
    // The stack's power density is J u = 0.5 (a x)^2. Integrating x^2 from 0 to 2 gives 8 / 3 and
    // the height is 1, so the total is 0.5 * 9 * 8 / 3 = 12.
    const double power = 0.5 * a * a * 8.0 / 3.0;
    // The vector quantity 1 is stored with the total 0 rather than an integral, and quantities 7
    // and 8 carry mesh id 0 instead of the top sheet's 1. Quantity 3 integrates 0.5 a x to 3, the
    // total power is 9 + 12 = 21, and quantity 16 is a tenth of the current, 0.3.
    for (const Expect& e : {Expect{1, 1, ELEMENT_VECTOR, "A/m", 0.0}, Expect{3, 1, ELEMENT_SET, "A", 0.5 * a * 2.0},
                            Expect{5, 1, ELEMENT_SET, "W", dissipation}, Expect{7, 0, ELEMENT_SET, "", 0.0},
                            Expect{8, 0, ELEMENT_SET, "m^2", 2.0}, Expect{10, 1, ELEMENT_SET, "W", power},
                            Expect{11, 1, ELEMENT_SET, "W", dissipation + power},
                            Expect{12, 1, BOUNDARY_ELEMENT_SET, "A", a * 1.0 / 2.0 + 0.6875},
                            Expect{16, 1, ELEMENT_SET, "cd", 0.1 * 0.5 * a * 2.0}}) {
        const storage::Container& k = *c.at(e.quantity);
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.name, characterizationQuantityNames.at(e.quantity));
        EXPECT_EQ(k.quantityIdentifier, storage::QuantityIdentifier(2, 0, e.quantity));
        EXPECT_EQ(k.meshId, e.meshId);
        EXPECT_EQ(k.meshDataType, e.meshDataType);
        EXPECT_EQ(k.pdeType, 1);
        EXPECT_EQ(k.unitStr, e.unit);
        ASSERT_EQ(k.values.size(), 1u);
        EXPECT_NEAR(k.values[0], e.total, 1e-12);
        EXPECT_EQ(k.timeStep, 1.5);
        EXPECT_EQ(k.iteration, 2u);
    }
    // 16 elements times two components. The x component comes first and points down the potential:
    // -a / R = -1.5.
    EXPECT_EQ(c.at(1)->fieldValues.size(), 32u);
    EXPECT_NEAR(c.at(1)->fieldValues[0], -a / 2.0, 1e-12);
    EXPECT_EQ(c.at(7)->fieldValues, std::vector<double>(16, 0.0));
    EXPECT_EQ(c.at(8)->valuesPerSubdomain, (std::unordered_map<std::string, double>{{"electrode", 2.0}}));
    // A boundary quantity has no element field; it is reported per condition name, here 1.5 +
    // 0.6875 = 2.1875 for the contact.
    EXPECT_TRUE(c.at(12)->fieldValues.empty());
    // The contact's rows: a / R through the side plus the stack current 0.5 a x under the hat of
    // the contact's nodes, integral over [1.5, 2] of 0.5 a x (x - 1.5) / 0.5 dx = 0.6875.
    EXPECT_NEAR(c.at(12)->valuesPerSubdomain.at("contact"), a * 1.0 / 2.0 + 0.6875, 1e-12);
    EXPECT_NEAR(c.at(11)->valuesPerSubdomain.at("electrode"), dissipation + power, 1e-12);
}

// Two sheets meshed differently (the bottom one finer): every result fits its own mesh and the
// total power sums each sheet's own total.
TEST(ElCharacterizer, IndependentlyMeshedSheets)
{
    // The top sheet has 2 * 2 * 2 = 8 triangles and the bottom one 4 * 3 * 2 = 24, so a result
    // sized by the wrong mesh is noticed.
    SolvedSheets s(1, rectangle(MeshIdentifier::TopElectrode, 2, 2, 1.0, 1.0),
                   rectangle(MeshIdentifier::BottomElectrode, 4, 3, 1.0, 1.0));
    request(s, {4, 5, 6, 10, 11});
    s.setUp();
    s.setPotential(MeshIdentifier::TopElectrode, [](double x, double) { return a * x; });
    s.setPotential(MeshIdentifier::BottomElectrode, [](double, double y) { return 2.0 * y; });
    characterization::CharacterizationManager manager(0, s.structure, s.discretization, s.parameters, s.laws.get());
    auto storage = memoryStorage();
    manager.characterize(0.0, 0.0, storage);
    const auto c = byQuantity(*storage);
    EXPECT_EQ(c.at(4)->fieldValues.size(), 24u);
    // Both sheets have unit area, so the totals equal the densities: 9 / 2 = 4.5 on top and 2 * 2
    // / 4 = 1 below, where the divisor is 4 instead of 2.
    EXPECT_NEAR(c.at(5)->values[0], a * a / 2.0, 1e-12);
    EXPECT_NEAR(c.at(6)->values[0], 4.0 / 4.0, 1e-12);
    EXPECT_NEAR(c.at(11)->values[0], c.at(5)->values[0] + c.at(6)->values[0] + c.at(10)->values[0], 1e-12);
    // The element field of the total power has the top mesh's 8 entries, although the total also
    // includes the dissipation of the finer bottom sheet.
    EXPECT_EQ(c.at(11)->fieldValues.size(), 8u);
}

// Requesting quantity 11 does not pull in the quantities it sums. Here dissipation 5 is requested
// but source power 10 is not, so the step throws and the dissipation is not stored either.
TEST(ElCharacterizer, TotalPowerNeedsItsIngredients)
{
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 1, 1, 1.0, 1.0));
    request(s, {5, 11});
    s.setUp();
    characterization::CharacterizationManager manager(0, s.structure, s.discretization, s.parameters, s.laws.get());
    auto storage = memoryStorage();
    EXPECT_EQ(messageOf<std::runtime_error>([&] { manager.characterize(0.0, 0.0, storage); }),
              "Can't calculate total power unless electrode dissipation and source power is calculated!");
    EXPECT_TRUE(storage->queryCharacterizations().results.empty());
}

// A solution that went NaN or infinite gives no result: the step fails naming the quantity, and
// nothing is stored.
TEST(ElCharacterizer, NonFiniteResultFailsTheStep)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 2, 1, 2.0, 1.0), nullptr,
                       {ohmSubdomain("electrode", 0.5, 0.1)});
        request(s, {3, 8});
        s.setUp();
        // The nodes lie at x = 0, 1 and 2, so the bad value sits on the right edge alone. That
        // spoils the integral of quantity 3; the area, quantity 8, stays finite but must not be
        // stored either.
        s.setPotential(MeshIdentifier::TopElectrode, [&](double x, double) { return x > 1.5 ? bad : x; });
        characterization::CharacterizationManager manager(0, s.structure, s.discretization, s.parameters, s.laws.get());
        auto storage = memoryStorage();
        const std::string what = messageOf<std::runtime_error>([&] { manager.characterize(2.0, 0.0, storage); });
        // A search that may match at position 0 alone is a prefix test. The value printed between
        // the brackets is not compared.
        EXPECT_EQ(what.rfind("characterization result " + characterizationQuantityNames.at(3), 0), 0u) << what;
        EXPECT_NE(what.find(" is not finite ("), std::string::npos) << what;
        EXPECT_NE(what.find(") at time 2: the step's solution is not valid"), std::string::npos) << what;
        EXPECT_TRUE(storage->queryCharacterizations().results.empty());
    }
}

// A block on a mesh other than 1 and 2 fails the step, with the line break only where the
// electric quantities test it.
TEST(ElCharacterizer, OnlyTopAndBottomMeshes)
{
    struct Case {
        PdeType pde;
        SolutionQuantity quantity;
        std::string message;
    };
    for (const Case& k : {Case{PdeType::ElectricTransfer, SolutionQuantity::Potential,
                               "Only top and bottom electrode meshes are supported.\n"},
                          Case{PdeType::ThermalTransfer, SolutionQuantity::Temperature,
                               "Only top and bottom electrode meshes are supported."}}) {
        // Mesh id 3 is neither top nor bottom. The block structure is written by hand, and the
        // characterizer is called directly, without a manager.
        SolvedSheets s(0, rectangle(static_cast<MeshIdentifier>(3), 1, 1, 1.0, 1.0));
        auto structure = std::make_shared<fem::SolverBlockStructure>();
        structure->push_back(std::make_shared<fem::SolverBlock>(
            fem::SolverBlock{{fem::BlockData{static_cast<MeshIdentifier>(3), k.pde, k.quantity}}}));
        auto map = std::make_shared<characterization::CharacterizationMap>(s.discretization.getLayout(),
                                                                           std::set<input::CharacterizationProperty>{});
        // The characterizer is given a plain pointer, so the laws are declared before it and
        // outlive it.
        fem::TransferLawMap laws(s.parameters);
        characterization::ElCharacterizer characterizer(structure, s.discretization, s.parameters, map, &laws);
        std::string message;
        const std::string logged =
            logDuring([&] { message = messageOf<std::invalid_argument>([&] { characterizer.computeQuantities(); }); });
        EXPECT_EQ(message, k.message);
        EXPECT_NE(logged.find("Only top and bottom electrode meshes are supported."), std::string::npos);
    }
}

// Physics type 1 is turned down in the constructor itself, so a discarded temporary is enough to
// trigger both the exception and the log entry.
TEST(CharacterizationManager, RefusesOtherPhysicsTypes)
{
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 1, 1, 1.0, 1.0));
    s.setUp();
    std::string message;
    const std::string logged = logDuring([&] {
        message = messageOf<std::invalid_argument>([&] {
            characterization::CharacterizationManager(1, s.structure, s.discretization, s.parameters, s.laws.get());
        });
    });
    EXPECT_EQ(message, "Error: Only characterizer for PhysicsType::ElectricTransfer is considered!;\n");
    EXPECT_NE(logged.find("Error: Only characterizer for PhysicsType::ElectricTransfer is considered!;"),
              std::string::npos);
}

// Solution containers carry the time-step index, characterisation containers the time the step
// reached, (index + 1) * dt; a direct solve is characterised at 0.
TEST(PostProcessingManager, StampsByIndexAndCharacterisesAtTime)
{
    SolvedSheets s(0, rectangle(MeshIdentifier::TopElectrode, 1, 1, 1.0, 1.0));
    request(s, {8});
    s.setUp();
    auto storage = memoryStorage();
    auto manager = std::make_shared<characterization::CharacterizationManager>(0, s.structure, s.discretization,
                                                                               s.parameters, s.laws.get());
    meshing::MeshRefinementDefinition refinement;
    input::SimulationParameters transient = s.parameters;
    transient.timeIntegration.mode = input::TimeIntegrationMode::Transient;
    characterization::PostProcessingManager post(manager, transient, storage, &refinement, "out");
    EXPECT_EQ(post.getTimeStepSize(), 0.5);
    auto solution = std::make_shared<storage::Container>();
    solution->quantityIdentifier = storage::QuantityIdentifier(1, 1, 0);
    // A number that must not survive: storeResults is expected to stamp the solution with
    // iteration 0 and the step index 3.
    solution->iteration = 7;
    post.storeResults(3, {solution});
    EXPECT_EQ(post.timeAfterStep(0), 0.5);
    // Step index 3 ends at (3 + 1) * 0.5 = 2.0, so the solution and the characterisation of the
    // same step carry different stamps, 3 and 2.
    post.getCharacterizationManager()->characterize(post.timeAfterStep(3), 0.0, post.getStorageManager());
    EXPECT_EQ(storage->querySolutions().results.at(0)->timeStep, 3.0);
    EXPECT_EQ(storage->querySolutions().results.at(0)->iteration, 0u);
    EXPECT_EQ(storage->queryCharacterizations().results.at(0)->timeStep, 2.0);

    const characterization::PostProcessingManager once(manager, s.parameters, storage, &refinement, "out");
    EXPECT_EQ(once.timeAfterStep(0), 0.0);
}

} // namespace
