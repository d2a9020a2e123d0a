#pragma once

#include <vector>

#include "fem/physics/Condition.h"

namespace fem {

class Node;

// A condition on mesh nodes (not owned), kept without repeats and sorted by node index, so
// that every pass over them runs in the same order from run to run.
class NodeCondition : public Condition {
public:
    using Entities = std::vector<Node*>;

    virtual Entities& getEntities() { return entities; }
    virtual void setEntities(const Entities& nodes);
    const Entities& getEntities() const { return entities; }
    bool contains(const Node* node) const;

protected:
    Entities entities;
};

} // namespace fem
