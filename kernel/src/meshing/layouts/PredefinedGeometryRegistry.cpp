/*
 * Maps layout names to their builders and parameter descriptions. Building goes from the name
 * through a fresh builder object to its generateGeometry, while descriptions come from static
 * methods and need no object. The name list, the factory and the description lookup each spell out
 * the names, so a new layout has to be added to all three.
 */
#include "meshing/layouts/PredefinedGeometryRegistry.h"

#include "meshing/layouts/PredefinedGeometryBasicRect.h"
#include "meshing/layouts/PredefinedGeometryHexMetalGrid.h"
#include "meshing/layouts/PredefinedGeometryMetalFinger.h"
#include "meshing/layouts/PredefinedGeometryMetalStripes.h"
#include "meshing/layouts/PredefinedGeometryRectMetalGrid.h"

#include <stdexcept>

namespace meshing {

const std::vector<std::string>& predefinedGeometryNames()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> names{"basicrect", "metalfinger", "metalstripes", "rectmetalgrid",
                                                "hexmetalgrid"};
    return names;
}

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
    return nullptr;
}

GeometryDefinition buildPredefinedGeometry(const std::string& name, const std::vector<std::string>& items)
{
    const auto layout = createPredefinedGeometry(name);
    // The factory reports an unknown name by an empty pointer; here it becomes an error that lists
    // the valid ones.
    if (!layout) {
        std::string known;
        for (const std::string& each : predefinedGeometryNames())
            known += (known.empty() ? "" : ", ") + each;
        throw std::logic_error("Unkonwn predefined geometry name '" + name + "' (valid names: " + known + ")");
    }
    return layout->generateGeometry(items);
}

PredefinedGeometryParameterInfo describePredefinedGeometryParameter(const std::string& geometryName,
                                                                    const std::string& key)
{
    // The info starts with kind 0, which survives only when no branch matches. A known layout with
    // an unknown key gets kind 2 from describeFromTable instead.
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
    // The names are set last because the branches above replace the whole struct.
    info.geometryName = geometryName;
    info.parameterName = key;
    return info;
}

} // namespace meshing
