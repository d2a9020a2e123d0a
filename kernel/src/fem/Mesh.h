#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fem/BlockData.h"
#include "fem/BoundaryEdgeMatch.h"
#include "fem/Element.h"
#include "fem/MeshIdentifier.h"
#include "fem/Node.h"
#include "fem/ShapeTable.h"
#include "fem/Vocabulary.h"

namespace fem {

// Flat copies of a mesh for the assembly loops. Node k is the k-th entry of the mesh's node
// list, element e the e-th of its element list (boundary: of its boundary element list).
struct MeshArrays {
    std::vector<double> coordinates; // x, y of node k at [2k], [2k + 1]
    // Nodes of element e: connectivity[offsets[e] .. offsets[e + 1]), in local node order.
    std::vector<std::int32_t> offsets;
    std::vector<std::int32_t> connectivity;
    std::vector<EleType> types;
    std::vector<std::int32_t> boundaryOffsets;
    std::vector<std::int32_t> boundaryConnectivity;
    std::vector<EleType> boundaryTypes;

    std::size_t elementCount() const { return types.size(); }
    const std::int32_t* nodesOf(std::size_t e) const { return connectivity.data() + offsets[e]; }
    int nodeCountOf(std::size_t e) const { return offsets[e + 1] - offsets[e]; }
};

// The mesh of one electrode sheet; it owns its nodes, area elements and line
// elements. Node k lies opposite node k of the other electrode's mesh.
class Mesh {
public:
    using ElementList = std::vector<std::unique_ptr<Element>>;
    using NodeList = std::vector<std::unique_ptr<Node>>;

    Mesh(const std::string& name, MeshIdentifier meshIdentifier);
    virtual ~Mesh();

    const std::string& getName() const { return name; }
    MeshIdentifier getMeshIdentifier() const { return meshIdentifier; }
    // Unique in the process: tells this mesh from a later one made at the same address, so that
    // what was built from it (numbering, pattern) can be kept for the next step on it.
    std::uint64_t getSerial() const { return serial; }
    ElementList& getElements() { return elements; }
    const ElementList& getElements() const { return elements; }
    ElementList& getBoundaryElements() { return boundaryElements; }
    const ElementList& getBoundaryElements() const { return boundaryElements; }
    NodeList& getNodes() { return nodes; }
    const NodeList& getNodes() const { return nodes; }
    const std::map<SolutionQuantity, unsigned>& getQuantityDimensions() const { return quantityDimensions; }

    // Numbers the block's quantity on every node from firstIndex; returns the next free index.
    unsigned addSolutionQuantity(const BlockData& block, unsigned firstIndex);
    unsigned getNumberOfDofs() const;
    double getTotalArea() const;
    void printStatistics(std::ostream& out) const;

    // Builds the flat arrays from the node and element lists; call once the mesh is complete
    // (setting up the solver blocks does). Refuses an element whose node is not in the list.
    // Arrays built before for lists of the same sizes are kept: a mesh reused by the next sweep
    // step does not change.
    void buildFlatArrays();
    const MeshArrays& getArrays() const { return arrays; }
    // Coordinates of element e's nodes, column per local node, from the flat arrays.
    void getElementCoordinates(std::size_t e, ElementCoordinates& x) const
    {
        const int n = arrays.nodeCountOf(e);
        const std::int32_t* nodes = arrays.nodesOf(e);
        x.resize(2, n);
        for (int i = 0; i < n; ++i) {
            x(0, i) = arrays.coordinates[2 * static_cast<std::size_t>(nodes[i])];
            x(1, i) = arrays.coordinates[2 * static_cast<std::size_t>(nodes[i]) + 1];
        }
    }

    // Both give their matches by element, and for one element in the order of the given list.
    std::vector<BoundaryEdgeMatch> findBoundaryEdgeElements(const std::vector<Node*>& nodeSet) const;
    std::vector<BoundaryEdgeMatch> findConditionEdgeElements(const std::vector<Element*>& lineElements) const;

private:
    std::string name;
    MeshIdentifier meshIdentifier;
    ElementList elements;
    ElementList boundaryElements;
    NodeList nodes;
    std::map<SolutionQuantity, unsigned> quantityDimensions;
    MeshArrays arrays;
    bool arraysBuilt = false;
    std::uint64_t serial;
};

} // namespace fem
