#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "interpolation/SplineInterpolation.h"

namespace interpolation {

// f(a, b) from scattered triples (a, x, y): a cubic spline in b along each row of
// equal a, linear in a between (and beyond) the rows. Safe for concurrent evaluation.
class SplineLinInterpolator {
public:
    SplineLinInterpolator() = default;
    SplineLinInterpolator(const SplineLinInterpolator& other);
    SplineLinInterpolator& operator=(const SplineLinInterpolator& other);
    virtual ~SplineLinInterpolator() = default;

    // False for lists of unequal length, fewer than two rows, or a row whose spline
    // cannot be built; a refused interpolator evaluates to 0.
    bool init(const std::vector<double>& a, const std::vector<double>& x, const std::vector<double>& y);

    double evaluate(double a, double b) const;
    double evaluateDerivativeLinear(double a, double b) const;
    double evaluateDerivativeSpline(double a, double b) const;

private:
    bool findRowPair(double a, unsigned& k) const;

    std::vector<SplineInterpolation> splines;
    std::vector<double> rowValues;
    mutable std::atomic<std::uint32_t> lastRow{0};
    bool initialized = false;
};

} // namespace interpolation
