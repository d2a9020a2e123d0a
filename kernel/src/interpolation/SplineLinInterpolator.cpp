/*
 * Evaluates a function of two variables from samples grouped by their first coordinate, with one
 * spline per group. init sorts the samples into rows and builds the splines; while initialized is
 * false, the evaluations give 0. Each evaluation gets the lower row k of a neighbouring pair from
 * findRowPair, asks splines k and k + 1 at b, and combines the two results linearly in a. A pair
 * found by bisection is remembered in lastRow, so the next call with a nearby a can skip the
 * search.
 */
#include "interpolation/SplineLinInterpolator.h"

#include <algorithm>
#include <utility>

namespace interpolation {

SplineLinInterpolator::SplineLinInterpolator(const SplineLinInterpolator& other)
    : splines(other.splines), rowValues(other.rowValues), lastRow(other.lastRow.load(std::memory_order_relaxed)),
      initialized(other.initialized)
{
}

SplineLinInterpolator& SplineLinInterpolator::operator=(const SplineLinInterpolator& other)
{
    if (this != &other) {
        splines = other.splines;
        rowValues = other.rowValues;
        lastRow.store(other.lastRow.load(std::memory_order_relaxed), std::memory_order_relaxed);
        initialized = other.initialized;
    }
    return *this;
}

bool SplineLinInterpolator::init(const std::vector<double>& a, const std::vector<double>& x,
                                 const std::vector<double>& y)
{
    // Cleared first, so a refused init leaves the object evaluating to 0 even after an earlier
    // success.
    initialized = false;
    if (a.size() != x.size() || a.size() != y.size())
        return false;
    std::vector<double> rows(a);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.size() < 2)
        return false;
    rowValues = rows;

    std::vector<std::vector<std::pair<double, double>>> points(rows.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Every a[i] is in rows, so the lower bound is its exact index: a = {2, 1, 2} gives rows
        // {1, 2} and indices 1, 0, 1.
        const auto row = std::lower_bound(rows.begin(), rows.end(), a[i]) - rows.begin();
        points[row].emplace_back(x[i], y[i]);
    }
    splines.assign(rows.size(), SplineInterpolation());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::sort(points[r].begin(), points[r].end(), [](const auto& p, const auto& q) { return p.first < q.first; });
        std::vector<double> xs;
        std::vector<double> ys;
        for (const auto& p : points[r]) {
            xs.push_back(p.first);
            ys.push_back(p.second);
        }
        if (!splines[r].init(xs, ys))
            return false;
    }
    lastRow.store(0, std::memory_order_relaxed);
    initialized = true;
    return true;
}

// Outside the table the nearest end pair is chosen, so the callers' formulas extrapolate from it.
bool SplineLinInterpolator::findRowPair(double a, unsigned& k) const
{
    if (!initialized)
        return false;
    const std::size_t m = rowValues.size();
    if (a < rowValues.front()) {
        k = 0;
        return true;
    }
    if (a > rowValues.back()) {
        k = static_cast<unsigned>(m - 2);
        return true;
    }
    const std::uint32_t hint = lastRow.load(std::memory_order_relaxed);
    if (hint + 1 < m && rowValues[hint] <= a && a <= rowValues[hint + 1]) {
        k = hint;
        return true;
    }
    // Keeps rowValues[lo] <= a <= rowValues[hi]: for rows {1, 2, 4, 8} and a = 5, lo goes 0, 1, 2
    // and k becomes 2.
    std::size_t lo = 0;
    std::size_t hi = m - 1;
    while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (a < rowValues[mid])
            hi = mid;
        else
            lo = mid;
    }
    lastRow.store(static_cast<std::uint32_t>(lo), std::memory_order_relaxed);
    k = static_cast<unsigned>(lo);
    return true;
}

double SplineLinInterpolator::evaluate(double a, double b) const
{
    unsigned k = 0;
    if (!findRowPair(a, k))
        return 0.0;
    double s0 = 0.0;
    double s1 = 0.0;
    splines[k].evaluate(b, s0);
    splines[k + 1].evaluate(b, s1);
    // The rows are distinct, so the divisor is not zero. Rows 1 and 3 with s0 = 10 and s1 = 20
    // give 17.5 at a = 2.5 and, beyond the rows, 25 at a = 4.
    return s0 + (s1 - s0) * (a - rowValues[k]) / (rowValues[k + 1] - rowValues[k]);
}

double SplineLinInterpolator::evaluateDerivativeLinear(double a, double b) const
{
    unsigned k = 0;
    if (!findRowPair(a, k))
        return 0.0;
    double s0 = 0.0;
    double s1 = 0.0;
    splines[k].evaluate(b, s0);
    splines[k + 1].evaluate(b, s1);
    return (s1 - s0) / (rowValues[k + 1] - rowValues[k]);
}

double SplineLinInterpolator::evaluateDerivativeSpline(double a, double b) const
{
    unsigned k = 0;
    if (!findRowPair(a, k))
        return 0.0;
    double s0 = 0.0;
    double s1 = 0.0;
    splines[k].evaluateDerivative(b, s0);
    splines[k + 1].evaluateDerivative(b, s1);
    // The weights do not depend on b, so blending the two slopes in b gives the slope of the
    // blend.
    return s0 + (s1 - s0) * (a - rowValues[k]) / (rowValues[k + 1] - rowValues[k]);
}

} // namespace interpolation
