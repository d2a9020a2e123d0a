#pragma once

#include <string>
#include <vector>

#include "meshing/layouts/PredefinedGeometryInterface.h"
#include "meshing/layouts/PredefinedGeometryParameterInfo.h"

namespace meshing {

class PredefinedGeometryBasicRect : public PredefinedGeometryInterface {
public:
    GeometryDefinition generateGeometry(const std::vector<std::string>& items) const override;
    // Fills description and valueKind; an unknown key keeps an empty description and kind 2.
    static PredefinedGeometryParameterInfo describeParameter(const std::string& key);
};

} // namespace meshing
