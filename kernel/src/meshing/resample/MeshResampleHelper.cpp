/*
 * Interpolates values given at scattered points onto mesh nodes through a spatial index.
 * buildSearchTree has to run first; it stores each point with its position in the input, and
 * interpolate uses that position to look up the source value. The tree depends on the coordinates
 * alone, so one build serves any number of value sets in the same point order.
 */
#include "meshing/resample/MeshResampleHelper.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "fem/Mesh.h"
#include "platform/Threads.h"

namespace meshing {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Value = std::pair<Point, std::size_t>;

// A target this close to a source point takes its value unweighted.
constexpr double kCoincidence = 1000.0 * std::numeric_limits<double>::epsilon();

} // namespace

// Defined here so that the header needs no Boost; the constructor and destructor are defined below
// it because unique_ptr needs the complete type to delete the tree.
struct MeshResampleHelper::Tree {
    bgi::rtree<Value, bgi::rstar<16>> rtree;
};

MeshResampleHelper::MeshResampleHelper() = default;
MeshResampleHelper::~MeshResampleHelper() = default;

void MeshResampleHelper::buildSearchTree(const std::vector<std::pair<double, double>>& points)
{
    if (points.empty()) {
        throw std::invalid_argument("mesh resampling: the source holds no points");
    }
    std::vector<Value> values;
    values.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        values.emplace_back(Point(points[i].first, points[i].second), i);
    }
    // Bulk loading: a million points in a fraction of the time of one-by-one insertion.
    tree_ = std::make_unique<Tree>(Tree{bgi::rtree<Value, bgi::rstar<16>>(values.begin(), values.end())});
    sourceCount_ = points.size();
}

void MeshResampleHelper::interpolate(const std::vector<double>& sourceValues, std::vector<double>& output,
                                     const fem::Mesh& target) const
{
    if (!tree_) {
        throw std::logic_error("mesh resampling: no source points");
    }
    // Positions stored in the tree index sourceValues unchecked later on, so the sizes must agree
    // here.
    if (sourceValues.size() != sourceCount_) {
        throw std::invalid_argument("mesh resampling: " + std::to_string(sourceValues.size()) + " source values for " +
                                    std::to_string(sourceCount_) + " source points");
    }
    const auto& nodes = target.getNodes();
    const auto count = static_cast<long>(nodes.size());
    // Checked before the parallel loop, because an exception must not leave an OpenMP region and
    // the loop writes to output by node number without a check.
    for (const auto& node : nodes) {
        if (node->getIndex() < 0 || node->getIndex() >= count) {
            throw std::out_of_range("mesh resampling: node number " + std::to_string(node->getIndex()) +
                                    " outside 0.." + std::to_string(count - 1));
        }
    }
    output.assign(nodes.size(), 0.0);
    const auto& rtree = tree_->rtree;
    // A nearest-neighbour query costs about a microsecond: a thread pays off from a few thousand nodes.
    const int threads = platform::threadsFor(static_cast<std::size_t>(count), 4096);
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads)
    for (long i = 0; i < count; ++i) {
        const fem::Node& node = *nodes[i];
        const double x = node.getX();
        const double y = node.getY();
        Value neighbours[3];
        // The query returns how many points it found, fewer than 3 for a smaller source, so end
        // bounds the valid entries. Their order is not relied on.
        Value* end = neighbours + rtree.query(bgi::nearest(Point(x, y), 3), neighbours);
        double sum = 0.0;
        double weights = 0.0;
        double value = 0.0;
        bool coincident = false;
        // nearest first, so a coincident source point is met before any other
        std::sort(neighbours, end, [&](const Value& a, const Value& b) {
            return bg::comparable_distance(a.first, Point(x, y)) < bg::comparable_distance(b.first, Point(x, y));
        });
        for (Value* v = neighbours; v != end; ++v) {
            const double dx = x - bg::get<0>(v->first);
            const double dy = y - bg::get<1>(v->first);
            const double d = std::sqrt(dx * dx + dy * dy);
            // Leaving here also keeps a zero distance out of the division below. The threshold is
            // absolute, in coordinate units.
            if (d < kCoincidence) {
                value = sourceValues[v->second];
                coincident = true;
                break;
            }
            // Distances 1, 2, 2 with values 10, 20, 30 get weights 1, 0.25, 0.25: the sum 22.5
            // over 1.5 gives 15.
            const double w = 1.0 / (d * d);
            sum += w * sourceValues[v->second];
            weights += w;
        }
        output[node.getIndex()] = coincident ? value : sum / weights;
    }
}

// Source values paired with these points must follow the node list too, whereas interpolate stores
// its output by node number; the two orders agree only where each node's number is its list
// position.
std::vector<std::pair<double, double>> collectNodeCoordinates(const fem::Mesh& mesh)
{
    std::vector<std::pair<double, double>> coordinates;
    coordinates.reserve(mesh.getNodes().size());
    for (const auto& node : mesh.getNodes()) {
        coordinates.emplace_back(node->getX(), node->getY());
    }
    return coordinates;
}

} // namespace meshing
