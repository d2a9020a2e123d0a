/*
 * Holds the quadrature weights of the triangle, square and line cells and hands them out by degree
 * as references to static tables. Entry i belongs to point i of the matching table in GaussRules,
 * and a degree without a table is logged and thrown.
 */
#include "fem/GaussRules2D.h"

#include <sstream>

#include "fem/ErrorReporting.h"

namespace fem {

namespace {

// One-dimensional three-point weights as the square rule stores them.
constexpr double quadEdgeWeight = 0.5555555556;
constexpr double quadCentreWeight = 0.8888888889;

const std::vector<double> triWeights1{0.5};
// Three times 1/6 gives the triangle's area of 1/2; each triangle table has to keep that sum.
const std::vector<double> triWeights2{1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0};
const std::vector<double> triWeights4{0.111690794839005, 0.111690794839005, 0.111690794839005,
                                      0.05497587182766,  0.05497587182766,  0.05497587182766};

const std::vector<double> quadWeights1{4.0};
const std::vector<double> quadWeights3{1.0, 1.0, 1.0, 1.0};
// Products of two one-dimensional weights, row by row: about 0.3086 at corners, 0.4938 at edge
// middles and 0.7901 in the centre, together 4.
const std::vector<double> quadWeights5{
    quadEdgeWeight * quadEdgeWeight,  quadEdgeWeight* quadCentreWeight,   quadEdgeWeight* quadEdgeWeight,
    quadEdgeWeight* quadCentreWeight, quadCentreWeight* quadCentreWeight, quadEdgeWeight* quadCentreWeight,
    quadEdgeWeight* quadEdgeWeight,   quadEdgeWeight* quadCentreWeight,   quadEdgeWeight* quadEdgeWeight};

const std::vector<double> linWeights1{2.0};
const std::vector<double> linWeights2{1.0, 1.0};
const std::vector<double> linWeights3{0.5555555555555556, 0.8888888888888888, 0.5555555555555556};
// Twice 0.3479 plus twice 0.6521 gives the line's length, 2.
const std::vector<double> linWeights4{0.34785484513745385, 0.6521451548625461, 0.6521451548625461, 0.34785484513745385};

} // namespace

const std::vector<double>& GaussRules2D::getWeights(int degree)
{
    switch (degree) {
    case 1: return triWeights1;
    case 2: return triWeights2;
    case 3:
    case 4: return triWeights4;
    default:
        rejectGaussDegree("Error: Only the degrees 1,2,3,4 are considered! ",
                          "in GaussRules2D::getWeights(...The specified degree = ", degree);
    }
}

const std::vector<double>& GaussRules2D::getWeightsQuad(int degree)
{
    switch (degree) {
    case 1: return quadWeights1;
    // Degree 2 shares the four-point table of degree 3, and degree 4 the nine-point table of
    // degree 5; GaussRules::getIntPointsQuad() groups them alike, which keeps both lengths equal.
    case 2:
    case 3: return quadWeights3;
    case 4:
    case 5: return quadWeights5;
    default:
        rejectGaussDegree("Error: Only the degrees 1 to 5 are considered! ",
                          "in GaussRules2D::getWeightsQuad(...The specified degree = ", degree);
    }
}

const std::vector<double>& GaussRules2D::getWeightsLin(int degree)
{
    switch (degree) {
    case 1: return linWeights1;
    case 2: return linWeights2;
    case 3: return linWeights3;
    case 4: return linWeights4;
    default:
        rejectGaussDegree("Error: Only the degrees 1,2,3,4 are considered! ",
                          "in GaussRules2D::getWeightsLin(...The specified degree = ", degree);
    }
}

} // namespace fem
