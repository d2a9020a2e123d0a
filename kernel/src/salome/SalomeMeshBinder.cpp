/*
 * Turns loaded .unv data into a finite element mesh and ties the electrode's conditions to the
 * file's groups. createMesh makes the nodes first, then the elements that point to them, then
 * checks that the groups the conditions name exist, and only then binds. The look-up methods
 * translate the file's labels, which count from 1, into indices that count from 0. They rely on
 * the numbering that SalomeMeshData has checked: labels without gaps and line elements before
 * surface elements.
 */
#include "salome/SalomeMeshBinder.h"

#include <stdexcept>
#include <utility>

#include "fem/ConditionMap.h"
#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleTri3.h"
#include "fem/ElementOrientation.h"
#include "fem/physics/CouplingCondition.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/NodeOutputCondition.h"
#include "fem/physics/OutputCondition.h"
#include "fem/physics/RobinCondition.h"
#include "input/MeshParameters.h"
#include "units/LengthUnit.h"

namespace salome {

namespace {

constexpr unsigned kCoordinateDimension = 2;

std::vector<int> zeroBased(const SalomeMeshData::ConditionList& list)
{
    // Works on a copy, since the list belongs to the shared mesh data. Labels 1, 4, 7 become 0, 3,
    // 6.
    std::vector<int> indices = list.labels;
    for (int& index : indices) {
        --index;
    }
    return indices;
}

double toSI(double value, const std::string& unit)
{
    units::LengthUnit length;
    length.setValue(value, unit);
    return length.getValueSI();
}

[[noreturn]] void unsupported(unsigned id)
{
    throw std::logic_error("unsupported salome element type (" + std::to_string(id) + ")");
}

} // namespace

SalomeMeshBinder::SalomeMeshBinder(std::shared_ptr<SalomeMeshData> meshData,
                                   std::shared_ptr<fem::ConditionMap> conditionMap)
    : meshData(std::move(meshData)), conditionMap(std::move(conditionMap))
{
}

std::shared_ptr<fem::Mesh> SalomeMeshBinder::createMesh(const std::string& meshName, fem::MeshIdentifier meshIdentifier,
                                                        const input::MeshParameters& meshParameters)
{
    auto mesh = std::make_shared<fem::Mesh>(meshName, meshIdentifier);
    const std::string& unit = meshParameters.meshLengthUnit;
    auto& nodes = mesh->getNodes();
    // The labels run 1, 2, 3 and so on in list order, so the node with label k lands at position
    // k-1. createElement depends on this when it looks nodes up by label.
    for (const auto& node : meshData->nodes) {
        // the electrode sets z, in metres already; the file's z is not used
        nodes.push_back(std::make_unique<fem::Node>(static_cast<std::int32_t>(node.label - 1), toSI(node.point.x, unit),
                                                    toSI(node.point.y, unit), meshParameters.zPosition));
    }
    for (const auto& record : meshData->elements) {
        auto element = createElement(record, nodes);
        // Line elements go into a list of their own, so positions in the second list start again
        // at 0. With 10 line elements, label 11 becomes element 0 of getElements(), while
        // getElementIndices still returns 10 for it.
        if (record.feDescriptorId == SalomeMeshData::lineElementId && element->getDimension() == kCoordinateDimension) {
            mesh->getBoundaryElements().push_back(std::move(element));
        } else {
            mesh->getElements().push_back(std::move(element));
        }
    }
    // Throws std::invalid_argument for a missing group, at a point where no condition has been
    // bound yet.
    checkRegions(meshIdentifier);
    bindBoundaryConditions(*mesh, *conditionMap);
    conditionMap->reportUnusedConditions(meshData->getConditionNames());
    return mesh;
}

// The look-ups are called for their exception alone; the indices they return are dropped.
// Conditions with another mesh identifier are skipped, because the map is shared and their groups
// need not be in this file.
void SalomeMeshBinder::checkRegions(fem::MeshIdentifier meshIdentifier) const
{
    const int id = static_cast<int>(meshIdentifier);
    // Generic because each condition list holds a different type; all that is needed of one is its
    // mesh identifier and its name.
    auto check = [&](const auto& list, auto lookUp) {
        for (const auto& condition : list) {
            if (condition->getMeshIdentifier() == id) {
                lookUp(condition->getIdentifier());
            }
        }
    };
    auto nodes = [&](const std::string& name) { getNodeIndices(name); };
    // Neumann and Robin conditions need a group of line elements, while material, coupling and
    // output conditions need surface elements. A group with the right name but the wrong kind
    // counts as missing.
    auto boundary = [&](const std::string& name) { getElementIndices(name, true); };
    auto domain = [&](const std::string& name) { getElementIndices(name, false); };
    fem::ConditionMap& map = *conditionMap;
    check(map.getDirichletConditionList(), nodes);
    check(map.getNeumannConditionList(), boundary);
    check(map.getRobinConditionList(), boundary);
    check(map.getMaterialConditionList(), domain);
    check(map.getCouplingConditionList(), domain);
    check(map.getOutputConditionList(), domain);
    check(map.getNodeOutputConditionList(), nodes);
}

std::vector<int> SalomeMeshBinder::getNodeIndices(const std::string& region) const
{
    return zeroBased(meshData->getNodeCondition(region));
}

// The indices run over both kinds of element together: with 10 line elements the first surface
// element has index 10, not 0.
std::vector<int> SalomeMeshBinder::getElementIndices(const std::string& region, bool boundary) const
{
    return zeroBased(meshData->getElementCondition(region, boundary));
}

std::vector<int> SalomeMeshBinder::getConditionIndices(const std::string& name) const
{
    return zeroBased(meshData->getCondition(name));
}

std::unique_ptr<fem::Element> SalomeMeshBinder::createElement(const SalomeMeshData::Element& record,
                                                              const std::vector<std::unique_ptr<fem::Node>>& meshNodes)
{
    // A count of 0 marks a type that has no finite element here.
    const std::size_t expected = nodeCountOfElementType(record.feDescriptorId);
    if (expected == 0) {
        unsupported(record.feDescriptorId);
    }
    // the loaded data is checked already; this guards other callers
    if (record.nodeLabels.size() != expected) {
        throw std::logic_error(
            "salome element " + std::to_string(record.label) + " of type " + std::to_string(record.feDescriptorId) +
            " has " + std::to_string(record.nodeLabels.size()) + " nodes, its type takes " + std::to_string(expected));
    }
    std::vector<fem::Node*> nodes;
    for (const unsigned label : record.nodeLabels) {
        // Valid labels are 1 to the number of nodes. Label 0 has to be refused before the
        // subtraction below, where it would wrap round to a huge position.
        if (label < 1 || label > meshNodes.size()) {
            throw std::logic_error("salome element " + std::to_string(record.label) + " refers to node " +
                                   std::to_string(label) + ", the mesh has " + std::to_string(meshNodes.size()) +
                                   " nodes");
        }
        // Ownership stays with the node list, so these pointers are good only as long as it holds
        // the nodes.
        nodes.push_back(meshNodes[label - 1].get());
    }
    std::unique_ptr<fem::Element> element;
    switch (record.feDescriptorId) {
    case SalomeMeshData::lineElementId: element = std::make_unique<fem::EleLine2>(kCoordinateDimension, nodes); break;
    case SalomeMeshData::triangleElementId:
        element = std::make_unique<fem::EleTri3>(kCoordinateDimension, nodes);
        break;
    case SalomeMeshData::quadrilateralElementId:
        element = std::make_unique<fem::EleQuad4>(kCoordinateDimension, nodes);
        break;
    // Not reached while these cases match those of nodeCountOfElementType. A type added there but
    // not here ends in this exception and not in a null element being dereferenced below.
    default: unsupported(record.feDescriptorId);
    }
    fem::orientElementCounterClockwise(*element);
    return element;
}

} // namespace salome
