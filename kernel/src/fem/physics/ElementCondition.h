#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fem/physics/Condition.h"

namespace fem {

class Element;

// A condition on mesh elements (not owned), kept without repeats and sorted by the indices of
// their nodes, so that every pass over them sums in the same order from run to run.
class ElementCondition : public Condition {
public:
    using Entities = std::vector<Element*>;

    virtual Entities& getEntities() { return entities; }
    virtual void setEntities(const Entities& elements);
    const Entities& getEntities() const { return entities; }
    bool contains(const Element* element) const;
    // Counts the setEntities calls of every element condition, so that tables built from the
    // entities can tell they are stale.
    static std::uint64_t getBindingCount();

protected:
    Entities entities;
};

// Summed length of the two-node line elements of a list.
double totalLineLength(const std::vector<Element*>& elements);

// 1 / total length, for spreading a total flux; a zero length is refused naming the condition.
double totalFluxScale(const std::vector<Element*>& elements, const std::string& conditionName);

} // namespace fem
