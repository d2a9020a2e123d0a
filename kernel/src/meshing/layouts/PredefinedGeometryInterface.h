#pragma once

#include <string>
#include <vector>

#include "meshing/geometry/GeometryDefinition.h"

namespace meshing {

// Stateless builder of one predefined layout from key=value items.
class PredefinedGeometryInterface {
public:
    virtual ~PredefinedGeometryInterface();
    virtual GeometryDefinition generateGeometry(const std::vector<std::string>& items) const = 0;
};

} // namespace meshing
