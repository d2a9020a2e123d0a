#pragma once

#include <vector>

#include "fem/EleType.h"

namespace fem {

// Quadrature points on the reference cells, and the dispatch by element type.
// Every table is static and returned by reference: no copy per element or point.
class GaussRules {
public:
    using PointTable = std::vector<LocalPoint>;

    static const std::vector<double>& getWeights(const EleType& type, int degree);
    static const PointTable& getIntPoints(const EleType& type, int degree);

    static const PointTable& getIntPointsTri(int degree);
    static const PointTable& getIntPointsQuad(int degree);
    static const PointTable& getIntPointsLin(int degree);
};

} // namespace fem
