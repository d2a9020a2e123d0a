/*
 * Follows a parameter sweep from its value lists to prepared and ordered tasks.
 * CombinationGenerator enumerates the combinations, TaskListBuilder turns each into a set of
 * change requests and passes it to a task factory, and prepareSweepStepDirectory picks a directory
 * for the set and records the step in SimulationInfo. RecordingFactory takes the place of a real
 * factory: it keeps what it receives and prepares the directory itself, so the builder tests cover
 * both stages. The last tests check task ids and the sorting of tasks and steps on their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "cmd/CombinationGenerator.h"
#include "cmd/SortSweepTasks.h"
#include "cmd/SweepDirMapping.h"
#include "cmd/SweepStepDirectory.h"
#include "cmd/TaskListBuilder.h"
#include "info/SimulationInfo.h"

namespace {

namespace fs = boost::filesystem;
using cmd::ChangeRequest;
using Type = ChangeRequest::Type;

input::SweepParameters sweep(const std::string& id, const std::string& target, const std::vector<double>& values)
{
    input::SweepParameters s;
    s.id = id;
    s.target = target;
    s.setValues(values);
    return s;
}

// Reduces a request set to its values in request order, so that expected combinations can be
// written as plain numbers.
std::vector<double> valuesOf(const std::vector<ChangeRequest>& requests)
{
    std::vector<double> values;
    for (const auto& r : requests)
        values.push_back(r.value);
    return values;
}

TEST(CombinationGenerator, OdometerOrderFirstListFastest)
{
    // 2 x 3 values give six combinations. The first list moves on at each step, the second only
    // when the first wraps around.
    auto lists = std::make_shared<std::vector<std::vector<std::string>>>(
        std::vector<std::vector<std::string>>{{"a1", "a2"}, {"b1", "b2", "b3"}});
    cmd::CombinationGenerator<std::string> generator(lists);
    std::vector<std::string> seen;
    while (!generator.isDone()) {
        const auto c = generator.current();
        seen.push_back(c[0] + c[1]);
        generator.advance();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a1b1", "a2b1", "a1b2", "a2b2", "a1b3", "a2b3"}));
    // Once done, a further advance throws; the generator does not start again from the first
    // combination.
    EXPECT_THROW(generator.advance(), std::runtime_error);
    EXPECT_THROW(cmd::CombinationGenerator<std::string>(nullptr), std::invalid_argument);

    // With no lists there is still one combination, the empty one, so the generator is done only
    // after one advance.
    cmd::CombinationGenerator<std::string> none(std::make_shared<std::vector<std::vector<std::string>>>());
    EXPECT_TRUE(none.current().empty());
    none.advance();
    EXPECT_TRUE(none.isDone());
}

// Records what the builder hands over and prepares the step directory as a task does.
class RecordingFactory : public cmd::AbstractTaskFactory {
public:
    std::shared_ptr<cmd::SimulationTask> createTask(const core::Config& config,
                                                    const input::SimulationParameters& parameters,
                                                    const std::vector<ChangeRequest>& requests,
                                                    cmd::SweepDirMapping* mapping, SimulationInfo* info) override
    {
        created.push_back(requests);
        // Adds up the sweeps still present in the parameters each task receives; a total of zero
        // shows that none got any.
        sweepsHandedOver += parameters.sweeps.size();
        directories.push_back(cmd::prepareSweepStepDirectory(config.outputDirectory, requests, mapping, info));
        // The builder tests look only at the number of tasks and at the recordings, so a null task
        // is enough.
        return nullptr;
    }
    // Both vectors grow by one per createTask call, so the same index in each refers to the same
    // task.
    std::vector<std::vector<ChangeRequest>> created;
    std::vector<fs::path> directories;
    std::size_t sweepsHandedOver = 0;
};

// A path that does not exist yet; removed with whatever the test made there.
struct FreshPath {
    // unique_path replaces each % with a random hexadecimal digit. Nothing is created here, which
    // lets the tests check that the code under test made no directory either.
    fs::path path = fs::temp_directory_path() / fs::unique_path("tasklist-%%%%%%%%");
    // remove_all accepts a path that does not exist, so a test that made nothing needs no special
    // case.
    ~FreshPath() { fs::remove_all(path); }
};

TEST(TaskListBuilder, OneTaskPerCombinationWithStepDirectories)
{
    FreshPath dir;
    core::Config config;
    config.outputDirectory = dir.path;
    auto parameters = std::make_shared<input::SimulationParameters>();
    // The potentials are given as 0.5, 0, yet the first task gets 0: the values are in ascending
    // order by the time they are combined.
    parameters->sweeps = {sweep("Condition.Dirichlet.Potential", "top", {0.5, 0}),
                          sweep("Electrode.ElectricTransfer.RSquare", "top", {10, 20, 30})};
    auto factory = std::make_shared<RecordingFactory>();
    cmd::SweepDirMapping mapping;
    SimulationInfo info;
    cmd::TaskListBuilder builder(config, parameters, factory, &mapping, &info);
    EXPECT_EQ(builder.build().size(), 6u);

    ASSERT_EQ(factory->created.size(), 6u);
    // The first sweep varies fastest, as in the generator test, and each set lists its requests in
    // sweep order.
    const std::vector<std::vector<double>> expected = {{0, 10}, {0.5, 10}, {0, 20}, {0.5, 20}, {0, 30}, {0.5, 30}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(valuesOf(factory->created[i]), expected[i]);
        // Directory numbers start at 1, so task 0 writes to sweep_1.
        EXPECT_EQ(factory->directories[i], dir.path / ("sweep_" + std::to_string(i + 1)));
        EXPECT_TRUE(fs::is_directory(factory->directories[i]));
    }
    ASSERT_EQ(info.sweepStepInfos.size(), 6u);
    // Index 3 is the combination {0.5, 20}; its second request is therefore the sheet resistance
    // of 20.
    EXPECT_EQ(info.sweepStepInfos[3].path, (dir.path / "sweep_4").string());
    ASSERT_EQ(info.sweepStepInfos[3].changeRequests.size(), 2u);
    const auto& recorded = info.sweepStepInfos[3].changeRequests[1];
    // The type is recorded as a number, and Electrode has to come out as 3.
    EXPECT_EQ(recorded.type, 3);
    EXPECT_EQ(recorded.value, 20);
    EXPECT_EQ(recorded.identifier, "Electrode.ElectricTransfer.RSquare");
    // The extended id joins identifier and target with an underscore.
    EXPECT_EQ(recorded.extendedId, "Electrode.ElectricTransfer.RSquare_top");
    // A task gets its own values as requests, not a copy of every sweep's value set.
    EXPECT_EQ(factory->sweepsHandedOver, 0u);
}

TEST(TaskListBuilder, TooManyCombinationsAreRefusedBeforeAnythingIsMade)
{
    FreshPath dir;
    core::Config config;
    config.outputDirectory = dir.path;
    std::vector<double> hundred, hundredAndOne;
    // Runs to 100 inclusive: one list gets 0 to 100, which is 101 values, the other stops at 99.
    // Their product, 10100, is just over the limit.
    for (int i = 0; i <= 100; ++i) {
        hundredAndOne.push_back(i);
        if (i < 100)
            hundred.push_back(i);
    }
    auto parameters = std::make_shared<input::SimulationParameters>();
    parameters->sweeps = {sweep("Condition.Dirichlet.Potential", "top", hundred),
                          sweep("Electrode.ElectricTransfer.RSquare", "top", hundredAndOne)};
    auto factory = std::make_shared<RecordingFactory>();
    cmd::SweepDirMapping mapping;
    cmd::TaskListBuilder builder(config, parameters, factory, &mapping, nullptr);
    try {
        builder.build();
        // Reached only when build returns without throwing, which must fail the test.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the sweep has 10100 combinations of values, more than the limit of 10000 per run");
    }
    // The refusal has to come before the first createTask call, since the factory would already
    // create a directory.
    EXPECT_TRUE(factory->created.empty());
    EXPECT_FALSE(fs::exists(dir.path));

    // 100 x 100 is within the limit.
    parameters->sweeps[1] = sweep("Electrode.ElectricTransfer.RSquare", "top", hundred);
    // The limit itself is allowed. Only the combinations are built here, because build would make
    // the factory create 10000 directories.
    EXPECT_EQ(cmd::TaskListBuilder(config, parameters, factory, &mapping, nullptr).buildCombinations().size(), 10000u);
}

TEST(TaskListBuilder, Refusals)
{
    core::Config config;
    auto parameters = std::make_shared<input::SimulationParameters>();
    auto factory = std::make_shared<RecordingFactory>();
    // The parameters hold no sweeps yet; the mapping and info pointers may be null.
    cmd::TaskListBuilder empty(config, parameters, factory, nullptr, nullptr);
    try {
        empty.build();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "calling sweep task builder with empty sweep parameters list");
    }
    // The valid sweep comes first, so an unknown identifier in a later sweep must stop the build
    // before any task is created.
    parameters->sweeps = {sweep("Condition.Dirichlet.Potential", "top", {0}), sweep("Bogus.X", "top", {1})};
    EXPECT_THROW(cmd::TaskListBuilder(config, parameters, factory, nullptr, nullptr).build(), std::logic_error);
    EXPECT_TRUE(factory->created.empty());
}

TEST(SweepStepDirectory, SingleRunAndRepeatedSets)
{
    FreshPath dir;
    SimulationInfo info;
    cmd::SweepDirMapping mapping;
    // An empty request set means a single run: the output directory is returned as it is, not
    // created, and no step is recorded.
    EXPECT_EQ(cmd::prepareSweepStepDirectory(dir.path, {}, &mapping, &info), dir.path);
    EXPECT_FALSE(fs::exists(dir.path));
    EXPECT_TRUE(info.sweepStepInfos.empty());

    const ChangeRequest p(Type::Condition, "Condition.Dirichlet.Potential", "top", {}, 0.5);
    EXPECT_EQ(cmd::prepareSweepStepDirectory(dir.path, {p}, &mapping, &info), dir.path / "sweep_1");
    // An equal set maps to the directory it was given before and does not get a new number.
    EXPECT_EQ(cmd::prepareSweepStepDirectory(dir.path, {p}, &mapping, &info), dir.path / "sweep_1");
    EXPECT_EQ(info.sweepStepInfos.size(), 2u); // the second task records its step too
    // Without a mapping the step writes into the output directory itself.
    EXPECT_EQ(cmd::prepareSweepStepDirectory(dir.path / "plain", {p}, nullptr, nullptr), dir.path / "plain");
    EXPECT_TRUE(fs::is_directory(dir.path / "plain"));
}

TEST(SweepStepDirectory, TaskIds)
{
    // A run without requests has the fixed id 0.
    EXPECT_EQ(cmd::getTaskId({}), 0);
    const ChangeRequest p(Type::Condition, "Condition.Dirichlet.Potential", "top", {"anode"}, 0.5);
    // The exact number is pinned, so any change to how the id is computed shows up here.
    EXPECT_EQ(cmd::getTaskId({p}), -417336251);
    ChangeRequest other = p;
    other.target = "both";
    other.conditions = {};
    EXPECT_EQ(cmd::getTaskId({other}), -417336251); // target and conditions do not enter
    ChangeRequest one = p, nearlyOne = p;
    one.value = 1;
    nearlyOne.value = 1.00001;
    // The value enters the id with limited precision, so two steps with very close values share an
    // id.
    EXPECT_EQ(cmd::getTaskId({one}), cmd::getTaskId({nearlyOne}));
    EXPECT_NE(cmd::getTaskId({one}), cmd::getTaskId({p}));
    // The order of the requests is part of the id.
    EXPECT_NE(cmd::getTaskId({one, p}), cmd::getTaskId({p, one}));
}

// Provides getChangeRequests, the one member the sort needs from a task.
struct FakeTask {
    std::vector<ChangeRequest> requests;
    const std::vector<ChangeRequest>& getChangeRequests() const { return requests; }
};

TEST(SortSweepTasks, PotentialByMagnitudePositiveFirstThenOtherKeys)
{
    std::vector<std::shared_ptr<FakeTask>> tasks;
    // Resistances are added in descending order and potentials from negative to positive, so the
    // input is far from the expected result.
    for (const double r : {20.0, 10.0})
        for (const double v : {-1.0, -0.5, 0.0, 0.5, 1.0})
            tasks.push_back(std::make_shared<FakeTask>(
                FakeTask{{ChangeRequest(Type::Electrode, "Electrode.ElectricTransfer.RSquare", "top", {}, r),
                          ChangeRequest(Type::Condition, "Condition.Dirichlet.Potential", "top", {}, v)}}));
    // Sorts by the size of the potential, then positive before negative, then by resistance: 0.5
    // precedes -0.5, and within each potential 10 precedes 20.
    cmd::sortSweepTasks(tasks);
    std::vector<std::vector<double>> order;
    for (const auto& t : tasks)
        order.push_back(valuesOf(t->requests));
    // The potential key comes first although its request is second.
    EXPECT_EQ(
        order,
        (std::vector<std::vector<double>>{
            {10, 0}, {20, 0}, {10, 0.5}, {20, 0.5}, {10, -0.5}, {20, -0.5}, {10, 1}, {20, 1}, {10, -1}, {20, -1}}));

    std::vector<std::vector<ChangeRequest>> steps;
    for (const double x : {0.3, -0.1, 0.2})
        steps.push_back({ChangeRequest(Type::Mesh, "Mesh.ElementSize", "both", {}, x)});
    // Takes bare request sets instead of tasks. Without a potential the values ascend: 0.3, -0.1,
    // 0.2 becomes -0.1, 0.2, 0.3.
    cmd::sortSweepSteps(steps);
    EXPECT_EQ(steps[0][0].value, -0.1);
    EXPECT_EQ(steps[2][0].value, 0.3);

    std::vector<std::shared_ptr<FakeTask>> none;
    // An empty list must simply pass through.
    cmd::sortSweepTasks(none);
}

} // namespace
