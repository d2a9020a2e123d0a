/*
 * Turns a mesh definition into a finite element mesh and attaches the conditions to it. createMesh
 * builds the nodes, then the elements that point to them, and finally binds the conditions. For
 * the binding, the base class calls back into getNodeIndices and getElementIndices to resolve
 * region names, then checks the indices against the mesh.
 */
#include "meshing/binders/GeometryMeshBinder.h"

#include <stdexcept>
#include <utility>

#include "fem/ConditionMap.h"
#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleQuad8.h"
#include "fem/EleTri3.h"
#include "fem/EleTri6.h"
#include "fem/ElementOrientation.h"
#include "input/MeshParameters.h"
#include "units/LengthUnit.h"

namespace meshing {

namespace {

constexpr unsigned kSpaceDimension = 2;

void append(std::vector<int>& out, const std::vector<int32_t>& indices)
{
    out.insert(out.end(), indices.begin(), indices.end());
}

} // namespace

// The definition is owned by the binder, while the conditions are only referenced and must outlive
// it.
GeometryMeshBinder::GeometryMeshBinder(MeshDefinition definition, fem::ConditionMap& conditions)
    : definition_(std::move(definition)), conditions_(conditions)
{
}

std::shared_ptr<fem::Mesh> GeometryMeshBinder::createMesh(const std::string& name, fem::MeshIdentifier identifier,
                                                          const input::MeshParameters& parameters)
{
    auto mesh = std::make_shared<fem::Mesh>(name, identifier);
    auto& nodes = mesh->getNodes();
    nodes.reserve(definition_.nodes.size());
    if (!definition_.nodes.empty()) {
        // The factor converts drawing units to metres: with millimetres it is 0.001, so x = 25
        // becomes 0.025. zPosition is used unscaled.
        const double factor = units::LengthUnit().getConverter().toSI(1.0, parameters.meshLengthUnit);
        for (const auto& node : definition_.nodes) {
            // z comes from the electrode, not from the drawing
            nodes.push_back(
                std::make_unique<fem::Node>(node.id, node.x * factor, node.y * factor, parameters.zPosition));
        }
    }
    // Elements keep pointers to nodes, so the node list has to be complete first.
    for (const auto& record : definition_.elements) {
        auto element = createElement(record, nodes);
        // Splitting into two lists keeps region indices usable only while line elements come first
        // in the definition. With 10 lines, index 12 is then position 2 of the area elements.
        if (record.type == 0) {
            mesh->getBoundaryElements().push_back(std::move(element));
        } else {
            mesh->getElements().push_back(std::move(element));
        }
    }
    // Must come last, since binding looks up positions in the finished node and element lists.
    bindConditions(*mesh);
    return mesh;
}

void GeometryMeshBinder::bindConditions(fem::Mesh& mesh)
{
    const fem::MeshIdentifier identifier = mesh.getMeshIdentifier();
    bindBoundaryConditions(mesh, conditions_);

    // Names of all boundary records, node and line ones alike, and of all subdomains. Both reports
    // below compare against this one list, and repeated names stay in it.
    std::vector<std::string> regions;
    regions.reserve(definition_.boundaryConditions.size() + definition_.subDomains.size());
    for (const auto& record : definition_.boundaryConditions) {
        regions.push_back(record.name);
    }
    for (const auto& subDomain : definition_.subDomains) {
        regions.push_back(subDomain.name);
    }
    conditions_.reportUnusedConditions(regions);
    conditions_.reportUnmatchedConditions(static_cast<int>(identifier),
                                          identifier == fem::BottomElectrode ? "bottom electrode" : "top electrode",
                                          regions);
}

std::vector<int> GeometryMeshBinder::getNodeIndices(const std::string& region) const
{
    std::vector<int> result;
    for (const auto& record : definition_.boundaryConditions) {
        // Only type 0 records hold node indices. A region without such a record gives an empty
        // result, not an error.
        if (record.type == 0 && record.name == region) {
            append(result, record.indices);
        }
    }
    return result;
}

// The flag is ignored because line and area elements share one numbering, and the base class tells
// them apart by index. If a line record and a subdomain share a name, both sets of indices are
// returned, and the base lookups then throw on the kind they did not ask for.
std::vector<int> GeometryMeshBinder::getElementIndices(const std::string& region, bool) const
{
    std::vector<int> result;
    for (const auto& record : definition_.boundaryConditions) {
        if (record.type == 1 && record.name == region) {
            append(result, record.indices);
        }
    }
    for (const auto& subDomain : definition_.subDomains) {
        if (subDomain.name == region) {
            append(result, subDomain.indices);
        }
    }
    return result;
}

std::unique_ptr<fem::Element> GeometryMeshBinder::createElement(const MeshDefinition::ElementDef& record,
                                                                const fem::Mesh::NodeList& nodes)
{
    std::vector<fem::Node*> elementNodes;
    elementNodes.reserve(record.nodes.size());
    for (const int32_t index : record.nodes) {
        // Record entries are positions in the node list, so an index equal to its size is already
        // refused.
        if (index < 0 || static_cast<std::size_t>(index) >= nodes.size()) {
            throw std::logic_error("element " + std::to_string(record.id) + " refers to node " + std::to_string(index) +
                                   ", the mesh has " + std::to_string(nodes.size()) + " nodes");
        }
        elementNodes.push_back(nodes[index].get());
    }
    // Nodes required per element type, indexed by type: a type 2 record with 3 nodes is refused
    // because it needs 6. A type outside 0 to 4 skips this check and ends in the default branch of
    // the switch.
    static const std::size_t nodeCounts[] = {2, 3, 6, 4, 8};
    if (record.type >= 0 && record.type <= 4 && elementNodes.size() != nodeCounts[record.type]) {
        throw std::logic_error("element " + std::to_string(record.id) + " of type " + std::to_string(record.type) +
                               " has " + std::to_string(elementNodes.size()) + " nodes");
    }
    std::unique_ptr<fem::Element> element;
    switch (record.type) {
    case 0: element = std::make_unique<fem::EleLine2>(kSpaceDimension, elementNodes); break;
    case 1: element = std::make_unique<fem::EleTri3>(kSpaceDimension, elementNodes); break;
    case 2: element = std::make_unique<fem::EleTri6>(kSpaceDimension, elementNodes); break;
    case 3: element = std::make_unique<fem::EleQuad4>(kSpaceDimension, elementNodes); break;
    case 4: element = std::make_unique<fem::EleQuad8>(kSpaceDimension, elementNodes); break;
    default: throw std::logic_error("unsupported salome element type (" + std::to_string(record.type) + ")");
    }
    // Applied to every type, lines included, before the element is handed out.
    fem::orientElementCounterClockwise(*element);
    return element;
}

} // namespace meshing
