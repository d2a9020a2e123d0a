/*
 * Checks the order of work inside FemTask::run without solving anything. RecordingFemTask
 * overrides the solve and the error estimate to note the step indices, while meshing, change
 * requests, console output and export run as in the real task. The fixture loads a strip model and
 * keeps meshes and results local to the test. The tests then compare the recorded steps and the
 * captured standard output, or expect run to throw before the first solve.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "cmd/FemTask.h"
#include "fem/Discretization.h"
#include "fem/MeshRefinementDefinition.h"
#include "info/SimulationInfo.h"
#include "input/InputParser.h"

namespace {

using cmd::ChangeRequest;
using Type = ChangeRequest::Type;

// The task with its solve and error estimate replaced by records of what they were given.
class RecordingFemTask : public cmd::FemTask {
public:
    using cmd::FemTask::FemTask;
    std::vector<int> solvedSteps;
    std::vector<int> estimatedSteps;
    // Kept for comparing addresses and not owned; after release they must not be followed.
    std::vector<const fem::Discretization*> discretizations;

protected:
    void solveStep(meshing::MeshRefinementDefinition& refinement) override
    {
        // Step 0 works on the generated mesh and later steps on refined ones. The parameters read
        // here are the task's own member, not the fixture's.
        EXPECT_EQ(refinement.refinedStep, refinement.stepIndex > 0);
        EXPECT_EQ(refinement.refinementIterations,
                  parameters->topElectrode.mesh.meshRefinementParameters.meshRefinementIterations);
        EXPECT_NE(getTransferLawMap(), nullptr);
        solvedSteps.push_back(refinement.stepIndex);
        discretizations.push_back(discretization.get());
    }
    void estimateError(meshing::MeshRefinementDefinition& refinement) override
    {
        estimatedSteps.push_back(refinement.stepIndex);
    }
};

struct FemTaskFixture : ::testing::Test {
    TempDir dir;
    core::Config config;
    input::SimulationParameters parameters;
    SimulationInfo info;
    void SetUp() override
    {
        testLogFile();
        config.outputDirectory = dir.path;
        config.meshTool = core::MeshTool::geometry;
        // The cache file lies in the fixture's directory, so a mesh cached elsewhere cannot stand
        // in for one this test should generate.
        config.meshCachePath = dir.path / "cache.db";
        config.storageType = core::StorageType::memory;
        parameters =
            input::InputParser(core::InputFormat::json).parse(std::string(VANTO_TEST_DATA_DIR) + "/strip.json");
        parameters.copyTopMeshSettingsToBottom();
    }
};

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(FemTaskFixture, RefinementStepsMeshSolveAndEstimateThenExportOnce)
{
    parameters.topElectrode.mesh.meshRefinementParameters.meshRefinementIterations = 2;
    RecordingFemTask task(config, parameters, {}, nullptr, &info);
    const std::string out = stdoutDuring([&] { task.run(); });
    // Two refinements mean three solves, the first on the initial mesh. The last step has no
    // estimate, because no further refinement would use it.
    EXPECT_EQ(task.solvedSteps, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(task.estimatedSteps, (std::vector<int>{0, 1}));
    ASSERT_TRUE(task.getDiscretization());
    EXPECT_EQ(task.discretizations.back(), task.getDiscretization().get());

    const auto generating = out.find(":: Generating mesh.. done.\n");
    const auto step1 = out.find(":: Refining mesh step 1.. done.\n");
    const auto step2 = out.find(":: Refining mesh step 2.. done.\n");
    // These must stop the test on a miss: npos is the largest size_t, so a missing step 2 would
    // otherwise pass the order check below.
    ASSERT_NE(generating, std::string::npos) << out;
    ASSERT_NE(step1, std::string::npos) << out;
    ASSERT_NE(step2, std::string::npos) << out;
    EXPECT_LT(generating, step1);
    EXPECT_LT(step1, step2);
    EXPECT_EQ(count(out, ":: Discretization information"), 3u);
    EXPECT_EQ(count(out, ":: Run FEM simulation "), 3u);
    EXPECT_EQ(count(out, ":: Export results ..."), 1u);
    EXPECT_LT(step2, out.find(":: Export results ..."));
    EXPECT_LT(out.find(":: Export results ..."), out.find(":: FEM simulation finished."));

    // Releasing drops the discretization and the laws but keeps the storage, so the results can
    // still be read afterwards.
    task.release();
    EXPECT_FALSE(task.getDiscretization());
    EXPECT_EQ(task.getTransferLawMap(), nullptr);
    EXPECT_TRUE(task.getStorageManager());
}

TEST_F(FemTaskFixture, ChangeRequestsGoToTheTaskCopyAndQuietTaskPrintsNothing)
{
    const ChangeRequest size{Type::Mesh, "Mesh.ElementSize", "both", {}, 0.8};
    RecordingFemTask task(config, parameters, {size}, nullptr, &info);
    task.setVerbose(false);
    const std::string out = stdoutDuring([&] { task.run(); });
    EXPECT_EQ(out.find(":: "), std::string::npos) << out;
    EXPECT_EQ(task.solvedSteps, std::vector<int>{0});
    EXPECT_TRUE(task.estimatedSteps.empty());
    // The request changed the task's copy to 0.8, while the caller's parameters keep the 1.0 they
    // were loaded with.
    EXPECT_DOUBLE_EQ(task.getParameters()->topElectrode.mesh.hmax, 0.8);
    EXPECT_DOUBLE_EQ(parameters.topElectrode.mesh.hmax, 1.0);

    // No condition of the model has this name, so the request cannot be applied and run must throw
    // before it solves on unchanged parameters.
    const ChangeRequest unknown{Type::Condition, "Condition.Dirichlet.Potential", "top", {"nowhere"}, 1.0};
    RecordingFemTask refused(config, parameters, {unknown}, nullptr, &info);
    EXPECT_THROW(stdoutDuring([&] { refused.run(); }), std::logic_error);
    EXPECT_TRUE(refused.solvedSteps.empty());
}

TEST_F(FemTaskFixture, FailuresBeforeTheSolveStopTheTask)
{
    config.meshTool = core::MeshTool::gmsh;
    RecordingFemTask gmsh(config, parameters, {}, nullptr, &info);
    EXPECT_THROW(stdoutDuring([&] { gmsh.run(); }), std::runtime_error);
    EXPECT_TRUE(gmsh.solvedSteps.empty());
    EXPECT_FALSE(gmsh.getDiscretization());

    // Restores the working mesh tool, so that the negative iteration count is the one remaining
    // cause of failure.
    config.meshTool = core::MeshTool::geometry;
    parameters.topElectrode.mesh.meshRefinementParameters.meshRefinementIterations = -1;
    RecordingFemTask negative(config, parameters, {}, nullptr, &info);
    EXPECT_THROW(stdoutDuring([&] { negative.run(); }), std::invalid_argument);

    // The factory's tasks are FEM tasks on the same inputs.
    parameters.topElectrode.mesh.meshRefinementParameters.meshRefinementIterations = 0;
    // The factory returns a base pointer, so the cast checks the real type; the task is not run.
    cmd::FemTaskFactory factory;
    auto task = factory.createTask(config, parameters, {}, nullptr, &info);
    ASSERT_NE(dynamic_cast<cmd::FemTask*>(task.get()), nullptr);
}

} // namespace
