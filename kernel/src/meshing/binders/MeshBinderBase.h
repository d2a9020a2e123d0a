#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fem/MeshIdentifier.h"

namespace input {
class MeshParameters;
}

namespace fem {
class ConditionMap;
class Element;
class Mesh;
class Node;
} // namespace fem

namespace meshing {

// Turns one electrode's mesh description into a fem::Mesh and attaches the
// conditions to its named regions. Index spaces every binder follows: a node
// index is the node's position in the node list; an element index counts the
// boundary elements first (0 .. nb-1), then the domain elements (nb onwards).
class MeshBinderBase {
public:
    virtual ~MeshBinderBase() = default;

    virtual std::shared_ptr<fem::Mesh> createMesh(const std::string& name, fem::MeshIdentifier identifier,
                                                  const input::MeshParameters& parameters) = 0;
    virtual std::vector<int> getNodeIndices(const std::string& region) const = 0;
    virtual std::vector<int> getElementIndices(const std::string& region, bool boundary) const = 0;

    // Hands every condition of the mesh's identifier the entity set of the region
    // it names. A region of the wrong kind (a boundary condition on a subdomain,
    // an element condition on a line region) is a std::logic_error naming both.
    virtual void bindBoundaryConditions(fem::Mesh& mesh, fem::ConditionMap& conditions) const;

    // Entity sets of a region, without repeats and in list order (never by address, so that
    // what is bound sums alike from run to run); an index outside its list is a
    // std::logic_error naming the region.
    virtual std::vector<fem::Node*> getNodeSet(fem::Mesh& mesh, const std::string& region) const;
    virtual std::vector<fem::Element*> getElementSet(fem::Mesh& mesh, const std::string& region) const;
    virtual std::vector<fem::Element*> getBoundaryElementSet(fem::Mesh& mesh, const std::string& region) const;
};

} // namespace meshing
