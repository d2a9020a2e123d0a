/*
 * Declares the mesh settings as plain public fields with defaults; validate judges them after they
 * are filled in.
 */
#pragma once

#include "input/ConditionParameters.h"
#include "input/Enumerations.h"
#include "input/MeshRefinementParameters.h"

#include <string>
#include <vector>

namespace input {

// Where one electrode's mesh comes from, how it is generated, and its conditions.
class MeshParameters {
public:
    virtual ~MeshParameters() = default;

    void validate() const;
    std::vector<std::string> getPredefinedGeometryParameters() const;

    double zPosition = 0.0;
    std::string meshLengthUnit = "m";
    MeshSource meshSource = MeshSource::Import;
    // None together with the default Import source fails validate, so a default-constructed object
    // is not yet valid.
    MeshFormatType meshFormatType = MeshFormatType::None;
    GeometryFormatType geometryFormatType = GeometryFormatType::None;
    // Also names the DXF file when a DXF geometry is meshed.
    std::wstring meshPath;
    std::wstring tagMappingPath;
    std::wstring boundaryDefinitionsPath;
    std::wstring conditionsPath;
    ConditionParameters conditionParameters;
    MeshRefinementParameters meshRefinementParameters;
    // For a geometry, validate accepts exactly "netgen" or "bamg".
    std::string meshTool = "netgen";
    double hmin = 0.0;
    double hmax = 1e99;
    int maxnodes = 50000;
    std::string predefinedGeometryName;
    std::vector<std::string> predefinedGeometryParameters;
};

} // namespace input
