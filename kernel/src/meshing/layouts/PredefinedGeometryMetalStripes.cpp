/*
 * Builds a cell crossed by vertical metal stripes of width s, with equal gaps between them and at
 * both sides. The stripe count is rounded and checked first; then come the vertices, the vertical
 * lines and the bottom and top pieces, whose numbering the groups depend on. Each stripe gets its
 * own metal point, and a count of 0 leaves one empty rectangle.
 */
#include "meshing/layouts/PredefinedGeometryMetalStripes.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "meshing/layouts/PredefinedGeometryParameters.h"

namespace meshing {

GeometryDefinition PredefinedGeometryMetalStripes::generateGeometry(const std::vector<std::string>& items) const
{
    std::map<std::string, double> p{{"w", 1.0}, {"h", 1.0}, {"s", 0.1}, {"l", 5.0}};
    parsePredefinedGeometryParameters(items, p);
    const double W = p["w"];
    const double H = p["h"];
    const double S = p["s"];
    const double N = p["l"];
    requirePositiveSize("w", W);
    requirePositiveSize("h", H);
    requirePositiveSize("s", S);
    requireCountAtLeast("l", N, 0.0);
    if (N * S >= W) {
        throw std::invalid_argument(
            "Illegal parameters: The combined widths of all stripes must be smaller than the width of the entire cell");
    }
    const double rounded = std::round(N);
    // n stripes have n + 1 gaps around them; the defaults give (1 - 5 * 0.1) / 6, about 0.083.
    const double g = (W - rounded * S) / (rounded + 1);
    // The test above used the unrounded count: with w = 1 and s = 0.1, l = 9.6 passes it but
    // rounds to 10 and leaves no gap.
    if (!(g > 0.0)) {
        // the rounded count leaves no room for the gaps
        throw std::invalid_argument("Illegal value of parameter l in predefinedGeometryParameters: "
                                    "the rounded number of stripes leaves no gap between them");
    }
    if (rounded > kMaxLayoutCells) {
        throw std::invalid_argument("Illegal value of parameter l in predefinedGeometryParameters: "
                                    "more than " +
                                    std::to_string(kMaxLayoutCells) + " metal stripes");
    }
    const int n = static_cast<int>(rounded);

    GeometryDefinition geo;
    // Each pass adds the left and right border of one gap, so even ids lie at the bottom and odd
    // ids at the top.
    for (int i = 0; i <= n; ++i) {
        const double x = i * (g + S);
        const int base = 4 * i;
        geo.vertices.push_back({base, x, 0.0, 0.0});
        geo.vertices.push_back({base + 1, x, H, 0.0});
        geo.vertices.push_back({base + 2, x + g, 0.0, 0.0});
        geo.vertices.push_back({base + 3, x + g, H, 0.0});
    }
    auto addEdge = [&](int a, int b) {
        const int id = static_cast<int>(geo.edges.size());
        geo.edges.push_back({id, {a, b}});
        return id;
    };
    // These must be the first edges added: line j then has id j, and the groups below name the
    // left side as 0 and the right side as 2n + 1.
    for (int j = 0; j <= 2 * n + 1; ++j) {
        addEdge(2 * j, 2 * j + 1);
    }
    GeometryDefinition::GroupDef bottom{"edge1", 0, {}};
    GeometryDefinition::GroupDef top{"edge3", 0, {}};
    // Pieces with an even k span a gap, those with an odd k a stripe.
    for (int k = 0; k <= 2 * n; ++k) {
        bottom.edges.push_back(addEdge(2 * k, 2 * k + 2));
    }
    for (int k = 0; k <= 2 * n; ++k) {
        top.edges.push_back(addEdge(2 * k + 1, 2 * k + 3));
    }
    geo.groups.push_back(std::move(bottom));
    geo.groups.push_back({"edge2", 0, {2 * n + 1}});
    geo.groups.push_back(std::move(top));
    geo.groups.push_back({"edge4", 0, {0}});
    geo.groups.push_back({"metal", 1, {}});
    for (int j = 0; j < n; ++j) {
        geo.namedVertices.push_back({"metal", 1, j * (g + S) + g + S / 2.0, H / 2.0, 0.0});
    }
    return geo;
}

PredefinedGeometryParameterInfo PredefinedGeometryMetalStripes::describeParameter(const std::string& key)
{
    static const ParameterDescriptionRow table[] = {
        {"w", "width of the device", 2},
        {"h", "height of the device", 2},
        {"s", "width of one metal stripe", 2},
        {"l", "number of metal stripes", 1},
    };
    return describeFromTable(key, table);
}

} // namespace meshing
