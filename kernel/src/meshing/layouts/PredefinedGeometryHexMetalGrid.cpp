/*
 * Builds a honeycomb of hexagonal openings separated by metal lines and framed by a metal border.
 * Hexagons are placed over more than the whole device, clipped to the rectangle inside the border,
 * and their sides turned into edges. One search tree serves the whole build, so that coinciding
 * end points become one vertex; the outer frame and the metal group come last.
 */
#include "meshing/layouts/PredefinedGeometryHexMetalGrid.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include <boost/geometry.hpp>

#include "meshing/layouts/GridGeometryBuilder.h"
#include "meshing/layouts/PredefinedGeometryParameters.h"

namespace bg = boost::geometry;

namespace meshing {

GeometryDefinition PredefinedGeometryHexMetalGrid::generateGeometry(const std::vector<std::string>& items) const
{
    std::map<std::string, double> p{{"w", 1.0}, {"h", 1.0}, {"a", 0.2}, {"s", 0.02}};
    parsePredefinedGeometryParameters(items, p);
    const double W = p["w"];
    const double H = p["h"];
    const double R = p["a"];
    const double S = p["s"];
    for (const char* key : {"w", "h", "a", "s"}) {
        requirePositiveSize(key, p[key]);
    }
    if (2.0 * R + 2.0 * S >= W || 2.0 * R + 2.0 * S >= H) {
        throw std::runtime_error("Module is too small to contain one hexagon: Reduce hexagon size/metal grid width "
                                 "or increase width/height");
    }

    // counted in doubles: a tiny radius or line width makes them overflow an int
    const double columns = std::trunc((W - 2.0 * S) / (3.0 * R + std::sqrt(3.0) * S));
    const double rows = std::trunc((H - 2.0 * S) / ((std::sqrt(3.0) * R + S) / 2.0));
    if ((columns + 3.0) * (rows + 3.0) > kMaxLayoutCells) {
        throw std::invalid_argument(
            "Illegal parameters: The layout would need more than " + std::to_string(kMaxLayoutCells) +
            " hexagons: Increase hexagon radius a/metal grid width s or reduce width w/height h");
    }

    const GeoPolygon hexagon = makeHexagonTemplate(R);
    const int ni = static_cast<int>(columns);
    const int nj = static_cast<int>(rows);
    GeoMultiPolygon hexagons;
    // The extra column and row on either side supply the partial hexagons at the border; the
    // intersection trims them.
    for (int i = -1; i <= ni + 1; ++i) {
        for (int j = -1; j <= nj + 1; ++j) {
            placeHexagon(hexagon, i, j, R, S, hexagons);
        }
    }
    GeoPolygon inner;
    inner.outer() = {GeoPoint(S, S), GeoPoint(W - S, S), GeoPoint(W - S, H - S), GeoPoint(S, H - S), GeoPoint(S, S)};
    bg::correct(inner);
    GeoMultiPolygon clipped;
    bg::intersection(hexagons, inner, clipped);
    bg::correct(clipped);

    GeometryDefinition geo;
    VertexSearchTree tree;
    for (const auto& polygon : clipped) {
        const auto& ring = polygon.outer();
        // Consecutive points are paired without a wrap-around, so the side that closes the ring
        // relies on the last point repeating the first.
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
            addSegmentEdge(ring[k], ring[k + 1], geo, tree);
        }
    }
    addFrameAndMetalGroup(W, H, S, geo, tree);
    return geo;
}

PredefinedGeometryParameterInfo PredefinedGeometryHexMetalGrid::describeParameter(const std::string& key)
{
    static const ParameterDescriptionRow table[] = {
        {"w", "width of the device", 2},
        {"h", "height of the device", 2},
        {"a", "hexagon radius", 2},
        {"s", "width of the metal grid", 2},
    };
    return describeFromTable(key, table);
}

} // namespace meshing
