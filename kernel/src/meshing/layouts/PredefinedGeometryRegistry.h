#pragma once

#include <memory>
#include <string>
#include <vector>

#include "meshing/layouts/PredefinedGeometryInterface.h"
#include "meshing/layouts/PredefinedGeometryParameterInfo.h"

namespace meshing {

// The names createPredefinedGeometry knows, in a fixed order.
const std::vector<std::string>& predefinedGeometryNames();

// A new builder for the layout of that exact name, or an empty pointer.
std::unique_ptr<PredefinedGeometryInterface> createPredefinedGeometry(const std::string& name);

// The layout of that name built from key=value items; std::logic_error naming the valid layouts for
// an unknown name, and the layout's own error for an unknown parameter or a violated limit.
GeometryDefinition buildPredefinedGeometry(const std::string& name, const std::vector<std::string>& items);

// Kind 0 and an empty description for a name outside the registry.
PredefinedGeometryParameterInfo describePredefinedGeometryParameter(const std::string& geometryName,
                                                                    const std::string& key);

} // namespace meshing
