/*
 * Answers which conditions apply to a mesh, PDE and quantity, and which material condition covers
 * an element. Material look-ups run through findMaterialIndex into a table for each key, built on
 * first use and rebuilt once further entities have been bound. pairSheets links the elements of
 * two matching sheets, after which the stack look-up can also find the opposite sheet's condition;
 * it reads the bound entities, so binding comes first. The remaining methods report conditions
 * that are unused or match no region, and tell whether a sheet has an electric contact.
 */
#include "fem/ConditionMap.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "fem/Mesh.h"
#include "fem/Node.h"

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

// Conditions keep their keys as plain integers, so the enumerators are cast for the comparison.
// All three must agree.
template <typename C>
bool matches(const C& condition, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity)
{
    return condition.getMeshIdentifier() == static_cast<int>(mesh) && condition.getPdeType() == static_cast<int>(pde) &&
           condition.getSolutionQuantity() == static_cast<int>(quantity);
}

// The result shares the conditions with the list and keeps their input order; it is empty when
// nothing matches.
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

// Compares names only, so a condition counts as matched when its name is a region, whatever
// entities it holds. Conditions of other meshes are passed over.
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
    // Converts each pointer to the base type, which needs the full class definitions and not just
    // the forward declarations of the header.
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
    // The lock keeps out a build in progress. Readers on the fast path of get take no lock, so the
    // caller has to make sure that none is active, because the tables they hold are freed here.
    const std::lock_guard<std::mutex> lock(building);
    // The slots are emptied before the entries go, so that none is left pointing at a freed table.
    for (auto& slot : slots)
        slot.store(nullptr, std::memory_order_relaxed);
    built.clear();
}

const ConditionMap::MaterialTables::Table* ConditionMap::MaterialTables::get(const ConditionMap& map,
                                                                             MeshIdentifier mesh, PdeType pde,
                                                                             SolutionQuantity quantity,
                                                                             bool stack) const
{
    const auto m = static_cast<std::size_t>(mesh), p = static_cast<std::size_t>(pde),
               q = static_cast<std::size_t>(quantity);
    // A negative identifier turns into a huge unsigned value in the cast, so this one test refuses
    // both ends of the range.
    if (m >= axis || p >= axis || q >= axis)
        return nullptr;
    // The three identifiers form one index in base 3: mesh 1, PDE 2, quantity 0 gives (1*3+2)*3+0
    // = 15, out of 27 slots.
    std::atomic<const Entry*>& slot = slots[(m * axis + p) * axis + q];
    // An entry counts as fresh only while the binding count is the one it was built with.
    const auto fresh = [](const Entry* entry) {
        return entry && entry->bindings == ElementCondition::getBindingCount();
    };
    // The usual path takes no lock. The acquire load pairs with the release store below, so a
    // thread that sees the pointer also sees the filled tables.
    if (const Entry* entry = slot.load(std::memory_order_acquire); fresh(entry))
        return stack ? &entry->stack : &entry->table;

    const std::lock_guard<std::mutex> lock(building);
    // Another thread may have built the entry while this one waited for the lock, so the slot is
    // checked again before the work is done twice.
    if (const Entry* entry = slot.load(std::memory_order_acquire); fresh(entry))
        return stack ? &entry->stack : &entry->table;
    auto entry = std::make_unique<Entry>();
    // Taken before any entity is read, so that a binding counted later makes this entry stale
    // rather than seemingly fresh.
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
    // The stack table starts with the sheet's own places. Without paired sheets the two tables
    // stay equal.
    entry->stack = entry->table;
    if (!map.oppositeElements.empty()) {
        // The search runs over the conditions of the other sheet, and each of their elements is
        // translated to its partner on this one. Both tables are therefore keyed by elements of
        // the requested mesh.
        const MeshIdentifier other = getOppositeMeshIdentifier(mesh);
        for (std::size_t c = 0; c < map.materialConditions.size(); ++c) {
            const MaterialCondition& condition = *map.materialConditions[c];
            if (condition.getBoundaryGeomType() != static_cast<int>(input::MaterialConditionType::MetalGridSurface) ||
                !matches(condition, other, pde, quantity))
                continue;
            // The sheet's own condition keeps its places (pairSheets refused a different name there).
            for (const Element* element : condition.getEntities())
                if (const auto it = map.oppositeElements.find(element); it != map.oppositeElements.end())
                    entry->stack.emplace(it->second, static_cast<std::int32_t>(c));
        }
    }
    // Published only when both tables are complete, as readers may use the entry from this moment
    // without the lock.
    slot.store(entry.get(), std::memory_order_release);
    // Moving the unique_ptr does not move the entry, so the address in the slot holds. A stale
    // entry for the same key stays in the vector for readers that still use it.
    built.push_back(std::move(entry));
    return stack ? &built.back()->stack : &built.back()->table;
}

// Gives a position in materialConditions, or -1 when no condition covers the element. The position
// has a meaning only as long as that list keeps its order.
std::int32_t ConditionMap::findMaterialIndex(const Element* element, MeshIdentifier mesh, PdeType pde,
                                             SolutionQuantity quantity, bool stack) const
{
    if (const MaterialTables::Table* table = materialTables.get(*this, mesh, pde, quantity, stack)) {
        const auto it = table->find(element);
        return it == table->end() ? -1 : it->second;
    }
    // Identifiers outside the enumerations get no table, and no opposite sheet; search as the table would.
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
    // The list keeps ownership; the caller gets a plain pointer that must not outlive the
    // condition.
    return c < 0 ? nullptr : materialConditions[static_cast<std::size_t>(c)].get();
}

MaterialCondition* ConditionMap::findStackCondition(const Element* element, MeshIdentifier mesh, PdeType pde,
                                                    SolutionQuantity quantity) const
{
    const std::int32_t c = findMaterialIndex(element, mesh, pde, quantity, true);
    return c < 0 ? nullptr : materialConditions[static_cast<std::size_t>(c)].get();
}

void ConditionMap::pairSheets(const Mesh& top, const Mesh& bottom)
{
    // The old pairing is dropped first, so that every early return below, and the exception too,
    // leaves the sheets unpaired. The tables go with it because their stack part was built from
    // that pairing.
    oppositeElements.clear();
    materialTables.invalidate();
    const auto& upper = top.getElements();
    const auto& lower = bottom.getElements();
    // Sheets meshed apart share no places.
    if (upper.size() != lower.size())
        return;
    for (std::size_t e = 0; e < upper.size(); ++e) {
        const auto a = static_cast<const Element&>(*upper[e]).getNodes();
        const auto b = static_cast<const Element&>(*lower[e]).getNodes();
        if (a.size() != b.size())
            return;
        // Coordinates are compared exactly and in node order. Sheets from one mesh carry identical
        // values, so a tolerance is not needed, and a single differing node leaves the sheets
        // unpaired.
        for (std::size_t k = 0; k < a.size(); ++k)
            if (a[k]->getX() != b[k]->getX() || a[k]->getY() != b[k]->getY())
                return;
    }
    // Collects each PDE and quantity that a surface condition of either sheet uses, once, so that
    // the conflict check below runs only for those.
    std::vector<std::pair<PdeType, SolutionQuantity>> fields;
    for (const auto& condition : materialConditions) {
        if (condition->getBoundaryGeomType() != static_cast<int>(input::MaterialConditionType::MetalGridSurface))
            continue;
        const std::pair field{static_cast<PdeType>(condition->getPdeType()),
                              static_cast<SolutionQuantity>(condition->getSolutionQuantity())};
        if (std::find(fields.begin(), fields.end(), field) == fields.end())
            fields.push_back(field);
    }
    for (const auto& [pde, quantity] : fields)
        for (std::size_t e = 0; e < upper.size(); ++e) {
            // Looks up each sheet's own condition, not the stack's, since the question is whether
            // the two disagree. A place covered on one side only is no conflict, nor are two
            // conditions of the same name.
            const MaterialCondition* a =
                findMaterialCondition(upper[e].get(), MeshIdentifier::TopElectrode, pde, quantity);
            const MaterialCondition* b =
                findMaterialCondition(lower[e].get(), MeshIdentifier::BottomElectrode, pde, quantity);
            if (a && b && a->getIdentifier() != b->getIdentifier())
                throw std::invalid_argument(
                    "the top electrode's material condition '" + a->getIdentifier() + "' and the bottom electrode's '" +
                    b->getIdentifier() +
                    "' cover one place of the stack, which has one coupling law: give both sheets the same "
                    "condition there, or only one of them");
        }
    // With no surface condition there is no law to share, so hasPairedSheets stays false.
    if (fields.empty())
        return;
    // Each pair is entered in both directions, hence twice the element count: the stack table of
    // either sheet must find its partner.
    oppositeElements.reserve(2 * upper.size());
    for (std::size_t e = 0; e < upper.size(); ++e) {
        oppositeElements.emplace(upper[e].get(), lower[e].get());
        oppositeElements.emplace(lower[e].get(), upper[e].get());
    }
    // The conflict check above has built tables while the pairing was still empty, so their stack
    // part lacks the opposite sheet's places. The binding count has not changed since, so they
    // would pass as fresh and findStackCondition would miss those places.
    materialTables.invalidate();
}

std::vector<std::int32_t> ConditionMap::getMaterialIndices(const Mesh& mesh, PdeType pde,
                                                           SolutionQuantity quantity) const
{
    const auto& elements = mesh.getElements();
    // Follows the element order of the mesh. If only the second of three elements is covered, by
    // the first condition, the result is -1, 0, -1.
    std::vector<std::int32_t> result(elements.size(), -1);
    for (std::size_t e = 0; e < elements.size(); ++e)
        result[e] = findMaterialIndex(elements[e].get(), mesh.getMeshIdentifier(), pde, quantity);
    return result;
}

// Grouped by kind in the order below, and in input order within a kind.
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
    // Gathers all the names into one message; nothing is logged when each name has a condition.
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
    // Node outputs go under the same word as the other outputs, so the warning text does not tell
    // the two apart.
    appendUnmatched(unmatched, nodeOutputConditions, meshIdentifier, "output", regions);
    if (unmatched.empty())
        return;
    // A region name may occur several times in the mesh. It is listed once, at its first place:
    // grid, busbar, grid gives "grid, busbar".
    std::vector<std::string> groups;
    for (const std::string& region : regions)
        if (std::find(groups.begin(), groups.end(), region) == groups.end())
            groups.push_back(region);
    std::string groupText;
    for (const std::string& group : groups)
        groupText += (groupText.empty() ? "" : ", ") + group;
    // Without any region, every condition of this mesh is unmatched, and the warning says so with
    // "none".
    if (groupText.empty())
        groupText = "none";
    for (const auto& [kind, name] : unmatched)
        warn(kind + " condition '" + name + "' of the " + electrode +
             " matches no group of its mesh (its groups: " + groupText + ")");
}

bool ConditionMap::hasElectricContact(int meshIdentifier) const
{
    // A generic lambda, because the three lists hold different condition types.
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
    // Stored without the "warning: " prefix, which belongs to the log line alone.
    warnings.push_back(text);
}

} // namespace fem
