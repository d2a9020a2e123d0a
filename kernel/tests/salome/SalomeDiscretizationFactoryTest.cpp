/*
 * Tests building the electrodes' meshes from .unv files through the factory that the mesh tool
 * setting selects. The build helpers take simulation parameters, create the factory and return the
 * finished discretization, while importFrom prepares an electrode's settings for them. Besides the
 * meshes, the tests follow the log, whose order shows the order of the work, and the refinement
 * state, which one build leaves for the next. The importer is also called on its own to see which
 * settings it refuses.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>

#include "../support/MessageOf.h"
#include "../support/TestLog.h"
#include "UnvText.h"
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
#include "salome/SalomeDiscretizationFactory.h"

namespace salome::test {
namespace {

constexpr auto electric = fem::PdeType::ElectricTransfer;
constexpr auto potential = fem::SolutionQuantity::Potential;

std::wstring widePath(const std::string& path) { return boost::filesystem::path(path).wstring(); }

// Leaves the length unit, z position and conditions as they are, for the test to set.
void importFrom(input::ElectrodeParameters& electrode, const std::string& path)
{
    electrode.enabled = true;
    electrode.mesh.meshSource = input::MeshSource::Import;
    electrode.mesh.meshFormatType = input::MeshFormatType::SalomeUnv;
    electrode.mesh.meshPath = widePath(path);
}

// Gets the factory through the mesh tool setting and checks its concrete type on the way, with
// EXPECT because ASSERT needs a function returning void. The caller owns `refinement`, so passing
// the same object twice makes the two builds successive steps.
std::unique_ptr<fem::Discretization> build(const input::SimulationParameters& parameters,
                                           meshing::MeshRefinementDefinition& refinement)
{
    core::Config config;
    config.meshTool = core::MeshTool::salome;
    const auto factory = meshing::createDiscretizationFactory(config);
    EXPECT_NE(dynamic_cast<SalomeDiscretizationFactory*>(factory.get()), nullptr);
    return factory->createDiscretization(parameters, refinement);
}

// Gives each build a refinement state of its own, so nothing carries over from an earlier call.
std::unique_ptr<fem::Discretization> build(const input::SimulationParameters& parameters)
{
    meshing::MeshRefinementDefinition refinement;
    return build(parameters, refinement);
}

// The electrode's settings are refused before its file is opened.
TEST(SalomeMeshImporter, RefusesOtherSourcesAndFormatsBeforeOpening)
{
    input::MeshParameters mesh;
    // Nothing exists at this path, so an attempt to open it would end in another error than those
    // expected below.
    mesh.meshPath = L"/nonexistent/mesh.unv";
    // Captures `mesh` by reference, so each call sees the settings made just before it.
    auto fails = [&] {
        return messageOf<std::logic_error>([&] {
            SalomeMeshImporter().importMesh("TopElectrode", fem::TopElectrode, mesh,
                                            std::make_shared<fem::ConditionMap>());
        });
    };
    mesh.meshSource = input::MeshSource::Generate;
    mesh.meshFormatType = input::MeshFormatType::SalomeUnv;
    EXPECT_EQ(fails(), "mesh generation for salome .unv meshes is currently not supported");
    // The message holds the enumerator's number, 2 for Geometry here and 1 for Gmsh below, so
    // renumbering either enum changes these texts.
    mesh.meshSource = input::MeshSource::Geometry;
    EXPECT_EQ(fails(), "unknown mesh source (2)");
    mesh.meshSource = input::MeshSource::Import;
    mesh.meshFormatType = input::MeshFormatType::Gmsh;
    EXPECT_EQ(fails(), "mesh tool is set to salome .unv, but import format is (1)");
}

TEST(SalomeDiscretizationFactory, NoEnabledElectrodeGivesNoMesh)
{
    input::SimulationParameters parameters;
    parameters.topElectrode.enabled = false;
    parameters.bottomElectrode.enabled = false;
    std::unique_ptr<fem::Discretization> discretization;
    const std::string log = logDuring([&] { discretization = build(parameters); });
    EXPECT_TRUE(discretization->getMeshes()->empty());
    const auto running = log.find("salome discretization factory: running");
    const auto done = log.find("salome discretization factory: terminated successfully");
    ASSERT_NE(running, std::string::npos) << log;
    ASSERT_NE(done, std::string::npos) << log;
    // The word belongs to the steps "generate top mesh" and "generate bottom mesh", which a
    // disabled electrode must skip.
    EXPECT_EQ(log.find("generate"), std::string::npos) << log;
}

// Both electrodes read the one file into meshes of their own, each with its own
// z position, length unit and conditions.
TEST(SalomeDiscretizationFactory, ImportsBothElectrodesIndependently)
{
    const std::string path = dataFile("two_electrodes.unv");
    input::SimulationParameters parameters;
    importFrom(parameters.topElectrode, path);
    importFrom(parameters.bottomElectrode, path);
    parameters.topElectrode.mesh.meshLengthUnit = "mm";
    parameters.topElectrode.mesh.zPosition = 1e-6;
    parameters.bottomElectrode.mesh.meshLengthUnit = "m";
    auto& top = parameters.topElectrode.mesh.conditionParameters;
    auto& bottom = parameters.bottomElectrode.mesh.conditionParameters;
    top.dirichlet.emplace_back(2, "anode", 1, electric, potential);
    top.neumann.emplace_back(2, "left", 1, electric, potential);
    bottom.dirichlet.emplace_back(2, "cathode", 2, electric, potential);
    bottom.material.emplace_back(1, "active", 2, electric, potential);

    std::unique_ptr<fem::Discretization> discretization;
    const std::string log = logDuring([&] { discretization = build(parameters); });

    const auto topMesh = discretization->getMesh(fem::TopElectrode);
    const auto bottomMesh = discretization->getMesh(fem::BottomElectrode);
    EXPECT_EQ(topMesh->getName(), "TopElectrode");
    EXPECT_EQ(bottomMesh->getName(), "BottomElectrode");
    ASSERT_EQ(topMesh->getNodes().size(), 12u);
    ASSERT_EQ(bottomMesh->getNodes().size(), 12u);
    EXPECT_EQ(topMesh->getBoundaryElements().size(), 10u);
    EXPECT_EQ(topMesh->getElements().size(), 6u);
    EXPECT_EQ(bottomMesh->getElements().size(), 6u);
    EXPECT_NE(topMesh->getNodes()[11].get(), bottomMesh->getNodes()[11].get());
    // The node lies at x = 30 in the file: with "mm" that becomes 30 * 0.001 = 0.03, with "m" it
    // stays 30. The z position is not scaled by the unit, or 1e-6 would come out as 1e-9.
    EXPECT_DOUBLE_EQ(topMesh->getNodes()[11]->getX(), 0.03);
    EXPECT_DOUBLE_EQ(bottomMesh->getNodes()[11]->getX(), 30.0);
    EXPECT_DOUBLE_EQ(topMesh->getNodes()[11]->getZ(), 1e-6);
    EXPECT_DOUBLE_EQ(bottomMesh->getNodes()[11]->getZ(), 0.0);

    // Both electrodes' conditions land in this one map, so its Dirichlet list has an entry for
    // "anode" and one for "cathode". Dirichlet conditions hold nodes, Neumann ones line elements
    // and material ones surface elements; "active" covers the six of the bottom mesh.
    auto& map = *discretization->getConditionMap();
    EXPECT_EQ(map.getDirichletConditionList()[0]->getEntities().size(), 3u);
    EXPECT_EQ(map.getDirichletConditionList()[1]->getEntities().size(), 3u);
    EXPECT_EQ(map.getNeumannConditionList()[0]->getEntities().size(), 2u);
    EXPECT_EQ(map.getMaterialConditionList()[0]->getEntities().size(), 6u);

    const std::string loaded = "salome mesh importer: succesfully loaded mesh from '" + path + "'";
    std::size_t at = 0;
    // `at` moves past each match, so the texts must appear in this order, and `loaded`, listed
    // twice, must occur twice.
    for (const std::string& expected :
         {std::string("salome discretization factory: running"), std::string("generate top mesh"), loaded,
          std::string("generate bottom mesh"), loaded,
          std::string("salome discretization factory: terminated successfully")}) {
        const auto found = log.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << "\n" << log;
        at = found + expected.size();
    }
    // "right" is the one group no condition names
    EXPECT_NE(log.find(" - right\n"), std::string::npos) << log;
}

// A refinement step imports the file again and resamples the last step's solution from
// the top mesh's nodes, which every step leaves in the refinement state.
TEST(SalomeDiscretizationFactory, EachStepKeepsTheTopNodesForTheNext)
{
    input::SimulationParameters parameters;
    importFrom(parameters.topElectrode, dataFile("two_electrodes.unv"));
    parameters.topElectrode.mesh.meshLengthUnit = "mm";
    parameters.bottomElectrode.enabled = false;
    meshing::MeshRefinementDefinition refinement;
    build(parameters, refinement);
    ASSERT_EQ(refinement.nodeCoordinates.size(), 12u);
    EXPECT_DOUBLE_EQ(refinement.nodeCoordinates[11].first, 30.0); // in the mesh length unit
    EXPECT_TRUE(refinement.previousNodeCoordinates.empty());
    // A copy, because the next build writes nodeCoordinates again.
    const auto first = refinement.nodeCoordinates;
    // These two fields mark the next build as a later step, which moves the old coordinates to
    // previousNodeCoordinates before the new ones are stored. Both steps read the same file, so
    // the two lists must agree.
    refinement.refinedStep = true;
    refinement.stepIndex = 1;
    build(parameters, refinement);
    EXPECT_EQ(refinement.previousNodeCoordinates, first);
    EXPECT_EQ(refinement.nodeCoordinates, first);
}

// A failing bottom import passes unchanged; the top mesh was built first.
TEST(SalomeDiscretizationFactory, PassesImportFailuresOn)
{
    TempDir dir;
    input::SimulationParameters parameters;
    importFrom(parameters.topElectrode, dataFile("two_electrodes.unv"));
    // An empty file can be opened but has nothing to parse. The message names the file without its
    // folder.
    importFrom(parameters.bottomElectrode, dir.write("empty.unv", ""));
    EXPECT_EQ(messageOf<std::runtime_error>([&] { build(parameters); }),
              "failed to parse salome .unv file (empty.unv)");
    // The bottom file is now a good one, so the build gets as far as looking up the groups, where
    // "missing" is not found.
    parameters.bottomElectrode.mesh.meshPath = widePath(dataFile("two_electrodes.unv"));
    parameters.bottomElectrode.mesh.conditionParameters.material.emplace_back(1, "missing", 2, electric, potential);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { build(parameters); }),
              "mesh has no condition with name 'missing'");
}

} // namespace
} // namespace salome::test
