/*
 * Runs whole coupled simulations on small devices and checks what they print and what they record.
 * Device supplies mesh, parameters and storage; a test adjusts the parameters, sets the edge
 * potentials, and calls solve() while standard output is captured. The captured lines are compared
 * with the expected banners and step lines, and device.info and device.storage with the expected
 * convergence records and results. The last test needs no run and only asks ElPiccardSolver for
 * the names it gives its blocks.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SolveFixture.h"
#include "SolverOutput.h"
#include "fem/physics/SolverBlockStructure.h"
#include "solve/ElPiccardSolver.h"
#include "solve/NonlinearSolver.h"

namespace {

using fem::MeshIdentifier;
using solvetest::Device;
using solvetest::Law;
using solvetest::Method;

// Printed above and below each banner, title and step line, so it serves as the landmark in the
// expected output.
const std::string frame = "::===========================================================================::";
using solvertest::lines;
using solvertest::separator;

// No nonlinear step at all: only the frames, titles and step lines remain.
std::vector<std::string> runWithoutIterations(Method method, input::TimeIntegrationMode mode, unsigned steps)
{
    auto p = solvetest::parameters(method, Law::None, 1.0, 1.0);
    // With a limit of zero the output holds no norms that depend on the solution and can be
    // compared line by line.
    p.couplingElectric.convergenceParameters.maxIterations = 0;
    p.timeIntegration.mode = mode;
    p.timeIntegration.maxTimeSteps = steps;
    Device device(p, 2, 1);
    // GoogleTest allows one capture of standard output at a time, so each start has to be matched
    // by GetCapturedStdout before the next.
    testing::internal::CaptureStdout();
    device.solve();
    return lines(testing::internal::GetCapturedStdout());
}

TEST(CouplingDrivers, BannerTitleAndStepLinesOfEveryCouplingMethod)
{
    const std::string electric = ":: Running electric transfer simulation ...                                  ::";
    const std::string thermal = ":: Running electrothermal transfer simulation ...                            ::";
    // One row per coupling method. The flag picard says how the step ends on the console, and it
    // follows the solver that runs, not the enumerator's name: FullNewtonThermalL prints the
    // Piccard title and closes like the Piccard methods.
    const struct {
        Method method;
        std::string banner;
        std::string title;
        bool picard;
    } cases[] = {
        {Method::None, electric,
         ":: Electric transfer in a single electrode                                   ::", false},
        {Method::Piccard, electric,
         ":: Piccard iterative solver for electric transfer in two coupled electrodes  ::", true},
        {Method::FullNewton, electric,
         ":: Full Newton solver for electric transfer in two coupled electrodes        ::", false},
        {Method::SingleThermal, thermal,
         ":: Electrothermal transfer in a single electrode                             ::", false},
        {Method::PiccardThermal, thermal,
         ":: Piccard iterative solver for electrothermal transfer in two coupled electrodes ::", true},
        {Method::FullPiccardThermal, thermal,
         ":: Piccard iterative solver for electrothermal transfer in two coupled electrodes ::", true},
        {Method::FullNewtonThermal, thermal,
         ":: Full Newton solver for electrothermal transfer in two coupled electrodes  ::", false},
        {Method::FullNewtonThermalL, thermal,
         ":: Piccard iterative solver for electrothermal transfer in two coupled electrodes ::", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        const auto out = runWithoutIterations(c.method, input::TimeIntegrationMode::Direct, 1);
        std::vector<std::string> expected{
            "", frame, c.banner, frame, "", frame, c.title, frame, "", frame, ":: Direct solution", frame};
        // The Newton loop opens with its separator; the Picard step closes with a frame.
        expected.push_back(c.picard ? frame : separator);
        expected.push_back(frame);
        expected.push_back("");
        // No iteration is no convergence: the step is reported, on the console and in the log.
        expected.push_back(":: step not converged: time step 1 of 1, last norm = none, tol = 1.000000e-11");
        // One line more than expected, because the logged warning is captured as well. It is left
        // out of the exact comparison and only searched for its message, so whatever the logger
        // puts around that does not matter.
        ASSERT_EQ(out.size(), expected.size() + 1);
        EXPECT_EQ(std::vector<std::string>(out.begin(), out.end() - 1), expected);
        EXPECT_NE(out.back().find("warning: step not converged: time step 1 of 1"), std::string::npos) << out.back();
        // The electrothermal Piccard title has 78 characters of text, and with ":: " and " ::" it
        // reaches 84, five more than the 79 of the other titles. The overhang is part of the
        // expected output.
        EXPECT_EQ(c.title.size(), c.picard && c.banner == thermal ? 84u : 79u);
    }
}

TEST(CouplingDrivers, UnknownCouplingMethodEndsTheStepBeforeAnyOutput)
{
    Device device(solvetest::parameters(Method::None, Law::None, 1.0, 1.0), 2, 1);
    // Set after the device was built with a valid method, so that the unknown number is first met
    // in solve().
    device.parameters.couplingElectric.method = static_cast<Method>(9);
    testing::internal::CaptureStdout();
    std::string message;
    // The exception is caught here so that the capture is still closed below. If nothing is
    // thrown, message stays empty and the last comparison fails.
    try {
        device.solve();
    } catch (const std::logic_error& e) {
        message = e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(message, "unsupported coupling method");
}

TEST(CouplingDrivers, TransientStepsAreNumberedAndEachIsRecorded)
{
    auto p = solvetest::parameters(Method::FullNewton, Law::Ohm, 1.0, 1.0);
    p.timeIntegration.mode = input::TimeIntegrationMode::Transient;
    p.timeIntegration.maxTimeSteps = 3;
    // The step length is given in SI units, so each of the three steps covers 1e-3.
    p.timeIntegration.oneStepTheta.dt.setValueSI(1e-3);
    Device device(p, 4, 1);
    device.leftEdge(MeshIdentifier::TopElectrode, 1.0);
    device.leftEdge(MeshIdentifier::BottomElectrode, 0.0);
    testing::internal::CaptureStdout();
    device.solve();
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching for the frame on both sides ties the step line to its own block; a bare "Time step
    // 1 of 3" elsewhere in the output would not count.
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(out.find(frame + "\n:: Time step " + std::to_string(i) + " of 3\n" + frame), std::string::npos);
    // A transient run must not also announce itself as a direct solution.
    EXPECT_EQ(out.find(":: Direct solution"), std::string::npos);
    ASSERT_EQ(device.info.convergenceInfos.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Records count time steps from 0 while the console counts from 1: the record with
        // timeStep 0 belongs to "Time step 1 of 3".
        EXPECT_EQ(device.info.convergenceInfos[i].timeStep, i);
        EXPECT_TRUE(device.info.convergenceInfos[i].convergenceReached);
        EXPECT_FALSE(device.info.convergenceInfos[i].majorNorms.empty());
        // The limit is the tolerance that solvetest::parameters sets, the same 1e-11 that the
        // report of an unconverged step shows in the banner test.
        EXPECT_EQ(device.info.convergenceInfos[i].majorNormLimit, 1e-11);
    }
}

TEST(CouplingDrivers, ConvergenceAndResultsOnlyInTheLastRefinementStep)
{
    for (Method method : {Method::FullNewton, Method::Piccard}) {
        SCOPED_TRACE(static_cast<int>(method));
        auto p = solvetest::parameters(method, Law::Ohm, 1.0, 1.0);
        // One refinement iteration means two passes, with index 0 on the first mesh and index 1 on
        // the refined one. Only index 1 is the last, so only there are a record and results
        // expected.
        for (int stepIndex : {0, 1}) {
            // A new device for each pass keeps records and results of the first from being counted
            // in the second.
            Device device(p, 3, 1);
            device.refinement.refinementIterations = 1;
            device.refinement.stepIndex = stepIndex;
            // The previous mesh is this one: the start values are resampled from it. The factory
            // leaves the new mesh in nodeCoordinates and the one before in previousNodeCoordinates.
            for (const auto& n : device.mesh(MeshIdentifier::TopElectrode).getNodes())
                device.refinement.nodeCoordinates.emplace_back(n->getX(), n->getY());
            device.refinement.previousNodeCoordinates = device.refinement.nodeCoordinates;
            // Two start vectors with one value per node: a sheet of 3 × 1 cells has (3 + 1) · (1 +
            // 1) = 8 nodes. The 8 has to change together with the mesh size given to Device.
            device.refinement.blockSolutions.assign(2, Eigen::VectorXd::Zero(8));
            device.leftEdge(MeshIdentifier::TopElectrode, 1.0);
            device.leftEdge(MeshIdentifier::BottomElectrode, 0.0);
            testing::internal::CaptureStdout();
            device.solve();
            // The text is not needed, but the capture must be closed before the next pass opens
            // another.
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(device.info.convergenceInfos.size(), stepIndex == 1 ? 1u : 0u);
            // So are the results: one container per electrode potential.
            EXPECT_EQ(device.storage->querySolutions().results.size(), stepIndex == 1 ? 2u : 0u);
        }
    }
}

TEST(CouplingDrivers, PicardRecordsItsSubSolversAndPrintsTheirNames)
{
    auto p = solvetest::parameters(Method::Piccard, Law::Ohm, 1.0, 1.0);
    // Differs from the 1e-11 used elsewhere, so the two limits checked below must really come from
    // this setting.
    p.couplingElectric.convergenceParameters.tolerance = 1e-9;
    Device device(p, 4, 1);
    device.leftEdge(MeshIdentifier::TopElectrode, 1.0);
    device.leftEdge(MeshIdentifier::BottomElectrode, 0.0);
    testing::internal::CaptureStdout();
    device.solve();
    const auto out = lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(device.info.convergenceInfos.size(), 1u);
    const auto& record = device.info.convergenceInfos[0];
    EXPECT_TRUE(record.convergenceReached);
    EXPECT_EQ(record.majorNormLimit, 1e-9);
    EXPECT_EQ(record.minorNormLimit, 1e-9);
    // One history and one norm per sub-solver and Picard step.
    EXPECT_EQ(record.minorNorms.size(), record.majorNorms.size());
    // Both sub-solvers add one norm in each Picard step, so k steps leave 2k entries.
    EXPECT_EQ(record.majorNorms.size() % 2, 0u);
    bool topLine = false, bottomLine = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // rfind with position 0 tests only whether the line starts with the text, which leaves the
        // printed norm open. The 30 is the iteration limit from solvetest::parameters.
        if (out[i].rfind(":: Piccard step 1 of 30, top norm = ", 0) == 0) {
            topLine = true;
            // The bottom electrode must report directly after the top one within the same step.
            EXPECT_EQ(out[i + 1].rfind(":: Piccard step 1 of 30, bottom norm = ", 0), 0u);
            bottomLine = true;
        }
    }
    // Without this the loop would pass silently if no line matched.
    EXPECT_TRUE(topLine && bottomLine);
}

TEST(PicardSolver, SubSolverNamesFollowWhatTheBlocksDoNotShare)
{
    // The keys are coupling methods as integers, as makeSolverBlockStructure takes them. A single
    // block has nothing to be told apart from and gets an empty name. Blocks that differ by
    // electrode are called top and bottom, those that differ by quantity potential and
    // temperature, and method 5, which splits by both, combines the words into 2 · 2 = 4 names
    // with the potentials first.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {0, {""}},
        {1, {"top", "bottom"}},
        {2, {""}},
        {4, {"top", "bottom"}},
        {5, {"top potential", "bottom potential", "top temperature", "bottom temperature"}},
        {6, {""}},
        {7, {"potential", "temperature"}},
    };
    for (const auto& [method, names] : cases) {
        // Null pointers are enough here because nothing is solved; the names follow from the block
        // structure alone.
        solve::ElPiccardSolver solver(fem::makeSolverBlockStructure(0, method), 1, 1.0, {}, nullptr, nullptr, nullptr);
        EXPECT_EQ(solver.getNames(), names) << method;
    }
}

} // namespace
