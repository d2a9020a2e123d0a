/*
 * Checks which factory is created for each mesh tool, and how the geometry factory turns the
 * condition records of both electrodes into the lists of a condition map. The second test fills
 * the simulation parameters, leaves the electrodes disabled so that no mesh is needed, and reads
 * the lists back. Entries of the top electrode come before those of the bottom one, and the
 * indices checked depend on that.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "../MeshFixtures.h"
#include "core/Config.h"
#include "fem/Discretization.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/Vocabulary.h"
#include "input/SimulationParameters.h"
#include "meshing/factories/DiscretizationFactory.h"
#include "meshing/factories/GeometryMesherDiscretizationFactory.h"

namespace meshing::test {
namespace {

// Returns the text of an exception of type E. One of an unrelated type is not caught and fails the
// test, so callers check type and message together; without any exception the fixed text returned
// matches no expected message.
template <class E>
std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "no exception";
}

TEST(DiscretizationFactory, ChoosesByMeshTool)
{
    core::Config config;
    config.meshTool = core::MeshTool::gmsh;
    // Holds only for a build without gmsh support, as the expected message says.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { meshing::createDiscretizationFactory(config); }),
              "invalid request for gmsh discretization: this version of Vanto is built without gmsh support, run "
              "build with '--enable-gmsh'");
    // A value forced in by the cast reaches the branch for unknown tools, and its number must
    // appear in the message.
    config.meshTool = static_cast<core::MeshTool>(7);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { meshing::createDiscretizationFactory(config); }),
              "unsupported mesh tool type (7)");
    // the salome layer registers its factory at start-up
    config.meshTool = core::MeshTool::salome;
    EXPECT_NE(meshing::createDiscretizationFactory(config), nullptr);
    config.meshTool = core::MeshTool::geometry;
    const auto factory = meshing::createDiscretizationFactory(config);
    EXPECT_NE(dynamic_cast<GeometryMesherDiscretizationFactory*>(factory.get()), nullptr);
}

TEST(DiscretizationFactory, ConvertsTheRecordsOfBothElectrodes)
{
    input::SimulationParameters parameters;
    parameters.timeIntegration.startupCurveEnabled = true;
    parameters.timeIntegration.startupCurve.numSteps = 4;
    auto& top = parameters.topElectrode.mesh.conditionParameters;
    auto& bottom = parameters.bottomElectrode.mesh.conditionParameters;
    for (const char* name : {"a", "b"}) {
        top.dirichlet.emplace_back(2, name, 1, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
    }
    for (const char* name : {"n1", "n2"}) {
        top.neumann.emplace_back(2, name, 1, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
    }
    bottom.neumann.emplace_back(2, "n3", 2, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
    bottom.dirichlet.emplace_back(2, "c", 2, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
    // Types 1 and 2 are expected in the node output list, type 3 in the general output list.
    for (int type : {1, 2, 3}) {
        bottom.output.emplace_back(type, "o" + std::to_string(type), 2, fem::PdeType::ElectricTransfer,
                                   fem::SolutionQuantity::Potential);
    }
    bottom.material.emplace_back(1, "m", 2, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
    bottom.coupling.emplace_back(1, "k", 2, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);

    // both electrodes disabled: conditions, no mesh
    core::Config config;
    config.meshTool = core::MeshTool::geometry;
    MeshRefinementDefinition refinement;
    // The factory is a temporary that is gone after this statement, so the discretization must
    // stay usable without it.
    const auto discretization =
        meshing::createDiscretizationFactory(config)->createDiscretization(parameters, refinement);
    EXPECT_TRUE(discretization->getMeshes()->empty());
    auto& map = *discretization->getConditionMap();
    const auto& dirichlet = map.getDirichletConditionList();
    ASSERT_EQ(dirichlet.size(), 3u);
    EXPECT_EQ(dirichlet[0]->getIdentifier(), "a");
    EXPECT_EQ(dirichlet[2]->getIdentifier(), "c");
    const auto& neumann = map.getNeumannConditionList();
    ASSERT_EQ(neumann.size(), 3u);
    // These compare pointers, not contents: n1 and n2 of the top electrode share one curve object,
    // while n3 of the bottom electrode has its own, filled with the same settings.
    EXPECT_EQ(neumann[0]->getStartupCurve(), neumann[1]->getStartupCurve());
    EXPECT_NE(neumann[0]->getStartupCurve(), neumann[2]->getStartupCurve());
    EXPECT_TRUE(neumann[2]->getStartupCurve()->enabled);
    EXPECT_EQ(neumann[2]->getStartupCurve()->numSteps, 4);
    ASSERT_EQ(map.getNodeOutputConditionList().size(), 2u);
    EXPECT_EQ(map.getNodeOutputConditionList()[1]->getIdentifier(), "o2");
    ASSERT_EQ(map.getOutputConditionList().size(), 1u);
    EXPECT_EQ(map.getOutputConditionList()[0]->getIdentifier(), "o3");
    EXPECT_EQ(map.getMaterialConditionList().size(), 1u);
    EXPECT_EQ(map.getCouplingConditionList().size(), 1u);
}

} // namespace
} // namespace meshing::test
