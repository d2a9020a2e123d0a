#pragma once

#include <set>

#include "fem/physics/Condition.h"

namespace fem {

class Node;

// A condition on a set of mesh nodes (not owned).
class NodeCondition : public Condition {
public:
    virtual std::set<Node*>& getEntities() { return entities; }
    virtual void setEntities(const std::set<Node*>& nodes)
    {
        if (&nodes != &entities)
            entities = nodes;
    }
    const std::set<Node*>& getEntities() const { return entities; }

protected:
    std::set<Node*> entities;
};

} // namespace fem
