/*
 * Chooses the static table of quadrature points, or through GaussRules2D the weights, for an
 * element type and a degree. The type picks the reference cell and the degree picks the table.
 * Point i belongs to weight i of the same type and degree, so the two sets of tables must change
 * together in length and order. An unknown type or degree is logged and thrown.
 */
#include "fem/GaussRules.h"

#include <sstream>

#include "fem/ErrorReporting.h"
#include "fem/GaussRules2D.h"

namespace fem {

namespace {

// The abscissae of linPoints2 and linPoints3 with fewer digits, used for the square's product
// points.
constexpr double quadA = 0.577350269;
constexpr double quadB = 0.7745966692;

const GaussRules::PointTable triPoints1{{0.3333333333333333, 0.3333333333333333}};
const GaussRules::PointTable triPoints2{{1.0 / 6.0, 1.0 / 6.0}, {1.0 / 6.0, 2.0 / 3.0}, {2.0 / 3.0, 1.0 / 6.0}};
// The first three points carry the larger weight of triWeights4 and the last three the smaller
// one, so the groups must not be swapped.
const GaussRules::PointTable triPoints4{{0.44594849091597, 0.44594849091597}, {0.44594849091597, 0.10810301816807},
                                        {0.10810301816807, 0.44594849091597}, {0.09157621350977, 0.09157621350977},
                                        {0.09157621350977, 0.81684757298046}, {0.81684757298046, 0.09157621350977}};

const GaussRules::PointTable quadPoints1{{0.0, 0.0}};
const GaussRules::PointTable quadPoints3{{-quadA, -quadA}, {quadA, -quadA}, {quadA, quadA}, {-quadA, quadA}};
// Rows of rising second coordinate, the first running fastest, which puts the centre at position
// 4, where quadWeights5 has its centre product.
const GaussRules::PointTable quadPoints5{{-quadB, -quadB}, {0.0, -quadB},   {quadB, -quadB}, {-quadB, 0.0}, {0.0, 0.0},
                                         {quadB, 0.0},     {-quadB, quadB}, {0.0, quadB},    {quadB, quadB}};

// A line point holds its abscissa in both entries.
const GaussRules::PointTable linPoints1{{0.0, 0.0}};
const GaussRules::PointTable linPoints2{{-0.5773502691896257, -0.5773502691896257},
                                        {0.5773502691896257, 0.5773502691896257}};
const GaussRules::PointTable linPoints3{
    {-0.7745966692414834, -0.7745966692414834}, {0.0, 0.0}, {0.7745966692414834, 0.7745966692414834}};
const GaussRules::PointTable linPoints4{{-0.8611363115940526, -0.8611363115940526},
                                        {-0.33998104358485626, -0.33998104358485626},
                                        {0.33998104358485626, 0.33998104358485626},
                                        {0.8611363115940526, 0.8611363115940526}};

[[noreturn]] void rejectType(const char* where)
{
    std::ostringstream text;
    text << "Error: Only EleType::TRI3, EleType::TRI6, EleType::QUAD4, EleType::QUAD8 and EleType::LINE2 "
            "elements are considered!;"
         << where << std::endl;
    logAndThrowInvalidArgument(text.str());
}

} // namespace

// Types with more nodes share the table of their cell, since the rule depends on the shape only.
// The default needs no return because rejectType() never returns.
const std::vector<double>& GaussRules::getWeights(const EleType& type, int degree)
{
    switch (type) {
    case LINE2: return GaussRules2D::getWeightsLin(degree);
    case TRI3:
    case TRI6: return GaussRules2D::getWeights(degree);
    case QUAD4:
    case QUAD8: return GaussRules2D::getWeightsQuad(degree);
    default: rejectType("In GaussRules::getWeights(...");
    }
}

const GaussRules::PointTable& GaussRules::getIntPoints(const EleType& type, int degree)
{
    switch (type) {
    case LINE2: return getIntPointsLin(degree);
    case TRI3:
    case TRI6: return getIntPointsTri(degree);
    case QUAD4:
    case QUAD8: return getIntPointsQuad(degree);
    default: rejectType("In GaussRules::getIntPoints(...");
    }
}

const GaussRules::PointTable& GaussRules::getIntPointsTri(int degree)
{
    switch (degree) {
    case 1: return triPoints1;
    case 2: return triPoints2;
    // There is no separate table for degree 3: it gets the six points of degree 4, as the weights
    // do.
    case 3:
    case 4: return triPoints4;
    default:
        rejectGaussDegree("Error: Only the degrees 1,2,3 and 4 are considered! ",
                          "in GaussRules::getIntPointsTri(...The specified degree = ", degree);
    }
}

const GaussRules::PointTable& GaussRules::getIntPointsQuad(int degree)
{
    switch (degree) {
    case 1: return quadPoints1;
    case 2:
    case 3: return quadPoints3;
    case 4:
    case 5: return quadPoints5;
    default:
        rejectGaussDegree("Error: Only the degrees 1 to 5 are considered! ",
                          "in GaussRules::getIntPointsQuad(...The specified degree = ", degree);
    }
}

// On a line the degree is also the number of points, so degree 3 gives three points; degree 3 on
// the square gives four and on the triangle six.
const GaussRules::PointTable& GaussRules::getIntPointsLin(int degree)
{
    switch (degree) {
    case 1: return linPoints1;
    case 2: return linPoints2;
    case 3: return linPoints3;
    case 4: return linPoints4;
    default:
        rejectGaussDegree("Error: Only the degrees 1,2,3 and 4 are considered! ",
                          "in GaussRules::getIntPointsLin(...The specified degree = ", degree);
    }
}

} // namespace fem
