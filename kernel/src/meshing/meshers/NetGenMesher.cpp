/*
 * Turns the geometry held by a mesher into a Netgen 2D geometry text, has the mesher helper
 * process mesh it, and converts the points, segments and triangles that come back into a
 * MeshDefinition with named boundaries and subdomains. generateMesh drives the run: range and
 * node-count checks first, then the text, the number of uniform halvings, the helper process,
 * decoding and checking of its result, and the conversion. The text and the conversion both number
 * boundaries and domains through GeometryTables, which is how numbers turn back into names.
 */
#include "meshing/meshers/NetGenMesher.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "core/AlmostEqual.h"
#include "core/Interruption.h"
#include "core/logging/LogService.h"
#include "meshing/meshers/MesherLimits.h"
#include "meshing/meshers/NetgenMesh.h"
#include "platform/ChildProcess.h"

namespace meshing {

namespace {

// Domain numbers: 0 lies outside the geometry, 1 is area without a name, and a subdomain of
// ordinal n gets n + 2, so ordinal 0 is domain 2.
constexpr int kOutsideDomain = 0;
constexpr int kUnnamedDomain = 1;
constexpr int kNoBoundary = 1;
// Stands for "no name" in both numberings; generateMesh leaves boundaries and domains that carry
// it out of the named lists.
const char* const kNone = "none";
// Netgen's own limit of the mesh size in a domain of its 2D geometry file.
constexpr double kNetgenDomainMaxh = 1000.0;

// Which domain lies left and right of every edge.
struct EdgeSides {
    // Both vectors are indexed like the geometry's edges and hold domain numbers; -1 marks a side
    // not yet assigned.
    std::vector<int> left;
    std::vector<int> right;
};

} // namespace

namespace {

// Maps edges and polygons to the numbers of the Netgen text, and numbers back to names. It refers
// to the mesher but holds its own map of ordinals, taken at construction, so the mesher must
// outlive it and a change of the groups calls for a new object.
class GeometryTables {
public:
    explicit GeometryTables(const MesherBaseclass& mesher) : mesher_(mesher), ordinals_(mesher.subdomainOrdinals()) {}

    int domainOf(const GeometryPolygon& polygon) const { return MesherBaseclass::polygonDomain(polygon, ordinals_); }

    // Throws std::out_of_range for a name without an ordinal.
    int ordinalOf(const std::string& name) const { return ordinals_.at(name); }

    // -bc number of an edge: 1 outside every boundary group, else position + 2.
    int boundaryOf(int edge) const
    {
        // Groups of type 1 are written as materials, so an edge found in such a group counts as
        // having no boundary. An edge in group 3 of another type gets 5, and boundaryName(5) reads
        // groups[3] again.
        const int g = mesher_.findGroupOfEdge(edge);
        if (g >= 0 && mesher_.geometry().groups[g].type != 1) {
            return g + 2;
        }
        return kNoBoundary;
    }

    // Inverse of boundaryOf. It takes only numbers that boundaryOf returned, since number - 2
    // indexes the groups without a range check.
    std::string boundaryName(int number) const
    {
        return number == kNoBoundary ? kNone : mesher_.geometry().groups[number - 2].name;
    }

    // Name of a domain as the materials section gives it.
    std::string domainName(int domain) const
    {
        if (domain == kUnnamedDomain) {
            return kNone;
        }
        // Undoes the + 2 of the materials section. A number that matches no ordinal still gets a
        // name of its own, such as material9 for 9.
        for (const auto& [name, ordinal] : ordinals_) {
            if (ordinal + 2 == domain) {
                return name;
            }
        }
        return "material" + std::to_string(domain);
    }

private:
    const MesherBaseclass& mesher_;
    std::map<std::string, int> ordinals_;
};

// Finds the domain on each side of every edge from the polygons that use the edge. Nested polygons
// may share an edge: the innermost one then gives the domain on its side, and the outermost one
// leads to the domain beyond it. Throws std::runtime_error when a side stays undetermined.
EdgeSides findEdgeSides(const MesherBaseclass& mesher, const GeometryTables& tables,
                        const std::vector<GeometryPolygon>& polygons)
{
    const auto& edges = mesher.geometry().edges;
    EdgeSides sides{std::vector<int>(edges.size(), -1), std::vector<int>(edges.size(), -1)};
    std::vector<std::vector<int>> polygonsOfEdge(edges.size());
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        for (int e : polygons[p].edges) {
            if (e >= 0 && static_cast<std::size_t>(e) < edges.size()) {
                auto& list = polygonsOfEdge[e];
                // A polygon that names an edge twice must be listed once, because the numbers of
                // outer and inner polygons select the case below.
                if (std::find(list.begin(), list.end(), static_cast<int>(p)) == list.end()) {
                    list.push_back(static_cast<int>(p));
                }
            }
        }
    }
    const auto holds = [](const std::vector<int>& list, int value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    };
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const auto& at = polygonsOfEdge[e];
        std::vector<int> outer;
        std::vector<int> inner;
        // Only relations among the polygons on this edge count. If B is a child of A and both use
        // the edge, A is outer and B is inner; a polygon alone on the edge is both.
        for (int p : at) {
            bool childOfOther = false;
            bool parentOfOther = false;
            for (int q : at) {
                if (q == p) {
                    continue;
                }
                childOfOther = childOfOther || holds(polygons[q].children, p);
                parentOfOther = parentOfOther || holds(polygons[q].parents, p);
            }
            if (!childOfOther) {
                outer.push_back(p);
            }
            if (!parentOfOther) {
                inner.push_back(p);
            }
        }
        const int u = edges[e].nodes.at(0);
        const int v = edges[e].nodes.at(1);
        // Where u precedes v in a polygon's ring, the polygon's domain goes left of the edge and
        // what lies beyond it right; otherwise the sides swap. This needs the same ring
        // orientation for all polygons.
        const auto reversed = [&](const GeometryPolygon& polygon) { return mesher.precedesInRing(u, v, polygon); };
        // The polygons are taken as nested on one side of the edge. The other side belongs to
        // whatever surrounds the outer one: its parent's domain, or the outside when it is marked
        // isOuter.
        if (outer.size() == 1 && inner.size() == 1) {
            const GeometryPolygon& k = polygons[outer[0]];
            const GeometryPolygon& x = polygons[inner[0]];
            int outside = kOutsideDomain;
            if (!k.isOuter) {
                // With no parent or several, the domain around the polygon is ambiguous, so the
                // run stops instead of picking one.
                if (k.parents.size() != 1) {
                    throw std::runtime_error("Polygon is directly inside more than one polygon");
                }
                outside = tables.domainOf(polygons.at(k.parents[0]));
            }
            (reversed(k) ? sides.right : sides.left)[e] = outside;
            (reversed(x) ? sides.left : sides.right)[e] = tables.domainOf(x);
        } else if (outer.size() == 2 && inner.size() == 2) {
            // Two neighbours, or two nested stacks, share the edge, and each innermost polygon
            // fills its own side. If both claim the same side, the other stays at -1 and the loops
            // below throw.
            for (int p : inner) {
                (reversed(polygons[p]) ? sides.left : sides.right)[e] = tables.domainOf(polygons[p]);
            }
        } else {
            throw std::runtime_error("Error in detecting outermost and innermost polygon of an edge");
        }
    }
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (sides.left[e] < 0) {
            throw std::runtime_error("Unknown subdomain left of edge " + std::to_string(e));
        }
    }
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (sides.right[e] < 0) {
            throw std::runtime_error("Unknown subdomain right of edge " + std::to_string(e));
        }
    }
    return sides;
}

// Exact text of a double for the helper's command line.
std::string realText(double value)
{
    // 17 significant digits are enough to restore any double when the text is parsed; 0.1 becomes
    // 0.10000000000000001.
    std::ostringstream out;
    out << std::setprecision(17) << value;
    return out.str();
}

// Default stream formatting drops trailing zeros: 600000 ms gives 600, 1500 ms gives 1.5.
std::string secondsText(std::chrono::milliseconds time)
{
    std::ostringstream out;
    out << static_cast<double>(time.count()) / 1000.0;
    return out.str();
}

// A std::set iterates in ascending order without duplicates, so copying it is all the sorting
// needed.
std::vector<int32_t> sorted(const std::set<int32_t>& ids) { return {ids.begin(), ids.end()}; }

// Returns the last count lines without the line ends after them, or the whole text if it has
// fewer. Each round steps back to the previous line feed: for the lines a, b, c and count 2 the
// search stops at the line feed after a, and b and c are returned.
std::string lastLines(const std::string& text, int count)
{
    std::size_t pos = text.size();
    while (pos > 0 && (text[pos - 1] == '\n' || text[pos - 1] == '\r')) {
        --pos;
    }
    const std::size_t end = pos;
    for (int i = 0; i < count && pos > 0; ++i) {
        pos = text.rfind('\n', pos - 1);
        if (pos == std::string::npos) {
            pos = 0;
            break;
        }
    }
    return text.substr(pos == 0 ? 0 : pos + 1, end - (pos == 0 ? 0 : pos + 1));
}

} // namespace

// Positions of vertices and edge nodes become Netgen point numbers by adding 1. hmin is both input
// and output, so a caller must go on with the value it has after this call. Throws
// std::runtime_error when an edge side cannot be determined or the refinement data do not fit
// together.
std::string NetGenMesher::buildGeometryText(double& hmin, double hmax) const
{
    const GeometryTables tables(*this);
    const std::vector<GeometryPolygon> polygons = buildPolygons();
    const EdgeSides sides = findEdgeSides(*this, tables, polygons);

    std::ostringstream out;
    out << std::setprecision(17);
    out << "# keyword for 2D geometry, version 2 \n"
        << "splinecurves2dv2\n\n"
        << "# a global grading factor\n"
        << "2\n\n"
        << "# the points (point number, x and y coordinates)\n"
        << "points\n";
    const auto& vertices = geometry_.vertices;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        out << std::setw(8) << i + 1 << std::setw(24) << vertices[i].x << std::setw(24) << vertices[i].y << "\n";
    }

    // Local sizes of a refinement step: points that no segment uses, each
    // limiting the mesh size around it. Netgen of this version ignores a
    // mesh-size file, but keeps these.
    const auto& refinement = refinement_;
    if (refinement.refinedStep && !refinement.targetSizes.empty()) {
        // Sizes and coordinates are matched by index, so lists of unequal length would put sizes
        // at the wrong places.
        if (refinement.targetSizes.size() != refinement.nodeCoordinates.size()) {
            throw std::runtime_error(
                "Internal error: Number of nodes in mesh is different from number of refinement factors");
        }
        // Size points are numbered on from the vertices: with 4 vertices the first gets 5. A
        // skipped size uses up no number, so the numbering has no gaps.
        std::size_t number = vertices.size();
        for (std::size_t k = 0; k < refinement.targetSizes.size(); ++k) {
            const double h = refinement.targetSizes[k];
            // The negated comparison also rejects NaN, which a test for h <= 0.0 would let
            // through.
            if (!(h > 0.0) || !std::isfinite(h)) {
                continue;
            }
            // The helper gets hmin next to these sizes, so it must not stay above one of them:
            // with hmin 0.1 and a target of 0.02 it becomes 0.02.
            hmin = std::min(hmin, h);
            out << std::setw(8) << ++number << std::setw(24) << refinement.nodeCoordinates[k].first << std::setw(24)
                << refinement.nodeCoordinates[k].second << " -maxh=" << h << "\n";
        }
    }

    out << "\n# boundary curves\nsegments\n";
    const auto& edges = geometry_.edges;
    // Every edge gives one segment, in order and with none skipped, because generateMesh takes a
    // returned segment number minus 1 as the edge index.
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const int bc = tables.boundaryOf(static_cast<int>(e));
        out << std::setw(8) << sides.left[e] << std::setw(8) << sides.right[e] << std::setw(8) << 2 << std::setw(8)
            << edges[e].nodes[0] + 1 << std::setw(8) << edges[e].nodes[1] + 1 << "  "
            << "-bc=" << bc << " -bcname=" << tables.boundaryName(bc) << "\n";
    }

    // Netgen limits the mesh size in every domain to 1000 unless the domain says otherwise.
    const std::string domainSize = hmax > kNetgenDomainMaxh ? " -maxh=" + realText(hmax) : "";
    // Domain 1 is listed even when every polygon has a name. With hmax 2500 its line ends in
    // -maxh=2500; with hmax 500, or the default 0, it carries no size.
    out << "\nmaterials\n" << std::setw(8) << 1 << " none" << domainSize << "\n";
    for (const auto& group : geometry_.groups) {
        if (group.type == 1) {
            out << std::setw(8) << tables.ordinalOf(group.name) + 2 << " " << group.name << domainSize << "\n";
        }
    }
    return out.str();
}

namespace {

// Estimated node count above which Netgen meshes coarser and refines uniformly: a node of its
// direct mesh costs about fifty times one made by halving, and above this size the coarse mesh
// still has hundreds of nodes.
constexpr double kNetgenHalvingNodes = 2e4;
// Most uniform refinements of one mesh (the mesher helper accepts no more).
constexpr int kNetgenMostRefinements = 3;

// Coordinates beyond this (in the geometry's length unit) Netgen meshes slowly and wrongly: a
// square of side 1e10 at hmax L/20 got 7 % more points than one of side 1e9, 3e10 2.5 times as
// many, 3e11 ran 10 s for 1715 points, 1e12 gave none or did not end.
constexpr double kNetgenLargestCoordinate = 1e9;

// Tests the largest absolute coordinate, not the extent, so a small shape around x = 2e9 is
// refused as well. A geometry without vertices passes.
void checkCoordinateRange(const GeometryDefinition& geometry)
{
    double largest = 0.0;
    for (const auto& v : geometry.vertices) {
        largest = std::max({largest, std::abs(v.x), std::abs(v.y)});
    }
    if (largest > kNetgenLargestCoordinate) {
        std::ostringstream text;
        text << std::setprecision(3) << "Netgen mesher: the geometry reaches " << largest
             << " from the origin, more than the " << kNetgenLargestCoordinate
             << " that Netgen meshes reliably; not meshed: give the geometry in a larger meshLengthUnit";
        throw std::invalid_argument(text.str());
    }
}

// The result file of the helper: read only when its size fits a mesh of a few times maxNodes
// points (a larger mesh is refused with its count once read), and the helper's memory (it builds
// the whole result in memory before it writes it).
std::string readResult(const std::string& file, int maxNodes, std::uint64_t morePoints, std::uint64_t helperMemory)
{
    // per point: 2 coordinates, about 2 triangles of 4 numbers, at most 1 segment of 3
    constexpr std::uint64_t kBytesPerPoint = 16 + 2 * 16 + 12;
    // The fixed fields and the four vector lengths take 56 bytes; the rest leaves room for the
    // failure text.
    constexpr std::uint64_t kOverhead = 1 << 20;
    constexpr std::uint64_t kMeshesPerBound = 4;
    // A negative maxNodes counts as 0 instead of wrapping to a huge unsigned number. The cap of
    // 2^40 points keeps the product with 60 bytes per point within 64 bits.
    const std::uint64_t points =
        std::min<std::uint64_t>(kMeshesPerBound * static_cast<std::uint64_t>(std::max(maxNodes, 0)) + morePoints,
                                std::uint64_t{1} << 40);
    // For maxNodes 10000 and no further points this gives 1048576 + 60 * 40000 = 3448576 bytes.
    std::uint64_t bound = kOverhead + kBytesPerPoint * points;
    if (helperMemory > 0) {
        bound = std::min(bound, helperMemory);
    }
    // Opening at the end lets tellg give the size before anything is allocated. Should tellg fail,
    // its -1 becomes a huge unsigned number, which the bound refuses.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        throw std::runtime_error("Netgen mesher: the mesher helper vanto-mesher left no result");
    }
    const auto size = static_cast<std::uint64_t>(in.tellg());
    if (size > bound) {
        throw std::runtime_error("Netgen mesher: the result of the mesher helper vanto-mesher is " + byteText(size) +
                                 ", more than the " + byteText(bound) + " that a mesh near maxnodes " +
                                 std::to_string(maxNodes) + " can take; not read");
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(data.data(), static_cast<std::streamsize>(size))) {
        throw std::runtime_error("Netgen mesher: cannot read the result of the mesher helper vanto-mesher");
    }
    return data;
}

} // namespace

// For a result n the coarse mesh is made at 2^n times hmax. Example: an estimate of 50000 with
// hmax 0.1 and a shortest edge of 2 gets the first halving; 0.1 * 4 = 0.4 is within the quarter
// edge of 0.5, 0.1 * 8 = 0.8 is not, so the result is 2.
int netgenRefinements(double estimate, double hmax, double shortestEdgeLength)
{
    // Written negated so that a NaN estimate also takes the direct route.
    if (!(estimate > kNetgenHalvingNodes)) {
        return 0;
    }
    // Netgen's time per node grows with the mesh and most of it goes into the optimisation passes;
    // uniform halving keeps the optimised shapes. The coarse size stays at most a quarter of the
    // shortest geometry edge beyond the first halving, so that small features keep a mesh of their
    // own instead of a few flat triangles halved into many.
    int refinements = 1;
    // The first halving is granted without looking at the edges. Each further one is tested with
    // the coarse size it would lead to, hence refinements + 1.
    while (refinements < kNetgenMostRefinements &&
           hmax * std::ldexp(1.0, refinements + 1) <= 0.25 * shortestEdgeLength) {
        ++refinements;
    }
    return refinements;
}

NetGenMesher::NetGenMesher(const platform::ProcessLimits& limits) : limits_(limits) {}

MeshDefinition NetGenMesher::generateMesh(std::string& geometryText, double hmin, double hmax, int maxNodes)
{
    checkCoordinateRange(geometry_);
    // hmin is left at its default of 0, so the target sizes of a refinement step count in full.
    // This agrees with buildGeometryText, which lowers hmin to the smallest of them.
    checkNodeEstimate("Netgen", *this, hmax, maxNodes, kNetgenNodesPerCell);
    // Has to run before the helper starts, as it may lower hmin and the lowered value goes on the
    // command line.
    geometryText = buildGeometryText(hmin, hmax);
    // Small meshes, and the graded meshes of refinement steps, keep the direct route.
    const int refinements =
        refinement_.refinedStep
            ? 0
            : netgenRefinements(interiorNodeCount(*this, hmax, kNetgenNodesPerCell), hmax, shortestEdgeLength(geometry_));
    // Built from the same unchanged geometry as the tables inside buildGeometryText, so the
    // numbers in the result mean the same here.
    const GeometryTables tables(*this);

    NetgenMesh netgen;
    {
        // The result must be decoded into netgen inside this block, while the directory object is
        // alive.
        platform::TemporaryDirectory directory("vanto-netgen");
        const std::string file = (directory.path() / "geometry.in2d").string();
        const std::string resultFile = (directory.path() / "mesh.bin").string();
        {
            // The inner block closes the file before the helper opens it. The flush makes a failed
            // write show up here rather than as a failure of the mesher.
            std::ofstream out(file, std::ios::binary);
            out << geometryText;
            if (!out.flush()) {
                throw std::runtime_error("Netgen mesher: cannot write " + file);
            }
        }
        // hmax is passed as the final size, not as the coarse one; the number of halvings follows
        // as a last argument only when there are any.
        const platform::ProcessResult run = platform::runHelper(
            refinements > 0 ? std::vector<std::string>{"netgen", file, realText(hmin), realText(hmax), resultFile,
                                                       std::to_string(refinements)}
                            : std::vector<std::string>{"netgen", file, realText(hmin), realText(hmax), resultFile},
            directory.path(), limits_);
        // Tested first, so that an interruption surfaces as such and not as a failure of the
        // mesher.
        if (run.interrupted) {
            throwIfInterrupted();
        }
        const std::string console = run.output.empty() ? "" : "\n" + lastLines(run.output, 10);
        if (run.timedOut) {
            throw std::runtime_error("Netgen mesher failed: it did not finish within " + secondsText(limits_.time) +
                                     " s and was stopped (the mesher's time limit); raise hmax" + console);
        }
        // Specific causes are tested before the bare signal and exit code: a helper that died by a
        // signal after printing bad_alloc is reported as out of memory, with advice, instead of by
        // its signal number.
        if (run.exitCode == platform::kHelperOutOfMemory ||
            (run.signal != 0 && run.output.find("bad_alloc") != std::string::npos)) {
            throw std::runtime_error("Netgen mesher failed: it ran out of its memory limit of " +
                                     byteText(platform::effectiveMemoryLimit(limits_)) +
                                     "; raise hmax or lower maxnodes" + console);
        }
        if (run.signal != 0) {
            throw std::runtime_error("Netgen mesher failed: terminated by signal " + std::to_string(run.signal) + " (" +
                                     ::strsignal(run.signal) + ")" + console);
        }
        if (run.exitCode != 0) {
            throw std::runtime_error("Netgen mesher failed: ended without a result, exit code " +
                                     std::to_string(run.exitCode) + console);
        }
        // The size points of a refinement step take up room in the point list though no element
        // uses them, so the size bound must allow for them on top of maxNodes.
        const std::uint64_t localSizePoints = refinement_.refinedStep ? refinement_.targetSizes.size() : 0;
        netgen = decodeNetgenMesh(readResult(resultFile, maxNodes, localSizePoints + geometry_.vertices.size(),
                                             platform::effectiveMemoryLimit(limits_)));
        // A failed run's arrays are dropped below, so only a successful result is checked. The
        // conversion relies on this, as it indexes with the point numbers without testing them.
        if (netgen.status == 0) {
            checkNetgenMesh(netgen);
        }
        // An empty mesh, not an exception, tells the caller that Netgen gave up; geometryText is
        // already filled by then.
        if (netgen.status != 0) {
            logging::LogService::log("Netgen could not mesh the geometry: " + netgen.failure + console);
            return {};
        }
        if (refinements > 0) {
            std::ostringstream note;
            note << std::setprecision(3) << "Netgen: " << netgen.coarsePoints << " points at " << (1 << refinements)
                 << " x hmax in " << netgen.meshSeconds << " s, halved " << refinements << " times to "
                 << netgen.points.size() / 2 << " points in " << netgen.refineSeconds << " s";
            logging::LogService::log(note.str());
        }
    }

    const std::size_t pointCount = netgen.points.size() / 2;
    // Only points that carry an element become nodes (the local-size points
    // of a refinement step carry none); checkNetgenMesh saw every number in range.
    std::vector<int32_t> nodeOfPoint(pointCount + 1, -1);
    // Point numbers start at 1, so slot 0 stays unused. -1 means that no element uses the point; 0
    // marks it as used until the ids replace the marks below.
    const auto use = [&](int32_t p) { nodeOfPoint[p] = 0; };
    for (std::size_t i = 0; i < netgen.segments.size(); i += 3) {
        use(netgen.segments[i]);
        use(netgen.segments[i + 1]);
    }
    for (std::size_t i = 0; i < netgen.triangles.size(); i += 4) {
        use(netgen.triangles[i]);
        use(netgen.triangles[i + 1]);
        use(netgen.triangles[i + 2]);
    }

    // Counts the 0 marks, so it must run before the ids are assigned; after that only the first
    // node would still hold 0.
    const auto nodeCount = static_cast<std::size_t>(
        std::count_if(nodeOfPoint.begin() + 1, nodeOfPoint.end(), [](int32_t n) { return n == 0; }));
    checkMeshedNodeCount("Netgen", *this, nodeCount, hmax, maxNodes);

    MeshDefinition mesh;
    std::map<std::string, std::set<int32_t>> namedNodes;
    for (std::size_t p = 1; p <= pointCount; ++p) {
        if (nodeOfPoint[p] < 0) {
            continue;
        }
        // Ids follow the point order without gaps and equal the position in mesh.nodes: if points
        // 1, 2 and 5 are used, they become nodes 0, 1 and 2.
        const auto id = static_cast<int32_t>(mesh.nodes.size());
        nodeOfPoint[p] = id;
        const double x = netgen.points[2 * (p - 1)];
        const double y = netgen.points[2 * (p - 1) + 1];
        mesh.nodes.push_back({id, x, y, 0.0});
        for (const auto& named : geometry_.namedVertices) {
            // The result carries no vertex names, so named vertices are found again by their
            // coordinates. One node can receive several names.
            if (almostEqual(named.x, x) && almostEqual(named.y, y)) {
                namedNodes[named.name].insert(id);
            }
        }
    }

    std::map<int, std::set<int32_t>> boundaryNodes;
    std::map<int, std::set<int32_t>> boundaryElements;
    const auto& edges = geometry_.edges;
    for (std::size_t i = 0; i < netgen.segments.size(); i += 3) {
        // Segments and triangles share one id sequence, segments first, so an id is also the
        // position in mesh.elements: after 40 segments the first triangle gets 40.
        const auto id = static_cast<int32_t>(mesh.elements.size());
        const int32_t a = nodeOfPoint[netgen.segments[i]];
        const int32_t b = nodeOfPoint[netgen.segments[i + 1]];
        mesh.elements.push_back({id, 0, {a, b}});
        const int32_t segment = netgen.segments[i + 2];
        // Number 3 means edges[2]. A segment with 0 or a number past the edge list stays in the
        // mesh as a line element but joins no boundary.
        if (segment >= 1 && static_cast<std::size_t>(segment) <= edges.size()) {
            const int bc = tables.boundaryOf(segment - 1);
            boundaryElements[bc].insert(id);
            // The sets absorb the end node that consecutive segments share; a node where two
            // boundaries meet is entered in both.
            boundaryNodes[bc].insert(a);
            boundaryNodes[bc].insert(b);
        }
    }
    std::map<int, std::set<int32_t>> domainElements;
    for (std::size_t i = 0; i < netgen.triangles.size(); i += 4) {
        const auto id = static_cast<int32_t>(mesh.elements.size());
        mesh.elements.push_back({id,
                                 1,
                                 {nodeOfPoint[netgen.triangles[i]], nodeOfPoint[netgen.triangles[i + 1]],
                                  nodeOfPoint[netgen.triangles[i + 2]]}});
        // Domain 0 is the outside, so such a triangle stays in the mesh without a subdomain.
        if (netgen.triangles[i + 3] != 0) {
            domainElements[netgen.triangles[i + 3]].insert(id);
        }
    }

    // The second field tells what the ids are: 0 for nodes, 1 for elements. A named boundary
    // therefore gives two entries of the same name, and the node entries all come before the
    // element entries.
    for (const auto& [name, ids] : namedNodes) {
        mesh.boundaryConditions.push_back({name, 0, sorted(ids)});
    }
    for (const auto& [bc, ids] : boundaryNodes) {
        if (tables.boundaryName(bc) != kNone) {
            mesh.boundaryConditions.push_back({tables.boundaryName(bc), 0, sorted(ids)});
        }
    }
    for (const auto& [bc, ids] : boundaryElements) {
        if (tables.boundaryName(bc) != kNone) {
            mesh.boundaryConditions.push_back({tables.boundaryName(bc), 1, sorted(ids)});
        }
    }
    // Only the named list skips unnamed area; its triangles remain in mesh.elements.
    for (const auto& [domain, ids] : domainElements) {
        const std::string name = tables.domainName(domain);
        if (name != kNone) {
            mesh.subDomains.push_back({name, sorted(ids)});
        }
    }
    return mesh;
}

} // namespace meshing
