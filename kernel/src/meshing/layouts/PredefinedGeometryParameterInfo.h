#pragma once

#include <string>

namespace meshing {

// Description of one parameter of a predefined layout.
// valueKind: 0 no such parameter, 1 a count or other pure number, 2 a length.
struct PredefinedGeometryParameterInfo {
    std::string geometryName;
    std::string parameterName;
    std::string description;
    int valueKind = 0;
};

using PredefinedGeometryParameterDescription = PredefinedGeometryParameterInfo;

} // namespace meshing
