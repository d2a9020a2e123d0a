#pragma once

#include <vector>

namespace fem {

// Quadrature weights on the reference cells; they include the cell size
// (triangle 1/2, square 4, line 2).
class GaussRules2D {
public:
    static const std::vector<double>& getWeights(int degree);     // triangle: 1, 2, 3|4
    static const std::vector<double>& getWeightsQuad(int degree); // square: 1, 2|3, 4|5
    static const std::vector<double>& getWeightsLin(int degree);  // line: 1..4
};

} // namespace fem
