/*
 * Keeps a condition's elements unique and ordered by node indices, and measures line elements to
 * spread a total flux. setEntities() sorts with byNodes and contains() searches with it, so both
 * must keep using one comparator and the node indices must not change in between.
 */
#include "fem/physics/ElementCondition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_set>

#include "fem/Element.h"
#include "fem/ErrorReporting.h"
#include "fem/Node.h"

namespace fem {

namespace {

// Orders by the node indices, then by the number of nodes: never by address.
bool byNodes(const Element* a, const Element* b)
{
    // Nodes {2, 5} come before {2, 5, 7}, and both before {3, 1}; two elements over the same node
    // sequence count as equal.
    const auto& na = a->getNodes();
    const auto& nb = b->getNodes();
    return std::lexicographical_compare(na.begin(), na.end(), nb.begin(), nb.end(),
                                        [](const Node* x, const Node* y) { return x->getIndex() < y->getIndex(); });
}

std::atomic<std::uint64_t> bindingCount{0};

} // namespace

std::uint64_t ElementCondition::getBindingCount() { return bindingCount.load(std::memory_order_acquire); }

void ElementCondition::setEntities(const Entities& elements)
{
    Entities unique;
    unique.reserve(elements.size());
    std::unordered_set<const Element*> seen;
    for (Element* element : elements)
        if (seen.insert(element).second)
            unique.push_back(element);
    std::stable_sort(unique.begin(), unique.end(), byNodes);
    entities = std::move(unique);
    // Raised after the new list is in place, so a thread that acquires the new count also sees the
    // new entities.
    bindingCount.fetch_add(1, std::memory_order_release);
}

bool ElementCondition::contains(const Element* element) const
{
    // The binary search narrows to elements with the same nodes; the pointer comparison then picks
    // out this very element.
    const auto range = std::equal_range(entities.begin(), entities.end(), const_cast<Element*>(element), byNodes);
    return std::find(range.first, range.second, element) != range.second;
}

double totalLineLength(const std::vector<Element*>& elements)
{
    double total = 0.0;
    for (Element* element : elements) {
        if (element->getType() != EleType::LINE2 || element->getNumberOfNodes() != 2)
            continue;
        const auto& nodes = static_cast<const Element*>(element)->getNodes();
        double squared = 0.0;
        for (unsigned k = 0; k < element->getDimension(); ++k) {
            const double d = nodes[1]->getCoordinate(k) - nodes[0]->getCoordinate(k);
            squared += d * d;
        }
        total += std::sqrt(squared);
    }
    return total;
}

double totalFluxScale(const std::vector<Element*>& elements, const std::string& conditionName)
{
    const double length = totalLineLength(elements);
    // Written as a negation so that NaN is refused as well as zero, which is also what an empty
    // list gives.
    if (!(length > 0.0))
        logAndThrowInvalidArgument("condition \"" + conditionName +
                                   "\": a total flux cannot be spread over lines of zero length");
    return 1.0 / length;
}

} // namespace fem
