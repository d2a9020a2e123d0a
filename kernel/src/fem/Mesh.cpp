/*
 * Owns the nodes and elements of one mesh, numbers the unknowns on its nodes, and finds the line
 * elements lying on edges of its area elements. The lists can be filled from outside through the
 * accessors; buildFlatArrays() then copies them into plain arrays that loops can index. Those
 * arrays are a snapshot, so getArrays() and getElementCoordinates() are meaningful only after that
 * call. The two search methods return bare pointers to elements and nodes, which must not be used
 * after the mesh is gone.
 */
#include "fem/Mesh.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "fem/QuantityTables.h"

namespace fem {

namespace {

// Atomic, so meshes made in several threads at once still get different serials; the first one
// gets 1.
std::atomic<std::uint64_t> meshesMade{0};

} // namespace

Mesh::Mesh(const std::string& name, MeshIdentifier meshIdentifier)
    : name(name), meshIdentifier(meshIdentifier), serial(++meshesMade)
{
}

Mesh::~Mesh()
{
    // Elements point to nodes: drop them first.
    elements.clear();
    boundaryElements.clear();
    nodes.clear();
}

// Gives each node dim consecutive indices in node order: three nodes, dim 2 and firstIndex 10 get
// 10, 12 and 14, and 16 is returned for the next block.
unsigned Mesh::addSolutionQuantity(const BlockData& block, unsigned firstIndex)
{
    const unsigned dim = getSolutionQuantityDimension(block.solutionQuantity);
    quantityDimensions[block.solutionQuantity] = dim;
    unsigned k = firstIndex;
    for (const auto& node : nodes) {
        node->setDofIndices(block.pdeType, block.solutionQuantity, static_cast<std::int32_t>(k), dim);
        k += dim;
    }
    return k;
}

void Mesh::buildFlatArrays()
{
    // Only list lengths are compared, so moved nodes or changed connectivity with equal counts do
    // not cause a rebuild.
    if (arraysBuilt && arrays.coordinates.size() == 2 * nodes.size() && arrays.offsets.size() == elements.size() + 1 &&
        arrays.boundaryOffsets.size() == boundaryElements.size() + 1)
        return;
    // Filled locally and moved in at the end, so an exception on the way leaves the previous
    // arrays intact.
    MeshArrays a;
    a.coordinates.reserve(2 * nodes.size());
    for (const auto& node : nodes) {
        a.coordinates.push_back(node->getX());
        a.coordinates.push_back(node->getY());
    }
    // A node's number is its position in a generated mesh: the map of positions is built only
    // for a node found elsewhere.
    std::unordered_map<const Node*, std::int32_t> position;
    // The node's own index counts only if the list holds this very node there; otherwise the
    // pointer map decides, and -1 means the node is not in the list.
    const auto positionOf = [&](const Node* node) -> std::int32_t {
        const std::int32_t k = node->getIndex();
        if (k >= 0 && static_cast<std::size_t>(k) < nodes.size() && nodes[static_cast<std::size_t>(k)].get() == node)
            return k;
        if (position.empty()) {
            position.reserve(nodes.size());
            for (std::size_t i = 0; i < nodes.size(); ++i)
                position.emplace(nodes[i].get(), static_cast<std::int32_t>(i));
        }
        const auto it = position.find(node);
        return it == position.end() ? -1 : it->second;
    };
    // offsets starts with 0 and gains the running length after each element: a triangle and a
    // four-node quadrilateral give 0, 3, 7. The extra last entry is what nodeCountOf() needs for
    // the last element.
    const auto flatten = [&](const ElementList& list, std::vector<std::int32_t>& offsets,
                             std::vector<std::int32_t>& connectivity, std::vector<EleType>& types) {
        offsets.reserve(list.size() + 1);
        types.reserve(list.size());
        offsets.push_back(0);
        for (const auto& element : list) {
            for (const Node* node : static_cast<const Element&>(*element).getNodes()) {
                const std::int32_t k = positionOf(node);
                if (k < 0)
                    throw std::logic_error("mesh " + name + ": an element refers to a node outside the mesh");
                connectivity.push_back(k);
            }
            offsets.push_back(static_cast<std::int32_t>(connectivity.size()));
            types.push_back(element->getType());
        }
    };
    flatten(elements, a.offsets, a.connectivity, a.types);
    flatten(boundaryElements, a.boundaryOffsets, a.boundaryConnectivity, a.boundaryTypes);
    arrays = std::move(a);
    arraysBuilt = true;
}

unsigned Mesh::getNumberOfDofs() const
{
    unsigned perNode = 0;
    for (const auto& entry : quantityDimensions)
        perNode += entry.second;
    return static_cast<unsigned>(nodes.size()) * perNode;
}

double Mesh::getTotalArea() const
{
    // Compensated summation: c holds the rounding error of the last addition and is taken off the
    // next term, so small areas do not get lost in a large sum. Reassociating the arithmetic would
    // reduce c to zero.
    double sum = 0.0;
    double c = 0.0;
    for (const auto& element : elements) {
        const double y = element->computeMeasure() - c;
        const double t = sum + y;
        c = (t - sum) - y;
        sum = t;
    }
    return sum;
}

void Mesh::printStatistics(std::ostream& out) const
{
    out << ":: Number of elements = " << elements.size() << '\n';
    out << ":: Number of boundary elements = " << boundaryElements.size() << '\n';
    out << ":: Number of nodes = " << nodes.size() << '\n';
    out << ":: Number of solution quantities = " << quantityDimensions.size() << '\n';
    for (const auto& entry : quantityDimensions)
        out << ":: Dimension of solution quantity " << static_cast<int>(entry.first) << " = " << entry.second << '\n';
}

std::vector<BoundaryEdgeMatch> Mesh::findBoundaryEdgeElements(const std::vector<Node*>& nodeSet) const
{
    const std::unordered_set<const Node*> members(nodeSet.begin(), nodeSet.end());
    std::vector<BoundaryEdgeMatch> result;
    for (const auto& element : elements) {
        if (element->getType() == EleType::LINE2)
            continue;
        std::vector<Node*> on;
        std::vector<Node*> off;
        for (Node* node : element->getNodes())
            (members.count(node) ? on : off).push_back(node);
        // Exactly two nodes in the set and at least one outside make an edge; a triangle with all
        // three nodes in the set is left out.
        if (on.size() != 2 || off.empty())
            continue;
        // Stays null when no two-node boundary element joins both nodes; the match is still
        // reported.
        Element* match = nullptr;
        int matches = 0;
        for (const auto& boundary : boundaryElements) {
            if (boundary->getType() != EleType::LINE2)
                continue;
            int hits = 0;
            for (Node* node : boundary->getNodes())
                hits += (node == on[0]) + (node == on[1]);
            if (hits == 2) {
                match = boundary.get();
                ++matches;
            }
        }
        if (matches > 1)
            throw std::runtime_error("Found " + std::to_string(matches) + " linear boundary elements (should be 1)");
        result.push_back({match, element.get(), on, off});
    }
    return result;
}

// Starts from given line elements, not a node set, and one element may match several lines, as a
// corner triangle with two edges on them does.
std::vector<BoundaryEdgeMatch> Mesh::findConditionEdgeElements(const std::vector<Element*>& lineElements) const
{
    // Lines per node in list order, so that the candidates of an element never come by address.
    std::unordered_map<const Node*, std::vector<Element*>> byNode;
    for (Element* line : lineElements)
        for (Node* node : line->getNodes())
            byNode[node].push_back(line);

    std::vector<BoundaryEdgeMatch> result;
    std::vector<Element*> candidates;
    for (const auto& element : elements) {
        if (element->getType() == EleType::LINE2)
            continue;
        candidates.clear();
        for (Node* node : element->getNodes()) {
            const auto lines = byNode.find(node);
            if (lines == byNode.end())
                continue;
            for (Element* line : lines->second)
                if (std::find(candidates.begin(), candidates.end(), line) == candidates.end())
                    candidates.push_back(line);
        }
        for (Element* candidate : candidates) {
            const std::span<Node*> lineNodes = candidate->getNodes();
            int onCount = 0;
            std::vector<Node*> off;
            for (Node* node : element->getNodes()) {
                if (std::find(lineNodes.begin(), lineNodes.end(), node) != lineNodes.end())
                    ++onCount;
                else
                    off.push_back(node);
            }
            if (onCount >= 2)
                result.push_back({candidate, element.get(), {lineNodes.begin(), lineNodes.end()}, off});
        }
    }
    return result;
}

} // namespace fem
