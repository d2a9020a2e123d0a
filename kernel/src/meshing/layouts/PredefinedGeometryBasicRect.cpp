/*
 * Builds a plain rectangle of width x1 and height x2 as four vertices, four edges and four
 * one-edge groups, and names the corners as well. Both sizes start at 1.0, are overwritten by the
 * items and are checked before any geometry exists.
 */
#include "meshing/layouts/PredefinedGeometryBasicRect.h"

#include <map>

#include "meshing/layouts/PredefinedGeometryParameters.h"

namespace meshing {

GeometryDefinition PredefinedGeometryBasicRect::generateGeometry(const std::vector<std::string>& items) const
{
    std::map<std::string, double> p{{"x1", 1.0}, {"x2", 1.0}};
    parsePredefinedGeometryParameters(items, p);
    const double w = p["x1"];
    const double h = p["x2"];
    requirePositiveSize("x1", w);
    requirePositiveSize("x2", h);

    GeometryDefinition g;
    g.vertices = {{0, 0.0, 0.0, 0.0}, {1, w, 0.0, 0.0}, {2, w, h, 0.0}, {3, 0.0, h, 0.0}};
    // The edges run counter-clockwise from the bottom, so edge1 is the bottom, edge2 the right,
    // edge3 the top and edge4 the left side.
    g.edges = {{0, {0, 1}}, {1, {1, 2}}, {2, {2, 3}}, {3, {3, 0}}};
    g.groups = {{"edge1", 0, {0}}, {"edge2", 0, {1}}, {"edge3", 0, {2}}, {"edge4", 0, {3}}};
    g.namedVertices = {{"vertex1", 0, 0.0, 0.0, 0.0},
                       {"vertex2", 0, w, 0.0, 0.0},
                       {"vertex3", 0, w, h, 0.0},
                       {"vertex4", 0, 0.0, h, 0.0}};
    return g;
}

PredefinedGeometryParameterInfo PredefinedGeometryBasicRect::describeParameter(const std::string& key)
{
    static const ParameterDescriptionRow table[] = {
        {"x1", "width", 2},
        {"x2", "height", 2},
    };
    return describeFromTable(key, table);
}

} // namespace meshing
