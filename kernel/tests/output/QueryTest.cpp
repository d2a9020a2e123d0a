/*
 * Checks the tolerant comparison of doubles, the sorting and grouping of containers in a
 * ContainerQuery, and the in-memory storage. The tests build containers with the few keys they
 * need, pass them through a grouping or query call, and compare group lengths first, so that
 * indexing into a group afterwards is valid. Grouping by time sorts the query it is given, so
 * later reads of that query see the new order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "output/storage/QueryFunctors.h"
#include "storage/MemoryStorage.h"

namespace {

ContainerPtr make(double time, uint32_t iteration = 0, int32_t meshId = 1, int32_t quantity = 0, int32_t type = 2)
{
    auto c = std::make_shared<storage::Container>("c", storage::QuantityIdentifier(type, 0, quantity), 1, meshId, 1);
    c->timeStep = time;
    c->iteration = iteration;
    return c;
}

std::vector<size_t> sizes(const std::vector<ContainerQuery>& groups)
{
    std::vector<size_t> out;
    for (const auto& g : groups)
        out.push_back(g.results.size());
    return out;
}

} // namespace

TEST(AlmostEqual, Table)
{
    const double eps = std::ldexp(1.0, -52);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Near 1 the bound is inclusive: 100 eps apart is equal, 101 eps is not. Next to zero just the
    // subnormal 1e-310 passes, while 1e-300 is a normal number and fails. The infinities need care
    // because inf - inf is NaN, and DBL_MAX - -DBL_MAX overflows to infinity.
    struct Case {
        double a, b;
        bool expected;
    } cases[] = {
        {1.0, 1.0 + 100 * eps, true},
        {1.0, 1.0 + 101 * eps, false},
        {0.0, -0.0, true},
        {0.0, 1e-300, false},
        {0.0, 1e-310, true},
        {nan, nan, false},
        {inf, inf, true},
        {inf, -inf, false},
        {1.0, inf, false},
        {-1.0, 1.0, false},
        {-1e-300, 1e-300, false},
        {1.0, nan, false},
        {DBL_MAX, -DBL_MAX, false},
        {-2.0, -2.0 * (1 + 50 * eps), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(almostEqual(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // The swapped call catches a tolerance scaled by one operand alone, which could answer
        // differently for the two orders.
        EXPECT_EQ(almostEqual(c.b, c.a), c.expected) << c.b << " vs " << c.a;
    }
}

TEST(QueryFunctors, TimeOrderingUsesIterationOnlyForEqualTimes)
{
    EXPECT_TRUE(compareContainersByTime(make(2.0, 1), make(2.0, 3)));
    EXPECT_FALSE(compareContainersByTime(make(2.0, 3), make(2.0, 1)));
    EXPECT_TRUE(compareContainersByTime(make(1.0, 9), make(2.0, 0)));
    EXPECT_FALSE(compareContainersByTime(make(2.0, 0), make(1.0, 9)));
}

TEST(QueryFunctors, NaNTimesSortLastAndGroupingEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A bare < is false both ways for NaN, which would make NaN equivalent to every time and break
    // the strict weak ordering a sort relies on.
    EXPECT_TRUE(compareContainersByTime(make(5.0), make(nan)));
    EXPECT_FALSE(compareContainersByTime(make(nan), make(5.0)));
    ContainerQuery q({make(nan), make(3.0), make(nan), make(1.0), make(3.0)});
    const auto groups = groupByTime(q);
    // Sorted times are 1, 3, 3, NaN, NaN. The two 3s share a group, but NaN is unequal even to
    // itself, so each NaN forms its own group.
    ASSERT_EQ(sizes(groups), (std::vector<size_t>{1, 2, 1, 1}));
    EXPECT_EQ(groups[0].results[0]->timeStep, 1.0);
    EXPECT_EQ(groups[1].results[0]->timeStep, 3.0);
    EXPECT_TRUE(std::isnan(groups[2].results[0]->timeStep));
    EXPECT_TRUE(std::isnan(groups[3].results[0]->timeStep));
}

TEST(QueryFunctors, GroupByTimeSortsInPlaceAndOrdersIterations)
{
    ContainerQuery q({make(2.0), make(1.0, 4), make(0.0), make(1.0, 2)});
    const auto groups = groupByTime(q);
    ASSERT_EQ(sizes(groups), (std::vector<size_t>{1, 2, 1}));
    EXPECT_EQ(groups[1].results[0]->iteration, 2u);
    EXPECT_EQ(groups[1].results[1]->iteration, 4u);
    EXPECT_EQ(q.results.front()->timeStep, 0.0);
    EXPECT_EQ(q.results.back()->timeStep, 2.0);

    // Times within tolerance but not identical are neighbours in different groups.
    const double t = 1.0 + std::ldexp(1.0, -50);
    ContainerQuery near({make(t), make(1.0)});
    EXPECT_EQ(groupByTime(near).size(), 2u);
}

TEST(QueryFunctors, GroupByMeshAndQuantityAscending)
{
    // Mesh ids arrive as 2, 1, 2, 1, so equal keys are not neighbours and must be brought together
    // before the groups are cut.
    ContainerQuery q({make(0, 0, 2, 5), make(0, 0, 1, 3), make(0, 0, 2, 3), make(0, 0, 1, 1)});
    const auto byMesh = groupByMesh(q);
    ASSERT_EQ(sizes(byMesh), (std::vector<size_t>{2, 2}));
    EXPECT_EQ(byMesh[0].results[0]->meshId, 1);
    EXPECT_EQ(byMesh[1].results[0]->meshId, 2);

    const auto byQuantity = groupByCharacterizationQuantity(q);
    ASSERT_EQ(sizes(byQuantity), (std::vector<size_t>{1, 2, 1}));
    EXPECT_EQ(byQuantity[0].results[0]->quantityIdentifier.characterizationQuantity, 1);
    EXPECT_EQ(byQuantity[2].results[0]->quantityIdentifier.characterizationQuantity, 5);

    // An empty query gives no groups at all, not one empty group.
    ContainerQuery empty;
    EXPECT_TRUE(groupByTime(empty).empty());
    EXPECT_TRUE(groupByMesh(empty).empty());
    EXPECT_TRUE(groupByCharacterizationQuantity(empty).empty());
}

TEST(Query, SplitMakesRunsWithoutSorting)
{
    ContainerQuery q({make(0, 0, 1), make(0, 0, 1), make(0, 0, 2), make(0, 0, 1)});
    const auto runs = q.split<fem::MeshIdentifier>(containerMeshKey);
    // Mesh ids 1, 1, 2, 1 give runs of 2, 1 and 1. Mesh 1 appears twice, so one group per key
    // needs sorted input.
    ASSERT_EQ(sizes(runs), (std::vector<size_t>{2, 1, 1}));
    EXPECT_EQ(runs[2].results[0]->meshId, 1);
}

TEST(Query, FilterKeepsOrderAndSortedLeavesSource)
{
    auto a = make(3.0, 0, 1, 0, 1), b = make(2.0, 0, 1, 0, 2), c = make(1.0, 0, 1, 0, 1);
    ContainerQuery q({a, b, c});
    const ContainerQuery s = q.sorted(compareContainersByTime);
    // Shared pointers compare by address, so these checks demand the same container objects, not
    // equal copies.
    EXPECT_EQ(q.results, (std::vector<ContainerPtr>{a, b, c}));
    EXPECT_EQ(s.results, (std::vector<ContainerPtr>{c, b, a}));
    q.filter([](const ContainerPtr& x) { return x->quantityIdentifier.quantityType == 1; });
    EXPECT_EQ(q.results, (std::vector<ContainerPtr>{a, c}));

    ContainerQuery one({a});
    // A single element needs no comparison, so the empty function is not called. After the filter
    // q still holds two containers, and there the call throws.
    EXPECT_NO_THROW(one.sort(ContainerQuery::Less()));
    EXPECT_THROW(q.sort(ContainerQuery::Less()), std::bad_function_call);
    EXPECT_THROW(q.filter(ContainerQuery::Predicate()), std::bad_function_call);
}

TEST(MemoryStorage, StoresSnapshotsAndQueriesShareObjects)
{
    MemoryStorage<storage::Container> storage;
    auto c = make(1.0);
    storage.store(c);
    // A change made after storing must not reach the storage, which keeps its own copy. Query
    // results, in contrast, point at the stored object, so the write through q below shows up in
    // the next query.
    c->timeStep = 99.0;
    ContainerQuery q = storage.queryAll();
    ASSERT_EQ(q.results.size(), 1u);
    EXPECT_EQ(q.results[0]->timeStep, 1.0);
    q.results[0]->timeStep = 5.0;
    EXPECT_EQ(storage.queryAll().results[0]->timeStep, 5.0);
    storage.storeAll(ContainerQuery({make(2.0), make(3.0)}));
    EXPECT_EQ(storage.queryAll().results.size(), 3u);
    storage.clear();
    EXPECT_TRUE(storage.queryAll().results.empty());
}
