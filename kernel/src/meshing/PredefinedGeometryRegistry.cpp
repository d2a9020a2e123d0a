/*
 * Maps the name of a predefined layout to its class, once to create it and once to describe one of
 * its parameters. Each function has its own chain of exact, case-sensitive comparisons, so a new
 * layout needs a branch in both. An unknown name does not throw here.
 */
#include "meshing/PredefinedGeometryRegistry.h"

#include "meshing/PredefinedGeometryBasicRect.h"
#include "meshing/PredefinedGeometryHexMetalGrid.h"
#include "meshing/PredefinedGeometryMetalFinger.h"
#include "meshing/PredefinedGeometryMetalStripes.h"
#include "meshing/PredefinedGeometryRectMetalGrid.h"

namespace meshing {

std::unique_ptr<PredefinedGeometryInterface> createPredefinedGeometry(const std::string& name)
{
    if (name == "basicrect") {
        return std::make_unique<PredefinedGeometryBasicRect>();
    }
    if (name == "metalfinger") {
        return std::make_unique<PredefinedGeometryMetalFinger>();
    }
    if (name == "metalstripes") {
        return std::make_unique<PredefinedGeometryMetalStripes>();
    }
    if (name == "rectmetalgrid") {
        return std::make_unique<PredefinedGeometryRectMetalGrid>();
    }
    if (name == "hexmetalgrid") {
        return std::make_unique<PredefinedGeometryHexMetalGrid>();
    }
    // The caller must test for null: "BasicRect", for instance, matches no branch.
    return nullptr;
}

PredefinedGeometryParameterInfo describePredefinedGeometryParameter(const std::string& geometryName,
                                                                    const std::string& key)
{
    PredefinedGeometryParameterInfo info;
    if (geometryName == "basicrect") {
        info = PredefinedGeometryBasicRect::describeParameter(key);
    } else if (geometryName == "metalfinger") {
        info = PredefinedGeometryMetalFinger::describeParameter(key);
    } else if (geometryName == "metalstripes") {
        info = PredefinedGeometryMetalStripes::describeParameter(key);
    } else if (geometryName == "rectmetalgrid") {
        info = PredefinedGeometryRectMetalGrid::describeParameter(key);
    } else if (geometryName == "hexmetalgrid") {
        info = PredefinedGeometryHexMetalGrid::describeParameter(key);
    }
    // Set after the branches because each of them replaces the whole record. An unknown geometry
    // thus still returns the names asked for, with the other fields as default constructed.
    info.geometryName = geometryName;
    info.parameterName = key;
    return info;
}

}  // namespace meshing
