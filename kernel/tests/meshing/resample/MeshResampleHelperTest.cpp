/*
 * Checks the transfer of values from scattered source points to the nodes of a target mesh. The
 * search tree must be built from the source points before interpolating, and the values then come
 * in the same order as those points. Results are stored by node number, whereas collected
 * coordinates follow the node list.
 */
#include <cmath>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>
#include <omp.h>

#include "fem/Mesh.h"
#include "meshing/resample/MeshResampleHelper.h"

namespace meshing {
namespace {

// Each entry is x, y and the node number, which may differ from its position in the list.
std::unique_ptr<fem::Mesh> meshOf(const std::vector<std::array<double, 3>>& nodes)
{
    auto mesh = std::make_unique<fem::Mesh>("m", fem::TopElectrode);
    for (const auto& n : nodes) {
        mesh->getNodes().push_back(std::make_unique<fem::Node>(static_cast<int>(n[2]), n[0], n[1], 0.0));
    }
    return mesh;
}

TEST(MeshResample, WeightsTheThreeNearestByInverseSquaredDistance)
{
    MeshResampleHelper helper;
    helper.buildSearchTree({{1, 0}, {-1, 0}, {0, 2}, {10, 10}});
    // node number 1 at list position 0: the value lands at index 1
    const auto target = meshOf({{0, 0, 1}, {10, 10, 0}});
    std::vector<double> out;
    helper.interpolate({1, 3, 5, 11}, out, *target);
    ASSERT_EQ(out.size(), 2u);
    // Squared distances 1, 1 and 4 give weights 1, 1 and 1/4: (1 + 3 + 5/4) / (9/4) = 7/3. The
    // fourth source is left out.
    EXPECT_NEAR(out[1], 7.0 / 3.0, 1e-15);
    EXPECT_EQ(out[0], 11.0); // coincident: that value alone
}

TEST(MeshResample, FewSourcePointsAreAllWeighted)
{
    MeshResampleHelper helper;
    helper.buildSearchTree({{1, 0}, {-3, 0}});
    std::vector<double> out;
    helper.interpolate({2, 4}, out, *meshOf({{0, 0, 0}}));
    // With two sources at distances 1 and 3 the weights are 1 and 1/9, giving 22/9.
    EXPECT_NEAR(out[0], (2.0 + 4.0 / 9.0) / (1.0 + 1.0 / 9.0), 1e-15);
}

TEST(MeshResample, RefusesEmptySourcesAndBadNodeNumbers)
{
    MeshResampleHelper helper;
    EXPECT_THROW(helper.buildSearchTree({}), std::invalid_argument);
    std::vector<double> out;
    // The refused empty build leaves the helper without a tree, so interpolating is a logic error.
    EXPECT_THROW(helper.interpolate({}, out, *meshOf({{0, 0, 0}})), std::logic_error);
    helper.buildSearchTree({{0, 0}});
    // The number is the output index, so a mesh of one node accepts only number 0.
    EXPECT_THROW(helper.interpolate({1.0}, out, *meshOf({{0, 0, 1}})), std::out_of_range);
    EXPECT_THROW(helper.interpolate({1.0, 2.0}, out, *meshOf({{0, 0, 0}})), std::invalid_argument);
}

TEST(MeshResample, SameMeshReproducesAndThreadCountDoesNotMatter)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::pair<double, double>> points;
    std::vector<double> values;
    for (int i = 0; i < 2000; ++i) {
        nodes.push_back({u(random), u(random), static_cast<double>(i)});
        points.emplace_back(nodes.back()[0], nodes.back()[1]);
        values.push_back(std::sin(7 * nodes.back()[0]) + nodes.back()[1]);
    }
    MeshResampleHelper helper;
    helper.buildSearchTree(points);
    std::vector<double> same;
    helper.interpolate(values, same, *meshOf(nodes));
    // Every target node coincides with a source and takes its value unblended, so exact equality
    // holds.
    EXPECT_EQ(same, values);

    std::vector<std::array<double, 3>> shifted;
    for (int i = 0; i < 3000; ++i) {
        shifted.push_back({u(random), u(random), static_cast<double>(i)});
    }
    const auto target = meshOf(shifted);
    std::vector<double> one;
    std::vector<double> many;
    // The thread setting outlives this test, so it is saved here and put back after both runs.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    helper.interpolate(values, one, *target);
    omp_set_num_threads(4);
    helper.interpolate(values, many, *target);
    omp_set_num_threads(threads);
    // Compared without tolerance: a node's result must not depend on how the work is divided.
    EXPECT_EQ(one, many);
}

TEST(MeshResample, CollectsNodeCoordinatesInListOrder)
{
    // The numbers run against the list order, so sorting by number would swap the pairs.
    const auto mesh = meshOf({{1, 2, 1}, {3, 4, 0}});
    EXPECT_EQ(collectNodeCoordinates(*mesh), (std::vector<std::pair<double, double>>{{1, 2}, {3, 4}}));
}

} // namespace
} // namespace meshing
