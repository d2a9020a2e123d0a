// Binding, mesh cache and resampling at growing mesh sizes. The first table
// uses a structured triangulation of the unit square; its times are printed
// as ratios against a floor measured in this run: one pass over the node
// coordinates. The second meshes "basicrect" with Netgen up to about a
// million nodes and prints seconds, with a cache hit against meshing again, the node count
// against the estimate the maxnodes check uses, and the smallest angle and largest aspect ratio
// (circumradius over twice the inradius, 1 for an equilateral triangle) of the triangles.
// Usage: bench_meshing [smallest hmax of the second table, default 0.00107]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/logging/LogService.h"
#include "fem/ConditionMap.h"
#include "fem/Mesh.h"
#include "input/MeshParameters.h"
#include "meshing/binders/GeometryMeshBinder.h"
#include "meshing/cache/MeshCache.h"
#include "meshing/layouts/PredefinedGeometryBasicRect.h"
#include "meshing/meshers/NetGenMesher.h"
#include "meshing/resample/MeshResampleHelper.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs f once and returns its wall time from a monotonic clock. Whatever f returns is dropped, so
// callers hand results out through variables captured by reference.
template <class F>
double seconds(F&& f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lays out (n + 1)² nodes row by row, then 4n boundary lines (type 0), then 2n² triangles (type
// 1). For n = 100 that is 10201 nodes, 400 lines and 20000 triangles.
meshing::MeshDefinition gridMesh(int n)
{
    meshing::MeshDefinition m;
    const double h = 1.0 / n;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            // The size is read before the push, so a node's number equals its position in the
            // list. The id lambda below relies on this.
            m.nodes.push_back({static_cast<int>(m.nodes.size()), i * h, j * h, 0.0});
        }
    }
    // Column i, row j to node number. With n = 2, id(1, 2) = 2 * 3 + 1 = 7.
    auto id = [n](int i, int j) { return j * (n + 1) + i; };
    meshing::MeshDefinition::BoundaryConditionDef outer{"outer", 1, {}};
    for (int i = 0; i < n; ++i) {
        // Each pass adds one edge on the bottom, top, left and right side, so the lines don't
        // follow each other around the perimeter.
        for (const auto& [a, b] : {std::pair{id(i, 0), id(i + 1, 0)}, std::pair{id(i, n), id(i + 1, n)},
                                   std::pair{id(0, i), id(0, i + 1)}, std::pair{id(n, i), id(n, i + 1)}}) {
            // Recorded before the push, while the list's size is still the index the new element
            // will get.
            outer.indices.push_back(static_cast<int>(m.elements.size()));
            m.elements.push_back({static_cast<int>(m.elements.size()), 0, {a, b}});
        }
    }
    meshing::MeshDefinition::SubDomainDef domain{"absorber", {}};
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and run
            // counterclockwise.
            for (const auto& tri : {std::vector<int>{id(i, j), id(i + 1, j), id(i + 1, j + 1)},
                                    std::vector<int>{id(i, j), id(i + 1, j + 1), id(i, j + 1)}}) {
                domain.indices.push_back(static_cast<int>(m.elements.size()));
                m.elements.push_back({static_cast<int>(m.elements.size()), 1, tri});
            }
        }
    }
    m.boundaryConditions.push_back(outer);
    m.boundaryConditions.push_back({"corner", 0, {0}});
    m.subDomains.push_back(domain);
    return m;
}

// The start values are neutral for min and max; a mesh without triangles returns them unchanged.
struct Shape {
    double minAngle = 180.0;
    double maxAspect = 0.0;
};

// Uses x and y only and finds nodes by position, not by their stored number. A 3-4-5 triangle
// gives 36.87 degrees and an aspect of 3 * 4 * 5 * 12 / (16 * 36) = 1.25.
Shape shapeOf(const meshing::MeshDefinition& mesh)
{
    Shape shape;
    for (const auto& e : mesh.elements) {
        if (e.type != 1)
            continue;
        const auto& p = mesh.nodes[e.nodes[0]];
        const auto& q = mesh.nodes[e.nodes[1]];
        const auto& r = mesh.nodes[e.nodes[2]];
        // Side a lies opposite p, b opposite q and c opposite r; the law of cosines below depends
        // on this pairing.
        const double a = std::hypot(q.x - r.x, q.y - r.y), b = std::hypot(p.x - r.x, p.y - r.y),
                     c = std::hypot(p.x - q.x, p.y - q.y);
        // Half the cross product of two edges; abs makes the orientation irrelevant.
        const double area = std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
        const double angle = std::min({std::acos((b * b + c * c - a * a) / (2 * b * c)),
                                       std::acos((a * a + c * c - b * b) / (2 * a * c)),
                                       std::acos((a * a + b * b - c * c) / (2 * a * b))});
        shape.minAngle = std::min(shape.minAngle, angle * 180.0 / M_PI);
        // R / (2 r) = a b c (a + b + c) / (16 area^2)
        shape.maxAspect = std::max(shape.maxAspect, a * b * c * (a + b + c) / (16.0 * area * area));
    }
    return shape;
}

void netgenTable(const std::filesystem::path& dir, double smallest)
{
    const auto geometry = meshing::PredefinedGeometryBasicRect().generateGeometry({"x1=1", "x2=1"});
    input::MeshParameters parameters;
    parameters.meshLengthUnit = "mm";
    std::printf("\nnetgen \"basicrect\" 1 x 1 mm, seconds\n");
    std::printf("%8s %10s %8s %10s %10s %10s %10s %10s %10s %8s %8s\n", "hmax", "nodes", "nodes/est", "mesh", "bind",
                "insert", "hit", "blob[MB]", "hit/mesh", "minAngle", "maxAspct");
    for (double hmax : {0.01, 0.0033, 0.0015, 0.00107}) {
        // The sizes descend, so the first one that is too fine ends the table. The slack of 1e-9
        // keeps a size equal to the limit despite rounding; a limit of 0.002 leaves 0.01 and
        // 0.0033.
        if (hmax < smallest * (1.0 - 1e-9))
            break;
        meshing::NetGenMesher mesher;
        mesher.setGeometry(geometry);
        mesher.buildGeometry();
        meshing::MeshDefinition definition;
        std::string text;
        // Only generateMesh is timed; building the geometry above stays outside.
        const double mesh = seconds([&] { definition = mesher.generateMesh(text, 0.0, hmax); });
        fem::ConditionMap conditions;
        const double bind = seconds([&] {
            meshing::GeometryMeshBinder(definition, conditions)
                .createMesh("TopElectrode", fem::TopElectrode, parameters);
        });
        // Insert and lookup share this key, which carries the same geometry text the mesher
        // received.
        MeshCacheKey key;
        key.geometry = geometry;
        key.mesher = "netgen";
        key.hmax = hmax;
        key.maxnumvert = parameters.maxnodes;
        const auto path = dir / "netgen.db";
        // Drops the database of the previous size, so the insert starts on a new file and the file
        // size below belongs to this mesh alone.
        std::filesystem::remove(path);
        // The cache is local to the lambda, so opening and destroying it count towards the time.
        const double insert = seconds([&] {
            MeshCache cache;
            // The 64-bit type is needed: shifting a 32-bit int by 40 would be undefined.
            cache.setMaxSize(std::int64_t{1} << 40);
            cache.open(path.string());
            cache.insert(key, definition);
        });
        meshing::MeshDefinition cached;
        bool found = false;
        // A second cache object opens the file again, so nothing held by the inserting object can
        // answer the lookup.
        const double hit = seconds([&] {
            MeshCache cache;
            cache.open(path.string());
            found = cache.lookup(key, cached);
        });
        // Size of the whole database file in units of 10^6 bytes, not just of the stored mesh.
        const double blob = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        const Shape shape = shapeOf(definition);
        // No area factor is needed because the rectangle measures 1 x 1 mm. Halving hmax
        // quadruples the estimate.
        const double estimate = meshing::kNetgenNodesPerCell / (hmax * hmax);
        // The cached mesh is compared in full with the generated one, outside the timings; a miss
        // or any difference adds the remark at the end of the row.
        std::printf("%8.5f %10zu %8.3f %10.3f %10.3f %10.3f %10.3f %10.1f %10.3f %8.2f %8.3f%s\n", hmax,
                    definition.nodes.size(), definition.nodes.size() / estimate, mesh, bind, insert, hit, blob,
                    hit / mesh, shape.minAngle, shape.maxAspect, found && cached == definition ? "" : "  (no hit!)");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Text that atof can't read gives 0, which lets all four sizes run.
    const double smallest = argc > 1 ? std::atof(argv[1]) : 0.00107;
    // The process id keeps runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("vanto_bench_mesh_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    logging::LogService::setLogFile((dir / "vanto.log").string()); // the binder's region report
    // One key serves all three grids, although they don't come from Netgen. That works because
    // each size gets its own database file.
    MeshCacheKey key;
    key.geometry = meshing::PredefinedGeometryBasicRect().generateGeometry({"x1=1", "x2=1"});
    key.mesher = "netgen";
    key.hmax = 1.0;
    input::MeshParameters parameters;
    std::printf("%10s %10s %10s %10s %10s %10s %10s\n", "nodes", "floor[s]", "bind", "insert", "hit", "resample",
                "hit/insert");
    // Gives 10201, 90601 and 1002001 nodes.
    for (int n : {100, 300, 1000}) {
        const auto definition = gridMesh(n);
        fem::ConditionMap conditions;
        std::shared_ptr<fem::Mesh> mesh;
        double sum = 0.0;
        // The sum is used in the printf below, so the compiler can't drop the loop. Coordinates
        // are never negative here, so the "!" doesn't appear.
        const double floor = seconds([&] {
            for (const auto& node : definition.nodes) {
                sum += node.x * node.y;
            }
        });
        const double bind = seconds([&] {
            mesh = meshing::GeometryMeshBinder(definition, conditions)
                       .createMesh("TopElectrode", fem::TopElectrode, parameters);
        });
        const auto path = dir / ("cache" + std::to_string(n) + ".db");
        const double insert = seconds([&] {
            MeshCache cache;
            cache.setMaxSize(std::int64_t{1} << 40);
            cache.open(path.string());
            cache.insert(key, definition);
        });
        meshing::MeshDefinition cached;
        const double hit = seconds([&] {
            MeshCache cache;
            cache.open(path.string());
            cache.lookup(key, cached);
        });
        std::vector<double> values(definition.nodes.size(), 1.0);
        std::vector<double> out;
        // Times building the tree and interpolating together. The mesh supplies both the source
        // points and the targets.
        const double resample = seconds([&] {
            meshing::MeshResampleHelper helper;
            helper.buildSearchTree(meshing::collectNodeCoordinates(*mesh));
            helper.interpolate(values, out, *mesh);
        });
        // Guards the divisions below when the clock sees no time pass.
        const double f = floor > 0 ? floor : 1e-9;
        std::printf("%10zu %10.2e %10.0f %10.0f %10.0f %10.0f %10.3f%s\n", definition.nodes.size(), f, bind / f,
                    insert / f, hit / f, resample / f, hit / insert, sum < 0 ? "!" : "");
    }
    netgenTable(dir, smallest);
    // Must come last: the databases and the log lie in this folder.
    std::filesystem::remove_all(dir);
    return 0;
}
