#pragma once

#include <set>

#include "fem/physics/Condition.h"

namespace fem {

class Element;

// A condition on a set of mesh elements (not owned).
class ElementCondition : public Condition {
public:
    virtual std::set<Element*>& getEntities() { return entities; }
    virtual void setEntities(const std::set<Element*>& elements)
    {
        if (&elements != &entities)
            entities = elements;
    }
    const std::set<Element*>& getEntities() const { return entities; }

protected:
    std::set<Element*> entities;
};

// Summed length of the two-node line elements of a set.
double totalLineLength(const std::set<Element*>& elements);

} // namespace fem
