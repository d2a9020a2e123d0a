/*
 * Meshes the geometry by running the external program ffbamg in a temporary directory and
 * converting the mesh text it writes. A first mesh starts from a geometry text made of the
 * vertices, edges and polygons; a refinement step starts from the mesh text saved by the previous
 * run plus one target size per vertex. Words splits such a text, parseMesh collects its sections,
 * and generateMesh turns them into nodes, elements and named sets. The references written into the
 * geometry text are what leads mesh edges and triangles back to their groups.
 */
#include "meshing/meshers/BAMGMesher.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "core/AlmostEqual.h"
#include "core/Interruption.h"
#include "core/logging/LogService.h"
#include "meshing/meshers/MesherLimits.h"
#include "platform/BamgProcess.h"
#include "platform/ChildProcess.h"

namespace meshing {

namespace {

const char* const kCountError =
    "Internal error: Number of nodes in mesh is different from number of refinement factors";

std::runtime_error meshError(const std::string& what)
{
    return std::runtime_error("BAMG mesher: cannot read the mesh of ffbamg: " + what);
}

// Words of a BAMG mesh text; a quoted text is one word, '#' starts a comment.
class Words {
public:
    explicit Words(const std::string& text) : text_(text) {}

    // Returns false only at the end of the text and then leaves word untouched. A quoted text
    // loses its quotes and may be empty, so an empty word with a true result is a valid answer;
    // the Geometry section depends on that.
    bool next(std::string& word)
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '#') {
                // A comment on the last line has no line break after it: find then returns npos,
                // which the minimum turns into the end of the text.
                pos_ = std::min(text_.find('\n', pos_), text_.size());
            } else {
                break;
            }
        }
        if (pos_ >= text_.size()) {
            return false;
        }
        const std::size_t start = pos_;
        if (text_[pos_] == '"') {
            const std::size_t end = text_.find('"', pos_ + 1);
            if (end == std::string::npos) {
                throw meshError("unterminated text");
            }
            word = text_.substr(start + 1, end - start - 1);
            pos_ = end + 1;
            return true;
        }
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
        word = text_.substr(start, pos_ - start);
        return true;
    }

    std::string word(const char* what)
    {
        std::string w;
        if (!next(w)) {
            throw meshError(std::string("text ends inside ") + what);
        }
        return w;
    }

    double number(const char* what)
    {
        const std::string w = word(what);
        try {
            std::size_t used = 0;
            const double value = std::stod(w, &used);
            // stod stops at the first character that does not fit, so 12x would read as 12. Only a
            // fully used word counts; a partial match and a stod exception both end in the error
            // below.
            if (used == w.size()) {
                return value;
            }
        } catch (const std::exception&) {
        }
        throw meshError(std::string("\"") + w + "\" is no number in " + what);
    }

    // Whether the next word is a number; reads nothing.
    bool nextIsNumber()
    {
        // The position is put back even at the end of the text, so the caller can read the same
        // word again.
        const std::size_t saved = pos_;
        std::string w;
        const bool more = next(w);
        pos_ = saved;
        if (!more) {
            return false;
        }
        char* end = nullptr;
        std::strtod(w.c_str(), &end);
        return !w.empty() && end == w.c_str() + w.size();
    }

    long count(const char* what)
    {
        const double value = number(what);
        // The range is checked before the value is cast to long, and the comparison with the cast
        // value refuses fractions such as 2.5.
        if (value < 0 || value > 1e9 || value != static_cast<double>(static_cast<long>(value))) {
            throw meshError(std::string("bad count in ") + what);
        }
        return static_cast<long>(value);
    }

private:
    // Only a reference is held, so the text has to outlive the reader.
    const std::string& text_;
    std::size_t pos_ = 0;
};

// The parts of a BAMG mesh that the conversion reads; numbers are 1-based as
// in the text.
struct BamgMesh {
    std::string geometryName;
    bool geometryEmbedded = false;
    std::vector<std::array<double, 3>> vertices; // x, y, reference
    std::vector<std::array<int, 3>> edges;       // v1, v2, reference
    std::vector<std::array<int, 4>> triangles;   // v1, v2, v3, subdomain reference
    std::vector<std::array<int, 4>> subDomains;  // kind, triangle, orientation, reference
    std::vector<std::pair<int, int>> vertexOnGeometryVertex;
    std::vector<std::pair<int, int>> vertexOnGeometryEdge;
    std::vector<std::pair<int, int>> edgeOnGeometryEdge;
};

// Reads the sections in the order they appear and stops at End or at the end of the text. Vertices
// must come before Edges and Triangles, because vertex numbers are checked against those already
// read. Broken input throws a meshError, so no partly filled mesh is returned.
BamgMesh parseMesh(const std::string& text)
{
    Words in(text);
    BamgMesh mesh;
    std::string keyword;
    if (!in.next(keyword) || keyword != "MeshVersionFormatted") {
        throw meshError("no MeshVersionFormatted header");
    }
    in.number("MeshVersionFormatted");
    const auto skipRows = [&](const char* what, int width) {
        const long n = in.count(what);
        for (long i = 0; i < n * width; ++i) {
            in.word(what);
        }
    };
    // Refusing 0 and numbers past the last vertex here lets the conversion subtract 1 and use the
    // result as a node id without another check.
    const auto vertexNumber = [&](const char* what) {
        const long v = in.count(what);
        if (v < 1 || static_cast<std::size_t>(v) > mesh.vertices.size()) {
            throw meshError(std::string("vertex number out of range in ") + what);
        }
        return static_cast<int>(v);
    };
    // Keeps the first two numbers of a row and drops the rest: with a width of 3, one further word
    // is read and ignored. The numbers are only checked as counts, so users of the pairs must
    // check their range.
    const auto pairs = [&](const char* what, std::vector<std::pair<int, int>>& out, int width) {
        const long n = in.count(what);
        for (long i = 0; i < n; ++i) {
            const int a = static_cast<int>(in.count(what));
            const int b = static_cast<int>(in.count(what));
            for (int k = 2; k < width; ++k) {
                in.word(what);
            }
            out.emplace_back(a, b);
        }
    };
    while (in.next(keyword)) {
        if (keyword == "End") {
            break;
        } else if (keyword == "Dimension") {
            if (in.number("Dimension") != 2) {
                throw meshError("not a 2D mesh");
            }
        } else if (keyword == "Identifier" || keyword == "MeshSupportOfVertices" ||
                   keyword == "IdentityOfMeshSupport") {
            in.word(keyword.c_str());
        } else if (keyword == "Geometry") {
            mesh.geometryName = in.word("Geometry");
            if (mesh.geometryName.empty()) {
                // an embedded geometry runs up to its own End
                mesh.geometryEmbedded = true;
                std::string w;
                while (in.next(w) && w != "End") {
                }
            }
        } else if (keyword == "Vertices") {
            const long n = in.count("Vertices");
            for (long i = 0; i < n; ++i) {
                const double x = in.number("Vertices");
                const double y = in.number("Vertices");
                mesh.vertices.push_back({x, y, in.number("Vertices")});
            }
        } else if (keyword == "Edges") {
            const long n = in.count("Edges");
            for (long i = 0; i < n; ++i) {
                const int a = vertexNumber("Edges");
                const int b = vertexNumber("Edges");
                mesh.edges.push_back({a, b, static_cast<int>(in.number("Edges"))});
            }
        } else if (keyword == "Triangles") {
            const long n = in.count("Triangles");
            for (long i = 0; i < n; ++i) {
                const int a = vertexNumber("Triangles");
                const int b = vertexNumber("Triangles");
                const int c = vertexNumber("Triangles");
                mesh.triangles.push_back({a, b, c, static_cast<int>(in.number("Triangles"))});
            }
        } else if (keyword == "SubDomainFromMesh") {
            const long n = in.count(keyword.c_str());
            for (long i = 0; i < n; ++i) {
                std::array<int, 4> row{};
                for (int& value : row) {
                    value = static_cast<int>(in.number(keyword.c_str()));
                }
                mesh.subDomains.push_back(row);
            }
        } else if (keyword == "SubDomain" || keyword == "SubDomainFromGeom") {
            // Not used here. ffbamg counts the geometry's subdomain lines but
            // writes each region once, so the rows may fall short of the count.
            in.count(keyword.c_str());
            while (in.nextIsNumber()) {
                in.word(keyword.c_str());
            }
        } else if (keyword == "VertexOnGeometricVertex") {
            pairs("VertexOnGeometricVertex", mesh.vertexOnGeometryVertex, 2);
        } else if (keyword == "VertexOnGeometricEdge") {
            pairs("VertexOnGeometricEdge", mesh.vertexOnGeometryEdge, 3);
        } else if (keyword == "EdgeOnGeometricEdge") {
            pairs("EdgeOnGeometricEdge", mesh.edgeOnGeometryEdge, 2);
        } else if (keyword == "VertexOnSupportVertex") {
            skipRows("VertexOnSupportVertex", 2);
        } else if (keyword == "VertexOnSupportEdge") {
            skipRows("VertexOnSupportEdge", 3);
        } else if (keyword == "VertexOnSupportTriangle") {
            skipRows("VertexOnSupportTriangle", 4);
        } else {
            // The length of an unknown section cannot be told, so it cannot be skipped.
            throw meshError("unexpected section \"" + keyword + "\"");
        }
    }
    return mesh;
}

// Number of vertices of a saved mesh text; 0 for a text without the header.
std::size_t savedVertexCount(const std::string& text)
{
    Words in(text);
    std::string first;
    // Tested before parsing so that an empty text, or one from elsewhere, counts as 0 vertices
    // instead of throwing. A text with the header but a broken body still throws from parseMesh.
    if (!in.next(first) || first != "MeshVersionFormatted") {
        return 0;
    }
    return parseMesh(text).vertices.size();
}

std::string readFile(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    if (!in) {
        throw std::runtime_error("BAMG mesher: ffbamg wrote no file " + path.filename().string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const boost::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path.string(), std::ios::binary);
    out << text;
    // The stream buffers its output; flushing here makes a failed write show up before ffbamg is
    // started on an incomplete file.
    if (!out.flush()) {
        throw std::runtime_error("BAMG mesher: cannot write " + path.string());
    }
}

std::string number(double value)
{
    // 17 significant digits are enough for a double to read back as the same value.
    std::ostringstream out;
    out << std::setprecision(17) << value;
    return out.str();
}

// The mesh text of ffbamg names its geometry file, which goes with the
// temporary directory: put the geometry into the text instead, where an empty
// geometry name makes BAMG read it.
std::string embedGeometry(const std::string& meshText, const boost::filesystem::path& directory)
{
    // Matches the keyword only when it stands alone on its line. A text without the section is
    // returned as it is.
    const std::size_t keyword = meshText.find("\nGeometry\n");
    if (keyword == std::string::npos) {
        return meshText;
    }
    const std::size_t open = meshText.find('"', keyword);
    const std::size_t close = open == std::string::npos ? open : meshText.find('"', open + 1);
    if (close == std::string::npos) {
        throw meshError("bad geometry name");
    }
    const std::string name = meshText.substr(open + 1, close - open - 1);
    // An empty name means that the geometry is already part of the text.
    if (name.empty()) {
        return meshText;
    }
    // The name is joined to the work directory, so it has to be a plain file name.
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
        throw meshError("geometry file outside the work directory");
    }
    std::string geometry = readFile(directory / name);
    // Without a final line break, the End added below would run into the last word of the
    // geometry.
    if (!geometry.empty() && geometry.back() != '\n') {
        geometry += '\n';
    }
    // The quoted name becomes an empty one, followed by the geometry lines and an End. parseMesh
    // skips up to that End and goes on with the sections behind it.
    return meshText.substr(0, open) + "\"\"\n" + geometry + "End\n" + meshText.substr(close + 1);
}

} // namespace

BAMGMesher::BAMGMesher(std::string program, std::chrono::milliseconds timeLimit) : program_(std::move(program))
{
    // Only the time limit is set; the other limits keep their initial values.
    limits_.time = timeLimit;
}

BAMGMesher::BAMGMesher(std::string program, const platform::ProcessLimits& limits)
    : program_(std::move(program)), limits_(limits)
{
}

int BAMGMesher::nodeBound(double estimate, int maxNodes) const
{
    // ffbamg reserves memory for every allowed node before it starts: allow a
    // generous multiple of the estimate, not maxnodes itself.
    constexpr double kMargin = 4.0;
    constexpr double kFloor = 10000.0;
    // An estimate of 5000 nodes gives 4 * 5000 + 10000 = 30000, unless maxNodes is lower. The
    // fixed part leaves room when the estimate is small.
    const double bound = std::min(static_cast<double>(maxNodes), std::max(kMargin * estimate + kFloor, kFloor));
    // A result of 0 skips the memory check.
    const std::uint64_t memory = platform::effectiveMemoryLimit(limits_);
    if (memory > 0) {
        // what the program itself needs besides the reserved nodes
        constexpr double kBase = 64e6;
        const double affordable = (static_cast<double>(memory) - kBase) / kBamgBytesPerNode;
        // The bound is not lowered to fit the memory; the run is refused before ffbamg starts,
        // with the figures the user needs to change the settings.
        if (bound > affordable) {
            throw std::invalid_argument(
                "BAMG mesher: ffbamg would reserve " + byteText(static_cast<std::uint64_t>(bound * kBamgBytesPerNode)) +
                " up front for " + std::to_string(static_cast<long long>(bound)) + " nodes (maxnodes " +
                std::to_string(maxNodes) + ", about " + std::to_string(static_cast<long long>(estimate)) +
                " expected), more than the mesher's memory limit of " + byteText(memory) +
                "; not meshed: lower maxnodes or raise hmax");
        }
    }
    return static_cast<int>(bound);
}

// Writes vertices, edges and subdomains in BAMG's 1-based numbering. Each vertex and edge carries
// its own number as its reference, and each polygon is given by one edge from findUniqueEdges, the
// side it lies on and the reference of its group. generateMesh relies on these references to find
// the groups again.
std::string BAMGMesher::buildGeometryText() const
{
    const std::vector<GeometryPolygon> polygons = buildPolygons();
    const std::vector<int> unique = findUniqueEdges(polygons);
    const auto& groups = geometry_.groups;
    const auto reference = [&](const GeometryPolygon& polygon) {
        if (polygon.name.empty()) {
            return 0;
        }
        // The reference is the group's index plus 1, which leaves 0 for polygons without a
        // matching group of type 1. The search runs backwards, so of several such groups with the
        // same name the last one counts.
        for (int g = static_cast<int>(groups.size()) - 1; g >= 0; --g) {
            if (groups[g].type == 1 && groups[g].name == polygon.name) {
                return g + 1;
            }
        }
        return 0;
    };

    std::ostringstream out;
    out << std::setprecision(17);
    out << "MeshVersionFormatted 0\nDimension 2\n";
    out << "Vertices " << geometry_.vertices.size() << "\n";
    for (std::size_t i = 0; i < geometry_.vertices.size(); ++i) {
        out << std::setw(24) << geometry_.vertices[i].x << std::setw(24) << geometry_.vertices[i].y << std::setw(8)
            << i + 1 << "\n";
    }
    out << "Edges " << geometry_.edges.size() << "\n";
    for (std::size_t e = 0; e < geometry_.edges.size(); ++e) {
        out << std::setw(8) << geometry_.edges[e].nodes.at(0) + 1 << std::setw(8) << geometry_.edges[e].nodes.at(1) + 1
            << std::setw(8) << e + 1 << "\n";
    }
    // Outermost polygons first, so that the announced count matches the
    // lines also when the drawing has several separate areas.
    std::vector<std::size_t> order;
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        if (polygons[p].isOuter) {
            order.push_back(p);
        }
    }
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        if (!polygons[p].isOuter) {
            order.push_back(p);
        }
    }
    out << "SubDomain " << order.size() << "\n";
    for (std::size_t p : order) {
        const int edge = unique[p];
        const auto& nodes = geometry_.edges.at(edge).nodes;
        // the polygon lies left of an edge that runs against its clockwise ring
        const bool left = precedesInRing(nodes.at(0), nodes.at(1), polygons[p]);
        out << "2 " << edge + 1 << " " << (left ? 1 : -1) << " " << reference(polygons[p]) << "\n";
    }
    return out.str();
}

// Checks the expected size, runs ffbamg and converts its mesh. geometryText is filled before the
// run and so is set even if meshing fails, whereas the saved mesh text in refinement_ is replaced
// only after the new mesh has been parsed and its node count checked. A failed refinement step
// thus leaves the previous mesh text in place.
MeshDefinition BAMGMesher::generateMesh(std::string& geometryText, double hmin, double hmax, int maxNodes)
{
    // ffbamg keeps to hmin where a refinement step's target sizes go below it
    const double estimate = checkNodeEstimate("BAMG", *this, hmax, maxNodes, kBamgNodesPerCell, hmin);
    // an adapted mesh keeps the vertices of the previous one as well
    const double kept = refinement_.refinedStep ? static_cast<double>(refinement_.targetSizes.size()) : 0.0;
    const int bound = nodeBound(estimate + kept, maxNodes);
    geometryText = buildGeometryText();
    const platform::BamgProcess bamg(program_, limits_);
    platform::TemporaryDirectory directory("vanto-bamg");

    std::vector<std::string> args;
    if (refinement_.refinedStep) {
        const std::string& saved = refinement_.mesherText;
        // The metric file has no vertex numbers: its rows belong to the background vertices by
        // position, so the two counts must agree.
        if (savedVertexCount(saved) != refinement_.targetSizes.size()) {
            throw std::runtime_error(kCountError);
        }
        writeFile(directory.path() / "background.mesh", saved);
        std::ostringstream metric;
        metric << std::setprecision(17) << refinement_.targetSizes.size() << " 3\n";
        for (const double h : refinement_.targetSizes) {
            // The metric holds the inverse square of the wanted edge length, so h = 0.1 gives 100.
            // Equal diagonal terms and a 0 between them ask for the same size in both directions;
            // these are the 3 values per row announced in the first line.
            const double m = 1.0 / (h * h);
            metric << m << " 0 " << m << "\n";
        }
        writeFile(directory.path() / "metric.sol", metric.str());
        args = {"-b", "background.mesh", "-M",  "metric.sol",       "-errg", "0.1", "-maxsubdiv",
                "10", "-anisomax",       "1e6", "-KeepBackVertices"};
    } else {
        writeFile(directory.path() / "geometry.mesh", geometryText);
        args = {"-g", "geometry.mesh"};
    }
    // These options apply to both kinds of run; hmin and hmax are written with full precision, and
    // nbv passes on the node bound.
    const std::vector<std::string> common = {
        "-hmin", number(hmin), "-hmax", number(hmax), "-nbv",     std::to_string(bound), "-NbSmooth", "3", "-omega",
        "1.8",   "-v",         "0",     "-o",         "mesh.mesh"};
    args.insert(args.end(), common.begin(), common.end());
    try {
        bamg.run(args, directory.path());
    } catch (const std::runtime_error& e) {
        // Stopping the job may also surface as a failed run, so an interruption is reported as
        // such before the error text is looked at.
        throwIfInterrupted();
        const std::string text = e.what();
        if (text.find("Not enough memory") != std::string::npos) {
            throw std::runtime_error(
                "BAMG mesher: ffbamg ran out of memory for " + std::to_string(bound) + " nodes (maxnodes " +
                std::to_string(maxNodes) + "), the mesher's memory limit being " +
                byteText(platform::effectiveMemoryLimit(limits_)) + ": lower maxnodes or raise hmax\n" + text);
        }
        throw;
    }

    const std::string meshText = readFile(directory.path() / "mesh.mesh");
    const BamgMesh bm = parseMesh(meshText);
    checkMeshedNodeCount("BAMG", *this, bm.vertices.size(), hmax, maxNodes);
    // ffbamg stops quietly near its node bound, with a mesh coarser than asked
    if (static_cast<double>(bm.vertices.size()) >= 0.95 * bound) {
        logging::LogService::log("BAMG mesher: the mesh has " + std::to_string(bm.vertices.size()) +
                                 " nodes, at the bound of " + std::to_string(bound) + " (maxnodes " +
                                 std::to_string(maxNodes) + "): it may be coarser than hmax " + number(hmax) +
                                 " asks; raise maxnodes");
    }
    // The next refinement step writes this text as its background mesh into another directory, so
    // it must not depend on files in this one.
    refinement_.mesherText = embedGeometry(meshText, directory.path());

    // Conversion: id sets ascending, named sets by name.
    MeshDefinition mesh;
    const auto& groups = geometry_.groups;
    const int edgeCount = static_cast<int>(geometry_.edges.size());
    const int vertexCount = static_cast<int>(geometry_.vertices.size());
    // Turns the 1-based edge reference back into an edge index and looks up its group. The result
    // is -1 for a number out of range, for an edge without a group and for a group of type 1,
    // since those name areas and not boundaries.
    const auto boundaryGroup = [&](int edgeReference) {
        if (edgeReference < 1 || edgeReference > edgeCount) {
            return -1;
        }
        const int g = findGroupOfEdge(edgeReference - 1);
        return g >= 0 && groups[g].type != 1 ? g : -1;
    };

    std::map<std::string, std::set<int32_t>> namedNodes;
    for (std::size_t i = 0; i < bm.vertices.size(); ++i) {
        const auto id = static_cast<int32_t>(i);
        mesh.nodes.push_back({id, bm.vertices[i][0], bm.vertices[i][1], 0.0});
        for (const auto& named : geometry_.namedVertices) {
            // Named points are matched by position, since they carry no vertex number. Points that
            // share a name collect their nodes in one set.
            if (almostEqual(named.x, bm.vertices[i][0]) && almostEqual(named.y, bm.vertices[i][1])) {
                namedNodes[named.name].insert(id);
            }
        }
    }

    std::vector<int> onGeometryEdge(bm.edges.size(), 0);
    // Only mesh edges listed here lie on a drawn edge; the loop below leaves the others out of the
    // elements.
    for (const auto& [edge, geometryEdge] : bm.edgeOnGeometryEdge) {
        if (edge >= 1 && static_cast<std::size_t>(edge) <= bm.edges.size()) {
            onGeometryEdge[edge - 1] = 1;
        }
    }
    std::map<std::string, std::set<int32_t>> boundaryElements;
    for (std::size_t e = 0; e < bm.edges.size(); ++e) {
        if (!onGeometryEdge[e]) {
            continue;
        }
        // An element's id is its index in mesh.elements, and edges and triangles share one
        // numbering: with 40 boundary edges, the first triangle has id 40.
        const auto id = static_cast<int32_t>(mesh.elements.size());
        mesh.elements.push_back({id, 0, {bm.edges[e][0] - 1, bm.edges[e][1] - 1}});
        const int g = boundaryGroup(bm.edges[e][2]);
        if (g >= 0) {
            boundaryElements[groups[g].name].insert(id);
        }
    }
    std::map<int, std::set<int32_t>> trianglesOfReference;
    for (const auto& t : bm.triangles) {
        const auto id = static_cast<int32_t>(mesh.elements.size());
        mesh.elements.push_back({id, 1, {t[0] - 1, t[1] - 1, t[2] - 1}});
        // Triangles are gathered by subdomain reference here and matched with the groups at the
        // end.
        trianglesOfReference[t[3]].insert(id);
    }

    std::map<std::string, std::set<int32_t>> boundaryNodes;
    for (const auto& [vertex, geometryEdge] : bm.vertexOnGeometryEdge) {
        // A geometry edge's number can stand in for its reference because buildGeometryText writes
        // the same value for both.
        const int g = boundaryGroup(geometryEdge);
        if (g >= 0 && vertex >= 1 && static_cast<std::size_t>(vertex) <= bm.vertices.size()) {
            boundaryNodes[groups[g].name].insert(vertex - 1);
        }
    }
    for (const auto& [vertex, geometryVertex] : bm.vertexOnGeometryVertex) {
        if (vertex < 1 || static_cast<std::size_t>(vertex) > bm.vertices.size() || geometryVertex < 1 ||
            geometryVertex > vertexCount) {
            continue;
        }
        // An edge's set holds its end points, named or not: a contact on an edge
        // must reach its corners, as with Netgen.
        for (int g : groupsAtNode(geometryVertex - 1)) {
            if (groups[g].type != 1) {
                boundaryNodes[groups[g].name].insert(vertex - 1);
            }
        }
    }

    // Named points come first, then the nodes and last the edge elements of the boundary groups. A
    // group can therefore appear twice under one name, with kind 0 for its nodes and kind 1 for
    // its elements. The sets make the ids ascending and free of duplicates.
    for (const auto& [name, ids] : namedNodes) {
        mesh.boundaryConditions.push_back({name, 0, {ids.begin(), ids.end()}});
    }
    for (const auto& [name, ids] : boundaryNodes) {
        mesh.boundaryConditions.push_back({name, 0, {ids.begin(), ids.end()}});
    }
    for (const auto& [name, ids] : boundaryElements) {
        mesh.boundaryConditions.push_back({name, 1, {ids.begin(), ids.end()}});
    }
    for (std::size_t l = 0; l < groups.size(); ++l) {
        if (groups[l].type != 1) {
            continue;
        }
        // This is the numbering used for the polygons in buildGeometryText: the group at index 4
        // has reference 5. A group becomes a subdomain only if the mesh lists that reference and
        // has triangles with it, so no empty subdomain is added.
        const int ref = static_cast<int>(l) + 1;
        const bool present =
            std::any_of(bm.subDomains.begin(), bm.subDomains.end(), [&](const auto& s) { return s[3] == ref; });
        const auto it = trianglesOfReference.find(ref);
        if (present && it != trianglesOfReference.end()) {
            mesh.subDomains.push_back({groups[l].name, {it->second.begin(), it->second.end()}});
        }
    }
    return mesh;
}

} // namespace meshing
