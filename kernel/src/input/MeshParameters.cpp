/*
 * Checks the mesh settings of one electrode and reports the first fault as std::invalid_argument.
 * The source decides which settings count: an import needs a tag mapping only for gmsh, while a
 * geometry needs a supported format, a known mesher and usable size limits. Format, length unit
 * and conditions are then checked for either source.
 */
#include "input/MeshParameters.h"

#include "units/LengthUnit.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace input {

namespace {

// Streams the number in the short default form, so a size of -1e-7 reads "-1e-07" where
// std::to_string would give "-0.000000".
std::string formatted(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

std::vector<std::string> MeshParameters::getPredefinedGeometryParameters() const
{
    return predefinedGeometryParameters;
}

void MeshParameters::validate() const
{
    if (meshSource == MeshSource::Import) {
        if (meshFormatType == MeshFormatType::Gmsh && tagMappingPath.empty())
            throw std::invalid_argument("missing tag mapping file - required for gmsh mesh format");
    } else if (meshSource == MeshSource::Geometry) {
        if (geometryFormatType != GeometryFormatType::Dxf && geometryFormatType != GeometryFormatType::PredefinedGeom)
            throw std::invalid_argument("Unsupported geometry format");
        if (meshTool != "bamg" && meshTool != "netgen")
            throw std::invalid_argument(meshTool + " is unsupported mesh tool");
        if (geometryFormatType == GeometryFormatType::Dxf && meshPath.empty())
            throw std::invalid_argument("Missing DXF geometry file");
        if (geometryFormatType == GeometryFormatType::PredefinedGeom && predefinedGeometryParameters.empty())
            throw std::invalid_argument("Missing parameters for predefined geometry");
        if (maxnodes <= 0)
            throw std::invalid_argument("maxnodes must be positive (" + std::to_string(maxnodes) + ")");
        // The meshers take a zero or negative size without complaint and return an empty mesh.
        if (!(hmax > 0.0))
            throw std::invalid_argument("hmax must be positive (" + formatted(hmax) + ")");
        // The negated comparison also refuses a NaN hmin; equal sizes pass.
        if (!(hmin <= hmax))
            throw std::invalid_argument("hmin must not exceed hmax (hmin " + formatted(hmin) + ", hmax " +
                                        formatted(hmax) + ")");
    }

    // A geometry may leave the format at None; other sources may not.
    if (meshFormatType == MeshFormatType::None && meshSource != MeshSource::Geometry)
        throw std::invalid_argument("missing mesh format type (none)");
    if (meshLengthUnit.empty())
        throw std::invalid_argument("missing mesh length unit information");

    conditionParameters.validate(meshFormatType);

    // Converts 1.0 only as a probe and drops the result. Rethrowing as std::invalid_argument
    // matters because SimulationParameters::validate catches, logs and prefixes that type alone.
    try {
        units::LengthUnit length;
        length.getConverter().toSI(1.0, meshLengthUnit);
    } catch (const std::exception& e) {
        throw std::invalid_argument("invalid mesh length unit '" + meshLengthUnit + "' : " + e.what());
    }
}

} // namespace input
