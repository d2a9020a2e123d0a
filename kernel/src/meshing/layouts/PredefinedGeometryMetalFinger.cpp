/*
 * Builds a cell with a metal base strip of height p along its whole bottom and a metal finger, u
 * wide and v high, centred on top of it. No edge separates the finger from the base, so they form
 * one region, and a single named point marks both as metal.
 */
#include "meshing/layouts/PredefinedGeometryMetalFinger.h"

#include <map>
#include <stdexcept>

#include "meshing/layouts/PredefinedGeometryParameters.h"

namespace meshing {

GeometryDefinition PredefinedGeometryMetalFinger::generateGeometry(const std::vector<std::string>& items) const
{
    std::map<std::string, double> p{{"w", 1.0}, {"h", 1.0}, {"u", 0.1}, {"v", 0.5}, {"p", 0.1}};
    parsePredefinedGeometryParameters(items, p);
    const double W = p["w"];
    const double H = p["h"];
    const double U = p["u"];
    const double V = p["v"];
    const double P = p["p"];
    for (const char* key : {"w", "h", "u", "v", "p"}) {
        requirePositiveSize(key, p[key]);
    }
    // The finger stands on the base, so their heights add up: the defaults reach 0.1 + 0.5 = 0.6
    // and leave 0.4 above the tip.
    if (P + V >= H) {
        throw std::invalid_argument("Illegal parameters: The height of the metal finger plus the height of the base "
                                    "must be smaller than the height of the entire cell");
    }

    GeometryDefinition geo;
    const double left = (W - U) / 2.0;
    const double right = (W + U) / 2.0;
    geo.vertices = {{0, 0.0, 0.0, 0.0},     {1, W, 0.0, 0.0},  {2, W, P, 0.0},    {3, W, H, 0.0},
                    {4, 0.0, H, 0.0},       {5, 0.0, P, 0.0},  {6, left, P, 0.0}, {7, left, P + V, 0.0},
                    {8, right, P + V, 0.0}, {9, right, P, 0.0}};
    geo.edges = {{0, {0, 1}}, {1, {1, 2}}, {2, {2, 3}}, {3, {3, 4}}, {4, {4, 5}}, {5, {5, 0}},
                 {6, {5, 6}}, {7, {6, 7}}, {8, {7, 8}}, {9, {8, 9}}, {10, {9, 2}}};
    // Vertices 2 and 5 split the right and left sides at the top of the base, which is why edge2
    // and edge4 hold two edges. The metal group lists none and is tied to its region by the named
    // point of the same name.
    geo.groups = {{"edge1", 0, {0}}, {"edge2", 0, {1, 2}}, {"edge3", 0, {3}}, {"edge4", 0, {4, 5}}, {"metal", 1, {}}};
    geo.namedVertices.push_back({"metal", 1, W / 2.0, P / 2.0, 0.0});
    return geo;
}

PredefinedGeometryParameterInfo PredefinedGeometryMetalFinger::describeParameter(const std::string& key)
{
    static const ParameterDescriptionRow table[] = {
        {"w", "width of the device", 2},
        {"h", "height of the device", 2},
        {"u", "width of the metal finger", 2},
        {"v", "height of the metal finger", 2},
        {"p", "distance of the metal finger from the bottom (base weight)", 2},
    };
    return describeFromTable(key, table);
}

} // namespace meshing
