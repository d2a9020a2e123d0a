/*
 * Pins down a natural cubic spline that continues as straight lines beyond its end knots, and a
 * two-variable interpolator that blends such splines linearly between rows. Small tables are
 * compared with coefficients worked out by hand, larger ones through properties: reproduced lines,
 * continuous slope and curvature, results independent of lookup order and thread. Objects are
 * filled by init, whose result has to be checked, since a refused table leaves nothing to
 * evaluate. The row interpolator is tested against separately built splines of its rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <omp.h>

#include "interpolation/SplineInterpolation.h"
#include "interpolation/SplineLinInterpolator.h"

namespace {

double valueAt(const interpolation::SplineInterpolation& s, double x)
{
    // Evaluation reports success apart from the value, so a refused call shows both as a failed
    // expectation and as -999 in the caller's comparison. EXPECT is needed here because ASSERT
    // macros cannot be used in a function that returns a value.
    double v = -999.0;
    EXPECT_TRUE(s.evaluate(x, v)) << x;
    return v;
}

double slopeAt(const interpolation::SplineInterpolation& s, double x)
{
    double v = -999.0;
    EXPECT_TRUE(s.evaluateDerivative(x, v)) << x;
    return v;
}

TEST(SplineInterpolation, ThreePointTableAndTangentEndLines)
{
    interpolation::SplineInterpolation s;
    ASSERT_TRUE(s.init({0, 1, 2}, {0, 1, 0}));
    EXPECT_TRUE(s.isInitialized());
    // The middle knot gives 2 · (1 + 1) · c1 = 3 · (-1 - 1), hence c1 = -1.5. The first piece is
    // then 1.5 x - 0.5 x³, and at 0.5 this is 0.75 - 0.0625 = 0.6875.
    EXPECT_DOUBLE_EQ(valueAt(s, 0.5), 0.6875); // c1 = -1.5
    EXPECT_DOUBLE_EQ(valueAt(s, 1.5), 0.6875);
    // One unit before the first knot the end line has fallen by its slope: 0 - 1 · 1.5 = -1.5.
    EXPECT_DOUBLE_EQ(valueAt(s, -1.0), -1.5);
    EXPECT_DOUBLE_EQ(slopeAt(s, -1.0), 1.5);
    EXPECT_DOUBLE_EQ(valueAt(s, 3.0), -1.5);
    EXPECT_DOUBLE_EQ(slopeAt(s, 3.0), -1.5);
    EXPECT_EQ(s.getFirstX(), 0.0);
    EXPECT_EQ(s.getLastX(), 2.0);
}

TEST(SplineInterpolation, FourPointTableJoinsItsEndLines)
{
    interpolation::SplineInterpolation s;
    // The two inner equations are 4 c1 + c2 = -6 and c1 + 4 c2 = 6. The slope at the first knot
    // follows as 1 - c1 / 3 = 5/3, and by the symmetry of the table the last knot has the same
    // slope.
    ASSERT_TRUE(s.init({0, 1, 2, 3}, {0, 1, 0, 1})); // c1 = -2, c2 = 2
    EXPECT_DOUBLE_EQ(valueAt(s, 0.5), 0.75);
    EXPECT_DOUBLE_EQ(valueAt(s, 1.5), 0.5);
    EXPECT_DOUBLE_EQ(valueAt(s, 2.5), 0.25);
    EXPECT_DOUBLE_EQ(slopeAt(s, -0.5), 5.0 / 3.0);
    EXPECT_DOUBLE_EQ(slopeAt(s, 3.5), 5.0 / 3.0);
    // At the end knots the polynomial pieces meet the lines in value and slope.
    EXPECT_DOUBLE_EQ(valueAt(s, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(valueAt(s, 3.0), 1.0);
    EXPECT_NEAR(slopeAt(s, 3.0), 5.0 / 3.0, 1e-14);
    // A step of 1e-9 over the end changes the value by about 1.7e-9, far above the tolerance of
    // 1e-14, so a jump or a wrong slope at the seam would show.
    EXPECT_NEAR(valueAt(s, 3.0 + 1e-9), 1.0 + 5.0 / 3.0 * 1e-9, 1e-14);
    EXPECT_NEAR(valueAt(s, -1e-9), -5.0 / 3.0 * 1e-9, 1e-14);
    // The linear continuation: S(x) = y_end + slope (x - x_end).
    EXPECT_DOUBLE_EQ(valueAt(s, 5.0), 1.0 + 2.0 * 5.0 / 3.0);
}

// Uneven spacing, so that a mixed-up interval width in the knot system shows.
const std::vector<double> unevenX{-1.0, -0.7, 0.0, 0.2, 1.1, 1.3, 2.5, 4.0};

TEST(SplineInterpolation, StraightLinesAreReproducedEverywhere)
{
    // A straight line has zero second derivative, which already meets the natural end conditions,
    // so the spline has to return the line itself, both between the knots and on the continuations
    // at -5 and 9.
    std::vector<double> ys;
    for (double x : unevenX)
        ys.push_back(3.0 - 2.0 * x);
    interpolation::SplineInterpolation s;
    ASSERT_TRUE(s.init(unevenX, ys));
    for (double x : {-5.0, -1.0, -0.85, 0.1, 1.2, 3.3, 4.0, 9.0}) {
        EXPECT_NEAR(valueAt(s, x), 3.0 - 2.0 * x, 1e-13) << x;
        EXPECT_NEAR(slopeAt(s, x), -2.0, 1e-13) << x;
    }
}

TEST(SplineInterpolation, NaturalCubicThroughEveryKnotWithContinuousCurvature)
{
    std::vector<double> ys;
    for (double x : unevenX)
        ys.push_back(std::sin(1.7 * x) + 0.3 * x * x);
    interpolation::SplineInterpolation s;
    ASSERT_TRUE(s.init(unevenX, ys));
    // The step must stay well below the narrowest interval, 0.2, so that the samples at distance e
    // and 2e on one side of a knot lie in the same polynomial piece.
    const double e = 1e-5;
    // Second derivative seen from the left and from the right of a point.
    auto curvatureLeft = [&](double x) { return (slopeAt(s, x - e) - slopeAt(s, x - 2 * e)) / e; };
    auto curvatureRight = [&](double x) { return (slopeAt(s, x + 2 * e) - slopeAt(s, x + e)) / e; };
    for (std::size_t k = 0; k < unevenX.size(); ++k) {
        SCOPED_TRACE(k);
        const double xk = unevenX[k];
        EXPECT_NEAR(valueAt(s, xk), ys[k], 1e-14);
        // With continuous value, slope and curvature, S(x + e) - S(x - e) equals 2e S'(x) up to
        // terms of order e³, so a jump in value larger than 1e-9 breaks this.
        EXPECT_NEAR(valueAt(s, xk - e), valueAt(s, xk + e) - 2 * e * slopeAt(s, xk), 1e-9);
        // The slopes are taken 2e apart and differ by about 2e times the curvature even on a
        // smooth curve, which is why this tolerance is wider.
        EXPECT_NEAR(slopeAt(s, xk - e), slopeAt(s, xk + e), 1e-4);
        // The end knots are left out because one of their sides is a straight line; they are
        // tested after the loop.
        if (k > 0 && k + 1 < unevenX.size())
            EXPECT_NEAR(curvatureLeft(xk), curvatureRight(xk), 1e-3);
    }
    // Natural ends: no curvature at the first and the last knot, so the end lines are tangents.
    EXPECT_NEAR(curvatureRight(unevenX.front()), 0.0, 1e-3);
    EXPECT_NEAR(curvatureLeft(unevenX.back()), 0.0, 1e-3);
    EXPECT_NEAR(slopeAt(s, unevenX.front() - 1.0), slopeAt(s, unevenX.front() + e), 1e-4);
    EXPECT_NEAR(slopeAt(s, unevenX.back() + 1.0), slopeAt(s, unevenX.back() - e), 1e-4);
}

TEST(SplineInterpolation, RefusedTables)
{
    interpolation::SplineInterpolation twoPoints;
    EXPECT_FALSE(twoPoints.init({0, 1}, {0, 1}));
    EXPECT_FALSE(twoPoints.isInitialized());
    // Failed evaluations must leave the output argument as it was, so 42 has to survive both
    // calls.
    double v = 42.0;
    EXPECT_FALSE(twoPoints.evaluate(0.5, v));
    EXPECT_FALSE(twoPoints.evaluateDerivative(0.5, v));
    EXPECT_EQ(v, 42.0);
    EXPECT_EQ(twoPoints.findInterval(0.5), 0u); // nothing to search, nothing read

    interpolation::SplineInterpolation unequal;
    EXPECT_FALSE(unequal.init({0, 1, 2}, {0, 1}));
    EXPECT_FALSE(unequal.isInitialized());

    // Equal neighbouring abscissae give a zero pivot.
    interpolation::SplineInterpolation repeated;
    // Three equal abscissae make both widths beside the middle one 0, and with them the diagonal 2
    // · (0 + 0) of its equation.
    EXPECT_FALSE(repeated.init({0, 1, 1, 1, 2}, {0, 1, 2, 3, 4}));
    EXPECT_FALSE(repeated.isInitialized());
}

TEST(SplineInterpolation, LookupOrderDoesNotMatterAndCopiesAgree)
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (int i = 0; i < 40; ++i) {
        // The widths grow from 0.1 to 7.7 while the probes advance by 0.41, so successive lookups
        // skip several knots at the start and stay within one interval later. The probes run from
        // -2 to about 161.6 and thus leave the table, 0 to 152.1, on both sides.
        xs.push_back(0.1 * i * i);
        ys.push_back(std::sin(0.3 * i));
    }
    interpolation::SplineInterpolation s;
    ASSERT_TRUE(s.init(xs, ys));
    std::vector<double> probes;
    for (int i = 0; i < 400; ++i)
        probes.push_back(-2.0 + 0.41 * i);
    std::vector<double> rising;
    for (double p : probes)
        rising.push_back(valueAt(s, p));

    std::vector<std::size_t> order(probes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    // The copy is taken after s has served lookups, so whatever state they left behind must not
    // alter its answers.
    const interpolation::SplineInterpolation copy(s);
    for (std::size_t i : order) {
        // Exact equality is intended: the interval found may not depend on the previous lookup,
        // and the same interval gives the same bits.
        EXPECT_EQ(valueAt(s, probes[i]), rising[i]);
        EXPECT_EQ(valueAt(copy, probes[i]), rising[i]);
    }

    // Many threads share one spline and its interval hint.
    std::vector<double> parallel(probes.size() * 8);
#pragma omp parallel for num_threads(8) schedule(dynamic, 3)
    for (int i = 0; i < static_cast<int>(parallel.size()); ++i) {
        const std::size_t p = order[static_cast<std::size_t>(i) % order.size()];
        double v = 0.0;
        s.evaluate(probes[p], v);
        // Each iteration writes its own element, so the threads share the spline but no result
        // slot. The differences are judged after the loop, where a largest and a smallest value of
        // 0 mean that none deviates.
        parallel[static_cast<std::size_t>(i)] = v - rising[p];
    }
    EXPECT_EQ(*std::max_element(parallel.begin(), parallel.end()), 0.0);
    EXPECT_EQ(*std::min_element(parallel.begin(), parallel.end()), 0.0);
}

TEST(SplineLinInterpolator, LinearAcrossRowsAndBeyond)
{
    // Row a=300: y = x^2 samples, row a=350: y = 2x + 1 samples, interleaved and unsorted.
    const std::vector<double> a{350, 300, 300, 350, 300, 350, 300, 350};
    const std::vector<double> x{2, 3, 0, 0, 1, 1, 2, 3};
    const std::vector<double> y{5, 9, 0, 1, 1, 3, 4, 7};
    interpolation::SplineLinInterpolator f;
    ASSERT_TRUE(f.init(a, x, y));

    interpolation::SplineInterpolation row300;
    interpolation::SplineInterpolation row350;
    ASSERT_TRUE(row300.init({0, 1, 2, 3}, {0, 1, 4, 9}));
    ASSERT_TRUE(row350.init({0, 1, 2, 3}, {1, 3, 5, 7}));
    // The positions -0.5 and 3.4 lie outside the rows' range 0 to 3, so the end lines of the row
    // splines take part as well.
    for (double b : {-0.5, 0.7, 1.5, 3.4}) {
        const double s0 = valueAt(row300, b);
        const double s1 = valueAt(row350, b);
        EXPECT_DOUBLE_EQ(f.evaluate(300, b), s0);
        EXPECT_DOUBLE_EQ(f.evaluate(325, b), (s0 + s1) / 2);
        // The weight of the second row is (a - 300) / 50 and is not clamped: 400 gives 2, hence s0
        // + 2 (s1 - s0) = 2 s1 - s0, and 250 gives -1, hence 2 s0 - s1.
        EXPECT_DOUBLE_EQ(f.evaluate(400, b), 2 * s1 - s0);
        EXPECT_DOUBLE_EQ(f.evaluate(250, b), 2 * s0 - s1);
        for (double at : {250.0, 325.0, 400.0})
            EXPECT_DOUBLE_EQ(f.evaluateDerivativeLinear(at, b), (s1 - s0) / 50);
        const double d0 = slopeAt(row300, b);
        const double d1 = slopeAt(row350, b);
        // The slope along the rows is blended like the values: a = 310 has the weight 10 / 50 =
        // 0.2.
        EXPECT_DOUBLE_EQ(f.evaluateDerivativeSpline(310, b), d0 + (d1 - d0) * 0.2);
    }

    interpolation::SplineLinInterpolator sorted;
    // The same points in sorted order must give bit-equal results, inside and outside the range of
    // a, so the input order leaves no trace.
    ASSERT_TRUE(
        sorted.init({300, 300, 300, 300, 350, 350, 350, 350}, {0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 4, 9, 1, 3, 5, 7}));
    for (double at : {290.0, 333.0, 351.0})
        EXPECT_EQ(sorted.evaluate(at, 1.3), f.evaluate(at, 1.3));
}

TEST(SplineLinInterpolator, RefusedTables)
{
    // Three ways to be refused: a single row leaves nothing to blend, a row of two points is too
    // short for a spline, and three values cannot serve six points.
    interpolation::SplineLinInterpolator oneRow;
    EXPECT_FALSE(oneRow.init({300, 300, 300}, {0, 1, 2}, {0, 1, 2}));
    interpolation::SplineLinInterpolator shortRow;
    EXPECT_FALSE(shortRow.init({300, 300, 300, 350, 350}, {0, 1, 2, 0, 1}, {0, 1, 2, 0, 1}));
    interpolation::SplineLinInterpolator ragged;
    EXPECT_FALSE(ragged.init({300, 300, 300, 350, 350, 350}, {0, 1, 2, 0, 1, 2}, {0, 1, 2}));
    // A refused interpolator reads nothing and answers 0.
    for (const interpolation::SplineLinInterpolator* f : {&oneRow, &shortRow, &ragged}) {
        EXPECT_EQ(f->evaluate(320, 1), 0.0);
        EXPECT_EQ(f->evaluateDerivativeLinear(320, 1), 0.0);
        EXPECT_EQ(f->evaluateDerivativeSpline(320, 1), 0.0);
    }
}

} // namespace
