#include "fem/ConditionMap.h"

#include <algorithm>
#include <unordered_map>

#include "fem/Mesh.h"

#include "fem/ErrorReporting.h"
#include "fem/physics/CouplingCondition.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/NodeOutputCondition.h"
#include "fem/physics/OutputCondition.h"
#include "fem/physics/RobinCondition.h"

namespace fem {

namespace {

template <typename C>
bool matches(const C& condition, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity)
{
    return condition.getMeshIdentifier() == static_cast<int>(mesh) &&
           condition.getPdeType() == static_cast<int>(pde) &&
           condition.getSolutionQuantity() == static_cast<int>(quantity);
}

template <typename C>
std::vector<std::shared_ptr<C>> filter(const std::vector<std::shared_ptr<C>>& list, MeshIdentifier mesh, PdeType pde,
                                       SolutionQuantity quantity)
{
    std::vector<std::shared_ptr<C>> result;
    for (const auto& condition : list)
        if (matches(*condition, mesh, pde, quantity))
            result.push_back(condition);
    return result;
}

template <typename C>
void appendAll(std::vector<std::shared_ptr<Condition>>& all, const std::vector<std::shared_ptr<C>>& list)
{
    all.insert(all.end(), list.begin(), list.end());
}

} // namespace

ConditionMap::ConditionMap() = default;

ConditionMap::~ConditionMap() = default;

std::vector<std::shared_ptr<DirichletCondition>> ConditionMap::getDirichletConditions(MeshIdentifier mesh, PdeType pde,
                                                                                      SolutionQuantity quantity,
                                                                                      BoundaryGeomType type) const
{
    std::vector<std::shared_ptr<DirichletCondition>> result;
    for (const auto& condition : dirichletConditions)
        if (matches(*condition, mesh, pde, quantity) && condition->getBoundaryGeomType() == static_cast<int>(type))
            result.push_back(condition);
    return result;
}

std::vector<std::shared_ptr<NeumannCondition>> ConditionMap::getNeumannConditions(MeshIdentifier mesh, PdeType pde,
                                                                                  SolutionQuantity quantity) const
{
    return filter(neumannConditions, mesh, pde, quantity);
}

std::vector<std::shared_ptr<RobinCondition>> ConditionMap::getRobinConditions(MeshIdentifier mesh, PdeType pde,
                                                                              SolutionQuantity quantity) const
{
    return filter(robinConditions, mesh, pde, quantity);
}

MaterialCondition* ConditionMap::findMaterialCondition(const Element* element, MeshIdentifier mesh, PdeType pde,
                                                       SolutionQuantity quantity) const
{
    const Element* key = element;
    for (const auto& condition : materialConditions) {
        if (condition->getBoundaryGeomType() != static_cast<int>(input::MaterialConditionType::MetalGridSurface))
            continue;
        if (matches(*condition, mesh, pde, quantity) && condition->contains(key))
            return condition.get();
    }
    return nullptr;
}

std::vector<std::int32_t> ConditionMap::getMaterialIndices(const Mesh& mesh, PdeType pde,
                                                          SolutionQuantity quantity) const
{
    const auto& elements = mesh.getElements();
    std::unordered_map<const Element*, std::size_t> position;
    position.reserve(elements.size());
    for (std::size_t e = 0; e < elements.size(); ++e)
        position.emplace(elements[e].get(), e);
    std::vector<std::int32_t> result(elements.size(), -1);
    for (std::size_t c = 0; c < materialConditions.size(); ++c) {
        const MaterialCondition& condition = *materialConditions[c];
        if (condition.getBoundaryGeomType() != static_cast<int>(input::MaterialConditionType::MetalGridSurface) ||
            !matches(condition, mesh.getMeshIdentifier(), pde, quantity))
            continue;
        for (const Element* element : condition.getEntities()) {
            const auto it = position.find(element);
            // The first condition in input order wins, as in findMaterialCondition.
            if (it != position.end() && result[it->second] < 0)
                result[it->second] = static_cast<std::int32_t>(c);
        }
    }
    return result;
}

std::vector<std::shared_ptr<Condition>> ConditionMap::getAllConditions() const
{
    std::vector<std::shared_ptr<Condition>> all;
    appendAll(all, dirichletConditions);
    appendAll(all, neumannConditions);
    appendAll(all, robinConditions);
    appendAll(all, materialConditions);
    appendAll(all, couplingConditions);
    appendAll(all, outputConditions);
    appendAll(all, nodeOutputConditions);
    return all;
}

void ConditionMap::reportUnusedConditions(const std::vector<std::string>& names) const
{
    const auto all = getAllConditions();
    std::string text;
    for (const std::string& name : names) {
        const bool used = std::any_of(all.begin(), all.end(),
                                      [&](const std::shared_ptr<Condition>& c) { return c->getIdentifier() == name; });
        if (!used)
            text += " - " + name + "\n";
    }
    if (!text.empty())
        logMessage("there are unused conditions:\n" + text);
}

} // namespace fem
