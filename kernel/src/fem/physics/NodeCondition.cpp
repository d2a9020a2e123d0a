/*
 * Keeps a condition's nodes unique and sorted by index, the order contains() relies on for its
 * binary search.
 */
#include "fem/physics/NodeCondition.h"

#include <algorithm>
#include <unordered_set>

#include "fem/Node.h"

namespace fem {

namespace {

bool byIndex(const Node* a, const Node* b) { return a->getIndex() < b->getIndex(); }

} // namespace

void NodeCondition::setEntities(const Entities& nodes)
{
    Entities unique;
    unique.reserve(nodes.size());
    std::unordered_set<const Node*> seen;
    for (Node* node : nodes)
        if (seen.insert(node).second)
            unique.push_back(node);
    std::stable_sort(unique.begin(), unique.end(), byIndex);
    entities = std::move(unique);
}

bool NodeCondition::contains(const Node* node) const
{
    const auto range = std::equal_range(entities.begin(), entities.end(), const_cast<Node*>(node), byIndex);
    // Distinct node objects with one index would all lie in this range, so the pointer itself
    // decides.
    return std::find(range.first, range.second, node) != range.second;
}

} // namespace fem
