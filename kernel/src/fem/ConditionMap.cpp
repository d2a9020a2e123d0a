#include "fem/ConditionMap.h"

#include <algorithm>
#include <utility>

#include "fem/Mesh.h"

#include "fem/ErrorReporting.h"
#include "fem/Vocabulary.h"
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
    return condition.getMeshIdentifier() == static_cast<int>(mesh) && condition.getPdeType() == static_cast<int>(pde) &&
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
void appendUnmatched(std::vector<std::pair<std::string, std::string>>& out, const std::vector<std::shared_ptr<C>>& list,
                     int meshIdentifier, const char* kind, const std::vector<std::string>& regions)
{
    for (const auto& condition : list) {
        if (condition->getMeshIdentifier() != meshIdentifier)
            continue;
        const std::string& name = condition->getIdentifier();
        if (std::find(regions.begin(), regions.end(), name) == regions.end())
            out.emplace_back(kind, name);
    }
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

void ConditionMap::MaterialTables::invalidate()
{
    const std::lock_guard<std::mutex> lock(building);
    for (auto& slot : slots)
        slot.store(nullptr, std::memory_order_relaxed);
    built.clear();
}

const ConditionMap::MaterialTables::Table* ConditionMap::MaterialTables::get(const ConditionMap& map,
                                                                             MeshIdentifier mesh, PdeType pde,
                                                                             SolutionQuantity quantity) const
{
    const auto m = static_cast<std::size_t>(mesh), p = static_cast<std::size_t>(pde),
               q = static_cast<std::size_t>(quantity);
    if (m >= axis || p >= axis || q >= axis)
        return nullptr;
    std::atomic<const Entry*>& slot = slots[(m * axis + p) * axis + q];
    const auto fresh = [](const Entry* entry) {
        return entry && entry->bindings == ElementCondition::getBindingCount();
    };
    if (const Entry* entry = slot.load(std::memory_order_acquire); fresh(entry))
        return &entry->table;

    const std::lock_guard<std::mutex> lock(building);
    if (const Entry* entry = slot.load(std::memory_order_acquire); fresh(entry))
        return &entry->table;
    auto entry = std::make_unique<Entry>();
    entry->bindings = ElementCondition::getBindingCount();
    for (std::size_t c = 0; c < map.materialConditions.size(); ++c) {
        const MaterialCondition& condition = *map.materialConditions[c];
        if (condition.getBoundaryGeomType() != static_cast<int>(input::MaterialConditionType::MetalGridSurface) ||
            !matches(condition, mesh, pde, quantity))
            continue;
        // The first condition in input order wins.
        for (const Element* element : condition.getEntities())
            entry->table.emplace(element, static_cast<std::int32_t>(c));
    }
    slot.store(entry.get(), std::memory_order_release);
    built.push_back(std::move(entry));
    return &built.back()->table;
}

std::int32_t ConditionMap::findMaterialIndex(const Element* element, MeshIdentifier mesh, PdeType pde,
                                             SolutionQuantity quantity) const
{
    if (const MaterialTables::Table* table = materialTables.get(*this, mesh, pde, quantity)) {
        const auto it = table->find(element);
        return it == table->end() ? -1 : it->second;
    }
    // Identifiers outside the enumerations get no table; search as the table would.
    for (std::size_t c = 0; c < materialConditions.size(); ++c) {
        const MaterialCondition& condition = *materialConditions[c];
        if (condition.getBoundaryGeomType() == static_cast<int>(input::MaterialConditionType::MetalGridSurface) &&
            matches(condition, mesh, pde, quantity) && condition.contains(element))
            return static_cast<std::int32_t>(c);
    }
    return -1;
}

MaterialCondition* ConditionMap::findMaterialCondition(const Element* element, MeshIdentifier mesh, PdeType pde,
                                                       SolutionQuantity quantity) const
{
    const std::int32_t c = findMaterialIndex(element, mesh, pde, quantity);
    return c < 0 ? nullptr : materialConditions[static_cast<std::size_t>(c)].get();
}

std::vector<std::int32_t> ConditionMap::getMaterialIndices(const Mesh& mesh, PdeType pde,
                                                           SolutionQuantity quantity) const
{
    const auto& elements = mesh.getElements();
    std::vector<std::int32_t> result(elements.size(), -1);
    for (std::size_t e = 0; e < elements.size(); ++e)
        result[e] = findMaterialIndex(elements[e].get(), mesh.getMeshIdentifier(), pde, quantity);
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

void ConditionMap::reportUnmatchedConditions(int meshIdentifier, const std::string& electrode,
                                             const std::vector<std::string>& regions)
{
    std::vector<std::pair<std::string, std::string>> unmatched;
    appendUnmatched(unmatched, dirichletConditions, meshIdentifier, "dirichlet", regions);
    appendUnmatched(unmatched, neumannConditions, meshIdentifier, "neumann", regions);
    appendUnmatched(unmatched, robinConditions, meshIdentifier, "robin", regions);
    appendUnmatched(unmatched, materialConditions, meshIdentifier, "material", regions);
    appendUnmatched(unmatched, couplingConditions, meshIdentifier, "coupling", regions);
    appendUnmatched(unmatched, outputConditions, meshIdentifier, "output", regions);
    appendUnmatched(unmatched, nodeOutputConditions, meshIdentifier, "output", regions);
    if (unmatched.empty())
        return;
    std::vector<std::string> groups;
    for (const std::string& region : regions)
        if (std::find(groups.begin(), groups.end(), region) == groups.end())
            groups.push_back(region);
    std::string groupText;
    for (const std::string& group : groups)
        groupText += (groupText.empty() ? "" : ", ") + group;
    if (groupText.empty())
        groupText = "none";
    for (const auto& [kind, name] : unmatched)
        warn(kind + " condition '" + name + "' of the " + electrode +
             " matches no group of its mesh (its groups: " + groupText + ")");
}

bool ConditionMap::hasElectricContact(int meshIdentifier) const
{
    const auto holds = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& c) {
            return c->getMeshIdentifier() == meshIdentifier &&
                   c->getPdeType() == static_cast<int>(PdeType::ElectricTransfer) &&
                   c->getSolutionQuantity() == static_cast<int>(SolutionQuantity::Potential) &&
                   !c->getEntities().empty();
        });
    };
    return holds(dirichletConditions) || holds(neumannConditions) || holds(robinConditions);
}

void ConditionMap::warn(const std::string& text)
{
    logMessage("warning: " + text);
    warnings.push_back(text);
}

} // namespace fem
