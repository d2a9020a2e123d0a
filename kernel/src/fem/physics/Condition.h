#pragma once

#include <string>

namespace fem {

// A condition record of the input bound to a region of one electrode mesh.
class Condition {
public:
    virtual ~Condition() = default;
    virtual const std::string& getIdentifier() const = 0;
    virtual int getMeshIdentifier() const = 0;
    virtual int getPdeType() const = 0;
    virtual int getSolutionQuantity() const = 0;
};

} // namespace fem
