/*
 * Builds an m by n grid of rectangular openings separated by metal bars, b wide between columns
 * and s high between rows. The cell size follows from the device size and the bars, so the checks
 * on it come before any geometry. Each opening adds its four sides through one shared vertex tree,
 * and the outer frame closes the layout.
 */
#include "meshing/layouts/PredefinedGeometryRectMetalGrid.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "meshing/layouts/GridGeometryBuilder.h"
#include "meshing/layouts/PredefinedGeometryParameters.h"

namespace meshing {

GeometryDefinition PredefinedGeometryRectMetalGrid::generateGeometry(const std::vector<std::string>& items) const
{
    std::map<std::string, double> p{{"w", 1.0}, {"h", 1.0}, {"b", 0.02}, {"s", 0.02}, {"m", 5.0}, {"n", 5.0}};
    parsePredefinedGeometryParameters(items, p);
    const double W = p["w"];
    const double H = p["h"];
    const double B = p["b"];
    const double S = p["s"];
    requirePositiveSize("w", W);
    requirePositiveSize("h", H);
    requirePositiveSize("b", B);
    requirePositiveSize("s", S);
    requireCountAtLeast("m", p["m"], 1.0);
    requireCountAtLeast("n", p["n"], 1.0);
    const double m = std::round(p["m"]);
    const double n = std::round(p["n"]);
    // n rows need n + 1 bars, counting those at the bottom and top. The defaults give (1 - 6 *
    // 0.02) / 5 = 0.176.
    const double ch = (H - (n + 1) * S) / n;
    const double cw = (W - (m + 1) * B) / m;
    if (ch <= 0.0 || cw <= 0.0) {
        throw std::runtime_error("Too many cells/metal grid too thick to create geometry");
    }
    // The product is taken in doubles and checked before the casts below. As both counts are at
    // least 1, passing it also means that neither exceeds the limit, so they fit an int.
    if (m * n > kMaxLayoutCells) {
        throw std::invalid_argument("Illegal parameters: The layout would need more than " +
                                    std::to_string(kMaxLayoutCells) + " cells: Reduce the number of cells m/n");
    }

    GeometryDefinition geo;
    VertexSearchTree tree;
    const int columns = static_cast<int>(m);
    const int rows = static_cast<int>(n);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            // With the defaults, column 1 starts at 0.196 + 0.02 = 0.216 and ends at 0.392.
            const double x0 = i * (cw + B) + B;
            const double x1 = x0 + cw;
            const double y0 = j * (ch + S) + S;
            const double y1 = y0 + ch;
            addSegmentEdge(GeoPoint(x0, y0), GeoPoint(x1, y0), geo, tree);
            addSegmentEdge(GeoPoint(x1, y0), GeoPoint(x1, y1), geo, tree);
            addSegmentEdge(GeoPoint(x1, y1), GeoPoint(x0, y1), geo, tree);
            addSegmentEdge(GeoPoint(x0, y1), GeoPoint(x0, y0), geo, tree);
        }
    }
    // Summing cells and bars gives the device size again, up to rounding, in the same terms as the
    // cell positions.
    const double w = m * (cw + B) + B;
    const double h = n * (ch + S) + S;
    addFrameAndMetalGroup(w, h, S, geo, tree);
    return geo;
}

PredefinedGeometryParameterInfo PredefinedGeometryRectMetalGrid::describeParameter(const std::string& key)
{
    static const ParameterDescriptionRow table[] = {
        {"w", "width of the device", 2},
        {"h", "height of the device", 2},
        {"b", "metal grid width", 2},
        {"s", "metal grid height", 2},
        {"m", "number of cells in horizontal direction", 1},
        {"n", "number of cells in vertical direction", 1},
    };
    return describeFromTable(key, table);
}

} // namespace meshing
