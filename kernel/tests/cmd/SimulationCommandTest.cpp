/*
 * Runs SimulationCommand on a small input file and looks at which mesh tool it leaves in the
 * shared configuration. The input is built to fail after that choice, so no mesh or solver is
 * needed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

#include "cmd/SimulationCommand.h"
#include "core/Config.h"

namespace fs = boost::filesystem;

namespace {

// The input fails its validation (negative thickness), which comes after the mesh tool is
// chosen from the top electrode's mesh source.
std::string inputWithTopMesh(const std::string& mesh)
{
    return R"({"timeIntegration": {"mode": "steadyState", "maxTimeSteps": 1,
                "oneStepTheta": {"theta": 1, "dt": {"value": 1, "unit": "s"}}},
               "topElectrode": {"thickness": {"value": -1, "unit": "mm"}, "mesh": )" +
           mesh + "}}";
}

// Returns the tool found in the config after the failed run. The command shares the config object
// through the pointer, so its choice is visible here.
core::MeshTool meshToolAfterRun(const std::string& name, const std::string& mesh)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("vanto_simulation_command_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the command reads it.
    std::ofstream(dir.string() + "/input.json") << inputWithTopMesh(mesh);

    auto config = std::make_shared<core::Config>();
    config->inputFile = dir / "input.json";
    config->outputDirectory = dir / "out";
    // Starts from a tool other than geometry, so that a switch can be noticed.
    config->meshTool = core::MeshTool::salome;
    SimulationCommand command(config);
    EXPECT_THROW(command.execute(), std::invalid_argument);
    // The info file is written for a failed run as well.
    EXPECT_TRUE(fs::exists(dir / "out" / "simulationInfo.json"));
    return config->meshTool;
}

TEST(SimulationCommand, GeometrySourceOfTheTopElectrodeSelectsTheGeometryMeshTool)
{
    EXPECT_EQ(meshToolAfterRun("geometry", R"({"geometry": {"type": "predefinedgeom", "meshLengthUnit": "mm",
        "meshTool": "netgen", "hmin": 0, "hmax": 1, "maxnodes": 100, "predefinedGeometryName": "rectangle",
        "predefinedGeometryParameters": ["x1=1"]}})"),
              core::MeshTool::geometry);
    // A generated mesh leaves the preset salome untouched.
    EXPECT_EQ(meshToolAfterRun("generate", R"({"generate": {}})"), core::MeshTool::salome);
}

} // namespace
