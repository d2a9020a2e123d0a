/*
 * Drives SweepManager with scripted tasks in place of real simulations. The factory creates one
 * ScriptedTask per swept value, a sweeper runs them in order or on threads, and the manager then
 * turns the stored currents into sweepResult.txt. The tasks note in a shared Journal what ran,
 * what was released and whether a result cache was present, and the tests compare these notes with
 * the files, the log and SimulationInfo. Failures and a signal are triggered by value, so the step
 * at which a sweep breaks is known beforehand.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <omp.h>

#include "../support/MessageOf.h"
#include "TestSupport.h"
#include "cmd/AbstractTaskFactory.h"
#include "cmd/SimulationTask.h"
#include "cmd/SweepDirMapping.h"
#include "cmd/SweepManager.h"
#include "cmd/Sweeper.h"
#include "core/Interruption.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"
#include "storage/StorageManager.h"

namespace {

namespace fs = boost::filesystem;
using cmd::ChangeRequest;
using Type = ChangeRequest::Type;

ChangeRequest potential(double v) { return {Type::Condition, "Condition.Dirichlet.Potential", "top", {"anode"}, v}; }

// What the scripted tasks did, shared by all of them.
struct Journal {
    std::mutex mutex;
    std::vector<double> ran;
    std::vector<double> released;
    std::vector<bool> hadCache;
    // The list has to be a member of this same journal, as the mutex protects no other. It is
    // taken by reference to let one function serve both lists of numbers.
    void add(std::vector<double>& list, double v)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        list.push_back(v);
    }
};

// A type of its own, so that a test can tell whether a failure arrives unchanged or was wrapped or
// sliced to a base class on the way.
class StepFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A task that stores one top-electrode current per step (0.01 A per volt) and fails on request.
class ScriptedTask : public cmd::SimulationTask {
public:
    ScriptedTask(const core::Config& config, const input::SimulationParameters& parameters,
                 const std::vector<ChangeRequest>& requests, cmd::SweepDirMapping* mapping, SimulationInfo* info,
                 Journal& journal, std::set<double> failing)
        : SimulationTask(config, parameters, requests, mapping, info), journal(journal), failing(std::move(failing))
    {
    }
    void run() override
    {
        // A task without change requests counts as value 0.
        const double v = changeRequests.empty() ? 0.0 : changeRequests.front().value;
        // Noted before the step can fail, so a failing step appears in ran but not in released.
        journal.add(journal.ran, v);
        {
            // The lock needs its own scope and must not enclose the add() call above, which takes
            // the same non-recursive mutex.
            const std::lock_guard<std::mutex> lock(journal.mutex);
            journal.hadCache.push_back(getSweepStepResultCache() != nullptr);
        }
        if (failing.count(v))
            throw StepFailure("step failed at " + std::to_string(v));
        // A signal that comes as the step ends, as a SIGTERM after the last step of a sweep does.
        if (interruptedAfter.count(v)) {
            // The handler must be in place before the signal is raised, since the default action
            // of SIGTERM ends the test process.
            installInterruptionHandlers();
            std::raise(SIGTERM);
        }
        // Stored under quantity 13, the one that potentialSweep() asks for. The value follows from
        // the voltage, for example -0.005 for -0.5, so the result table can be checked.
        auto c = std::make_shared<storage::Container>("c", storage::QuantityIdentifier(2, 0, 13), 0, 1, 1);
        c->values = {0.01 * v};
        storageManager->getStorage()->store(c);
    }
    void release() override
    {
        journal.add(journal.released, changeRequests.empty() ? 0.0 : changeRequests.front().value);
    }

    // Set by the factory after construction, whereas the failing values come through the
    // constructor.
    std::set<double> interruptedAfter;

private:
    // A reference, so the journal has to outlive the tasks.
    Journal& journal;
    std::set<double> failing;
};

class ScriptedFactory : public cmd::AbstractTaskFactory {
public:
    ScriptedFactory(Journal& journal, std::set<double> failing) : journal(journal), failing(std::move(failing)) {}
    std::shared_ptr<cmd::SimulationTask> createTask(const core::Config& config,
                                                    const input::SimulationParameters& parameters,
                                                    const std::vector<ChangeRequest>& requests,
                                                    cmd::SweepDirMapping* mapping, SimulationInfo* info) override
    {
        // Forwards the arguments unchanged and adds the journal and the failing values;
        // interruptedAfter is copied as it stands at this moment, so a test has to fill it before
        // the manager creates its tasks.
        auto task = std::make_shared<ScriptedTask>(config, parameters, requests, mapping, info, journal, failing);
        task->interruptedAfter = interruptedAfter;
        return task;
    }

    std::set<double> interruptedAfter;

private:
    Journal& journal;
    std::set<double> failing;
};

// Describes a sweep of one potential on the top "anode". No such condition is needed in the
// parameters for these tests, because the scripted tasks read the value from the request.
std::shared_ptr<input::SimulationParameters> potentialSweep(const std::vector<double>& values)
{
    auto p = std::make_shared<input::SimulationParameters>();
    input::SweepParameters s;
    s.id = "Condition.Dirichlet.Potential";
    s.target = "top";
    s.conditions = {"anode"};
    s.setValues(values);
    p->sweeps = {s};
    // Quantity 13: the boundary current of the bottom electrode.
    p->characterizations.characterizations = {{13, true, false}};
    return p;
}

// Holds what the manager and the tasks refer to by pointer or reference: mapping, info and journal
// live as long as the test.
struct SweepFixture : ::testing::Test {
    TempDir dir;
    core::Config config;
    Journal journal;
    cmd::SweepDirMapping mapping;
    SimulationInfo info;
    void SetUp() override
    {
        testLogFile();
        config.outputDirectory = dir.path / "out";
        // Memory storage keeps the steps from writing result files of their own.
        config.storageType = core::StorageType::memory;
    }
    // Uses config as it is at the call, so a test adjusts the settings first.
    cmd::SweepManager manager(const std::vector<double>& values, std::shared_ptr<cmd::Sweeper> sweeper,
                              std::set<double> failing = {})
    {
        return cmd::SweepManager(config, potentialSweep(values), std::make_shared<ScriptedFactory>(journal, failing),
                                 std::move(sweeper), &mapping, &info);
    }
};

TEST_F(SweepFixture, TaskPreparesItsStepDirectoryOnceAndEqualSetsShareIt)
{
    const input::SimulationParameters parameters;
    // With no requests this is a single run: id 0, the plain output directory, no sweep_1 and no
    // entry in the step infos.
    ScriptedTask single(config, parameters, {}, &mapping, &info, journal, {});
    EXPECT_EQ(single.getId(), 0);
    EXPECT_EQ(single.getConfig().outputDirectory, config.outputDirectory);
    EXPECT_FALSE(fs::exists(config.outputDirectory / "sweep_1"));
    EXPECT_TRUE(info.sweepStepInfos.empty());
    ASSERT_TRUE(single.getStorageManager());
    EXPECT_EQ(single.getSweepStepResultCache(), nullptr);
    EXPECT_TRUE(single.isVerbose());

    ScriptedTask a(config, parameters, {potential(0.5)}, &mapping, &info, journal, {});
    const std::vector<ChangeRequest> twoRequests{potential(0.5), {Type::Mesh, "Mesh.ElementSize", "both", {}, 1e-3}};
    ScriptedTask b(config, parameters, twoRequests, &mapping, &info, journal, {});
    // The same two requests as b in the opposite order, which must lead to the same directory.
    ScriptedTask c(config, parameters, {twoRequests[1], twoRequests[0]}, &mapping, &info, journal, {});
    // Pins the id computed for this request, so a change in how ids are derived is noticed here.
    EXPECT_EQ(a.getId(), -417336251);
    EXPECT_EQ(a.getConfig().outputDirectory, config.outputDirectory / "sweep_1");
    EXPECT_EQ(b.getConfig().outputDirectory, config.outputDirectory / "sweep_2");
    EXPECT_EQ(c.getConfig().outputDirectory, config.outputDirectory / "sweep_2");
    EXPECT_TRUE(fs::is_directory(config.outputDirectory / "sweep_2"));
    // One entry each from a, b and c and none from the single run. The entry of c exists even
    // though its directory is shared with b.
    ASSERT_EQ(info.sweepStepInfos.size(), 3u);
    EXPECT_EQ(info.sweepStepInfos[2].path, info.sweepStepInfos[1].path);

    // Runs and then releases, as the two journal checks show. The constructor has already prepared
    // the directory, so the further call must not add a fourth entry.
    a.runAll();
    a.prepareOutputDirectory();
    EXPECT_EQ(info.sweepStepInfos.size(), 3u);
    EXPECT_EQ(journal.ran, std::vector<double>{0.5});
    EXPECT_EQ(journal.released, std::vector<double>{0.5});

    // A failing run is not released.
    ScriptedTask failing(config, parameters, {potential(0.7)}, &mapping, &info, journal, {0.7});
    EXPECT_THROW(failing.runAll(), StepFailure);
    EXPECT_EQ(journal.released, std::vector<double>{0.5});

    // A directory that cannot be made fails the construction.
    std::ofstream(dir.path / "file").put('x');
    core::Config blocked = config;
    // A regular file stands where the output directory should be, so no step directory can be made
    // beneath it.
    blocked.outputDirectory = dir.path / "file";
    EXPECT_ANY_THROW(ScriptedTask(blocked, parameters, {potential(1)}, &mapping, &info, journal, {}));
}

TEST_F(SweepFixture, CreateSweeperByType)
{
    config.sweeperType = core::SweeperType::simple;
    EXPECT_NE(dynamic_cast<cmd::SimpleSweeper*>(cmd::createSweeper(config).get()), nullptr);
    config.sweeperType = core::SweeperType::thread;
    EXPECT_NE(dynamic_cast<cmd::ThreadSweeper*>(cmd::createSweeper(config).get()), nullptr);
    config.sweeperType = core::SweeperType::mpi;
    // In a build without MPI the choice is refused with a message and not replaced by another
    // sweeper.
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { cmd::createSweeper(config); }),
              "MPI is not enabled in this Vanto build");
    EXPECT_THROW(cmd::createSweeper(config), std::invalid_argument);
}

TEST_F(SweepFixture, SimpleSweepRunsInSweepOrderWithBannersAndCache)
{
    auto m = manager({-0.5, 0.0, 0.5, 1.0}, std::make_shared<cmd::SimpleSweeper>());
    std::string log;
    const std::string out = stdoutDuring([&] { log = logDuring([&] { m.run(); }); });
    // The steps do not run in the order of the list: they go by rising magnitude, and of 0.5 and
    // -0.5 the positive one comes first.
    EXPECT_EQ(journal.ran, (std::vector<double>{0.0, 0.5, -0.5, 1.0}));
    EXPECT_EQ(journal.released, journal.ran);
    // Running one after another, each step has a result cache; the thread sweep further down
    // expects none.
    EXPECT_EQ(journal.hadCache, std::vector<bool>(4, true));
    std::size_t at = 0;
    for (const char* title :
         {"Sweep iteration 1/4", "Sweep iteration 2/4", "Sweep iteration 3/4", "Sweep iteration 4/4"}) {
        // The search goes on from the previous hit, so the banners must also appear in this order.
        at = out.find(std::string(":: ") + title, at);
        ASSERT_NE(at, std::string::npos) << title;
    }
    EXPECT_NE(log.find("starting sweep manager"), std::string::npos);
    EXPECT_NE(log.find("sweep tasks (4) generated successfully"), std::string::npos);
    EXPECT_NE(log.find("sweep manager shutdown after successful run"), std::string::npos);
    const std::string table = readTextFile(config.outputDirectory / "sweepResult.txt");
    EXPECT_NE(table.find("Condition.Dirichlet.Potential_top_anode ()"), std::string::npos) << table;
    // The row for -0.5 V holds the current 0.01 x -0.5 = -0.005, which proves that the stored
    // value reached the table.
    EXPECT_NE(table.find("-5.000000e-01\t-5.000000e-03\t"), std::string::npos) << table;
    EXPECT_TRUE(info.exceptionInfos.empty());
}

TEST_F(SweepFixture, SimpleSweepStopsAtTheFirstFailingStep)
{
    auto m = manager({0.0, 0.5, 1.0}, std::make_shared<cmd::SimpleSweeper>(), {0.5});
    std::string log;
    stdoutDuring([&] { log = logDuring([&] { EXPECT_THROW(m.run(), StepFailure); }); });
    EXPECT_EQ(journal.ran, (std::vector<double>{0.0, 0.5}));
    EXPECT_EQ(journal.released, std::vector<double>{0.0});
    // sweep_3 exists although its step never ran, because the directories are made when the tasks
    // are created, before the first step starts.
    for (const char* step : {"sweep_1", "sweep_2", "sweep_3"})
        EXPECT_TRUE(fs::is_directory(config.outputDirectory / step)) << step;
    EXPECT_FALSE(fs::exists(config.outputDirectory / "sweepResult.txt"));
    EXPECT_EQ(log.find("shutdown"), std::string::npos) << log;
}

TEST_F(SweepFixture, ThreadSweepRunsEveryTaskWithoutCacheAndKeepsTheFailureType)
{
    const std::vector<double> values{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    auto all = manager(values, std::make_shared<cmd::ThreadSweeper>());
    stdoutDuring([&] { all.run(); });
    // The order across threads is open, so the values are compared as a multiset, which still
    // notices a value that is missing or ran twice.
    std::multiset<double> ran(journal.ran.begin(), journal.ran.end());
    EXPECT_EQ(ran, std::multiset<double>(values.begin(), values.end()));
    EXPECT_EQ(journal.hadCache, std::vector<bool>(values.size(), false));
    EXPECT_TRUE(fs::exists(config.outputDirectory / "sweepResult.txt"));
    // rfind with position 0 tests for a prefix; npos means the name does not begin with it. The
    // thread sweep must leave no such step files behind.
    for (const auto& entry : fs::directory_iterator(config.outputDirectory))
        EXPECT_EQ(entry.path().filename().string().rfind("sweepStepResult_", 0), std::string::npos);

    // The failure reaches the caller with its own type; no exception leaves the parallel region.
    journal.ran.clear();
    config.outputDirectory = dir.path / "failing";
    // A new mapping makes the directory names of this second sweep start again at sweep_1.
    cmd::SweepDirMapping otherMapping;
    cmd::SweepManager failing(config, potentialSweep(values),
                              std::make_shared<ScriptedFactory>(journal, std::set<double>{0.3}),
                              std::make_shared<cmd::ThreadSweeper>(), &otherMapping, &info);
    // std::to_string prints six decimals, hence 0.300000.
    EXPECT_EQ(messageOf<StepFailure>([&] { stdoutDuring([&] { failing.run(); }); }), "step failed at 0.300000");
    // The same manager can be run again and reports the same failure.
    EXPECT_THROW(stdoutDuring([&] { failing.run(); }), StepFailure);
    EXPECT_FALSE(fs::exists(config.outputDirectory / "sweepResult.txt"));

    cmd::ThreadSweeper empty;
    EXPECT_NO_THROW(empty.run({}));
}

TEST_F(SweepFixture, ThreadSweepSkipsTheTasksNotYetStartedAfterAFailure)
{
    // On one thread the order is the sorted one: the failing first step must be the only one run.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    auto m = manager({0.0, 0.5, 1.0, 1.5}, std::make_shared<cmd::ThreadSweeper>(), {0.0});
    EXPECT_THROW(stdoutDuring([&] { m.run(); }), StepFailure);
    // EXPECT_THROW does not leave the function when it fails, so this line is reached and later
    // tests get their thread count back.
    omp_set_num_threads(threads);
    EXPECT_EQ(journal.ran, std::vector<double>{0.0});
    EXPECT_TRUE(journal.released.empty());
}

TEST_F(SweepFixture, ResultProcessingFailureIsRecordedAndTheSweepEndsNormally)
{
    auto parameters = potentialSweep({0.0, 0.5});
    // Quantity 8, the electrode area, which no step stores.
    parameters->characterizations.characterizations.insert({8, true, false});
    cmd::SweepManager m(config, parameters, std::make_shared<ScriptedFactory>(journal, std::set<double>{}),
                        std::make_shared<cmd::SimpleSweeper>(), &mapping, &info);
    std::string log;
    // The steps themselves succeed. A missing quantity in the evaluation is logged and recorded,
    // but run() returns normally.
    const std::string out = stdoutDuring([&] { log = logDuring([&] { EXPECT_NO_THROW(m.run()); }); });
    const auto at = log.find("failed to process sweep results - ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_LT(at, log.find("attention! sweep results are not generated!"));
    EXPECT_LT(log.find("attention! sweep results are not generated!"),
              log.find("sweep manager shutdown after failure"));
    EXPECT_EQ(log.find("shutdown after successful run"), std::string::npos);
    ASSERT_EQ(info.exceptionInfos.size(), 1u);
    // The same text goes to standard output, built from the recorded exception.
    EXPECT_NE(out.find("error: caught exception in main kernel (failed to process sweep results - " +
                       info.exceptionInfos[0].what + ")\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(config.outputDirectory / "sweepResult.txt"));
}

TEST_F(SweepFixture, SignalAfterTheLastStepEndsTheSweepWithoutItsResults)
{
    auto factory = std::make_shared<ScriptedFactory>(journal, std::set<double>{});
    // 1.0 is the last value, so all steps have run by the time the interruption is noticed.
    factory->interruptedAfter = {1.0};
    cmd::SweepManager m(config, potentialSweep({0.0, 0.5, 1.0}), factory, std::make_shared<cmd::SimpleSweeper>(),
                        &mapping, &info);
    std::string log;
    stdoutDuring([&] {
        log = logDuring([&] { EXPECT_EQ(messageOf<RunInterrupted>([&] { m.run(); }), "run interrupted by SIGTERM"); });
    });
    // The flag and the handler belong to the whole process; left in place they would interrupt the
    // tests that follow.
    clearInterruption();
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(journal.ran, (std::vector<double>{0.0, 0.5, 1.0}));
    // Neither written nor taken for a failure of the result processing.
    EXPECT_FALSE(fs::exists(config.outputDirectory / "sweepResult.txt"));
    EXPECT_EQ(log.find("shutdown"), std::string::npos) << log;
    EXPECT_TRUE(info.exceptionInfos.empty());
}

TEST_F(SweepFixture, UnwritableSweepResultFileIsAFailureOfTheRun)
{
    auto m = manager({0.0}, std::make_shared<cmd::SimpleSweeper>());
    // A directory takes the name of the result file, so opening the file fails. Unlike a failed
    // evaluation, this reaches the caller as an exception and is not recorded in the info.
    fs::create_directories(config.outputDirectory / "sweepResult.txt");
    std::string log;
    stdoutDuring([&] { log = logDuring([&] { EXPECT_THROW(m.run(), std::runtime_error); }); });
    EXPECT_NE(log.find("unable to open file"), std::string::npos) << log;
    EXPECT_EQ(log.find("shutdown"), std::string::npos) << log;
    EXPECT_TRUE(info.exceptionInfos.empty());
}

} // namespace
