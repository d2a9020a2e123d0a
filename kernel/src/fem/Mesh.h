#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fem/BlockData.h"
#include "fem/BoundaryEdgeMatch.h"
#include "fem/Element.h"
#include "fem/MeshIdentifier.h"
#include "fem/Node.h"

namespace fem {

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

    std::vector<BoundaryEdgeMatch> findBoundaryEdgeElements(const std::set<Node*>& nodeSet) const;
    std::vector<BoundaryEdgeMatch> findConditionEdgeElements(const std::set<Element*>& lineElements) const;

private:
    std::string name;
    MeshIdentifier meshIdentifier;
    ElementList elements;
    ElementList boundaryElements;
    NodeList nodes;
    std::map<SolutionQuantity, unsigned> quantityDimensions;
};

} // namespace fem
