/*
 * Resolves the region names of conditions into pointers to mesh nodes and elements. Each condition
 * list is paired with one of three lookups, which ask the derived binder for indices, check them
 * against the mesh and return every match once, in mesh order. Element indices count the boundary
 * elements first and the area elements after them, so the two element lookups differ in offset and
 * in what they refuse.
 */
#include "meshing/binders/MeshBinderBase.h"

#include <algorithm>
#include <stdexcept>

#include "fem/ConditionMap.h"
#include "fem/Mesh.h"
#include "fem/physics/CouplingCondition.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/NodeOutputCondition.h"
#include "fem/physics/OutputCondition.h"
#include "fem/physics/RobinCondition.h"

namespace meshing {

namespace {

// Rethrows a region error with the condition that asked for the region.
template <class Fetch>
auto fetchForCondition(const std::string& kind, const std::string& name, Fetch fetch)
{
    try {
        // A failed lookup then reads, for example, "neumann condition 'left': region 'left' is a
        // subdomain, not a line region". Exceptions of other kinds, such as std::bad_alloc, pass
        // through unchanged.
        return fetch();
    } catch (const std::logic_error& e) {
        throw std::logic_error(kind + " condition '" + name + "': " + e.what());
    }
}

template <class List, class Fetch>
void bindList(List& list, int meshId, const std::string& kind, Fetch fetch)
{
    for (const auto& condition : list) {
        // Conditions of another mesh are left untouched, so one ConditionMap can be bound mesh by
        // mesh.
        if (condition->getMeshIdentifier() != meshId) {
            continue;
        }
        const std::string& name = condition->getIdentifier();
        // Called for an empty result too. If a lookup throws, the conditions handled before it
        // stay bound.
        condition->setEntities(fetchForCondition(kind, name, [&] { return fetch(name); }));
    }
}

// The entries at the given positions of a list, each once, in list order.
template <class T>
std::vector<T*> atPositions(std::vector<std::size_t> positions, const std::vector<std::unique_ptr<T>>& list)
{
    // std::unique removes only neighbouring duplicates, hence the sort first: {7, 3, 7} becomes
    // {3, 7}. This matters because regions can be assembled from several records that share nodes.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<T*> result;
    result.reserve(positions.size());
    // Positions are not checked here, so callers must have done it. The pointers do not own
    // anything and are valid only as long as the mesh keeps its entries.
    for (const std::size_t position : positions)
        result.push_back(list[position].get());
    return result;
}

} // namespace

void MeshBinderBase::bindBoundaryConditions(fem::Mesh& mesh, fem::ConditionMap& conditions) const
{
    const int meshId = static_cast<int>(mesh.getMeshIdentifier());
    // The lookup chosen for a list decides what its conditions may name: nodes, line elements or
    // area elements. The lambdas hold the mesh by reference and are used only during this call.
    auto nodes = [&](const std::string& name) { return getNodeSet(mesh, name); };
    auto boundary = [&](const std::string& name) { return getBoundaryElementSet(mesh, name); };
    auto domain = [&](const std::string& name) { return getElementSet(mesh, name); };
    bindList(conditions.getDirichletConditionList(), meshId, "dirichlet", nodes);
    bindList(conditions.getNeumannConditionList(), meshId, "neumann", boundary);
    bindList(conditions.getRobinConditionList(), meshId, "robin", boundary);
    bindList(conditions.getMaterialConditionList(), meshId, "material", domain);
    bindList(conditions.getCouplingConditionList(), meshId, "coupling", domain);
    bindList(conditions.getOutputConditionList(), meshId, "output", domain);
    bindList(conditions.getNodeOutputConditionList(), meshId, "output", nodes);
}

std::vector<fem::Node*> MeshBinderBase::getNodeSet(fem::Mesh& mesh, const std::string& region) const
{
    auto& nodes = mesh.getNodes();
    std::vector<std::size_t> positions;
    for (const int index : getNodeIndices(region)) {
        if (index < 0 || static_cast<std::size_t>(index) >= nodes.size()) {
            throw std::logic_error("region '" + region + "' refers to node " + std::to_string(index) +
                                   ", the mesh has " + std::to_string(nodes.size()) + " nodes");
        }
        positions.push_back(static_cast<std::size_t>(index));
    }
    return atPositions(std::move(positions), nodes);
}

std::vector<fem::Element*> MeshBinderBase::getElementSet(fem::Mesh& mesh, const std::string& region) const
{
    auto& elements = mesh.getElements();
    const auto nb = static_cast<long>(mesh.getBoundaryElements().size());
    std::vector<std::size_t> positions;
    for (const int index : getElementIndices(region, false)) {
        // Signed arithmetic lets the result go below zero for line elements. With 10 boundary
        // elements, index 12 becomes position 2, while index 4 becomes -6 and is reported as a
        // line region.
        const long position = static_cast<long>(index) - nb;
        if (index >= 0 && position < 0) {
            throw std::logic_error("region '" + region + "' is a line region, not a subdomain");
        }
        // Negative indices were let through above to get this general message. Testing them first
        // also means the cast only sees positions of 0 or more.
        if (index < 0 || static_cast<std::size_t>(position) >= elements.size()) {
            throw std::logic_error("region '" + region + "' refers to element " + std::to_string(index) +
                                   " outside the mesh");
        }
        positions.push_back(static_cast<std::size_t>(position));
    }
    return atPositions(std::move(positions), elements);
}

std::vector<fem::Element*> MeshBinderBase::getBoundaryElementSet(fem::Mesh& mesh, const std::string& region) const
{
    auto& boundary = mesh.getBoundaryElements();
    const auto total = boundary.size() + mesh.getElements().size();
    std::vector<std::size_t> positions;
    for (const int index : getElementIndices(region, true)) {
        // Separates a region of the wrong kind from a bad index. With 10 boundary and 20 area
        // elements, index 12 is reported as a subdomain, while 30 falls through to the check below
        // as outside the mesh.
        if (index >= 0 && static_cast<std::size_t>(index) >= boundary.size() &&
            static_cast<std::size_t>(index) < total) {
            throw std::logic_error("region '" + region + "' is a subdomain, not a line region");
        }
        if (index < 0 || static_cast<std::size_t>(index) >= boundary.size()) {
            throw std::logic_error("region '" + region + "' refers to element " + std::to_string(index) +
                                   " outside the mesh");
        }
        // No offset is needed, since boundary elements come first in the numbering.
        positions.push_back(static_cast<std::size_t>(index));
    }
    return atPositions(std::move(positions), boundary);
}

} // namespace meshing
