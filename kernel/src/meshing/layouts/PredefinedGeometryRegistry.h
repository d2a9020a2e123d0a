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

// Kind 0 and an empty description for a name outside the registry.
PredefinedGeometryParameterInfo describePredefinedGeometryParameter(const std::string& geometryName,
                                                                    const std::string& key);

} // namespace meshing
