/*
 * Builds a natural cubic spline through a table of points and continues it as straight lines
 * beyond both ends. init solves for the curvature at the inner points and derives the
 * coefficients; between x[k] and x[k+1], with t = at - x[k], the curve is y[k] + b[k] t + c[k] t^2
 * + d[k] t^3. The evaluators return false until init has succeeded, and otherwise use an end line
 * or the interval from findInterval. That search expects ascending x and shares an atomic hint
 * between calls.
 */
#include "interpolation/SplineInterpolation.h"

#include <algorithm>

namespace interpolation {

namespace {

// For two equal x values this drops the slope term from the right-hand side instead of bringing in
// an infinity.
double inverseOrZero(double h) { return h == 0.0 ? 0.0 : 1.0 / h; }

} // namespace

// Spelled out because std::atomic cannot be copied, which rules out the default copy. A new member
// has to be added both here and in operator=.
SplineInterpolation::SplineInterpolation(const SplineInterpolation& other)
    : initialized(other.initialized), x(other.x), y(other.y), knots(other.knots), leftSlope(other.leftSlope),
      rightSlope(other.rightSlope), leftIntercept(other.leftIntercept), rightIntercept(other.rightIntercept),
      b(other.b), c(other.c), d(other.d), lastInterval(other.lastInterval.load(std::memory_order_relaxed))
{
}

SplineInterpolation& SplineInterpolation::operator=(const SplineInterpolation& other)
{
    if (this == &other)
        return *this;
    initialized = other.initialized;
    x = other.x;
    y = other.y;
    knots = other.knots;
    leftSlope = other.leftSlope;
    rightSlope = other.rightSlope;
    leftIntercept = other.leftIntercept;
    rightIntercept = other.rightIntercept;
    b = other.b;
    c = other.c;
    d = other.d;
    lastInterval.store(other.lastInterval.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

bool SplineInterpolation::init(const std::vector<double>& xs, const std::vector<double>& ys)
{
    const std::size_t n = xs.size();
    // Refused before anything is stored, so a table built earlier stays usable. With fewer than
    // three points there is no inner point to solve for.
    if (n != ys.size() || n < 3)
        return false;
    x = xs;
    y = ys;
    std::vector<double> h(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        h[i] = x[i + 1] - x[i];

    // knots holds half the second derivative at each point. The two ends stay 0, which makes the
    // spline natural; only the n - 2 inner values are unknown.
    knots.assign(n, 0.0);
    const std::size_t m = n - 2;
    std::vector<double> diagonal(m);
    std::vector<double> offDiagonal(m > 0 ? m - 1 : 0);
    std::vector<double> rhs(m);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // One row per inner point. For (0,0), (1,1), (2,0) the widths are 1, the diagonal is 4 and
        // the right-hand side 3 * (-1 - 1) = -6, so knots[1] is -1.5.
        diagonal[i - 1] = 2.0 * (h[i - 1] + h[i]);
        // The last row has no unknown to its right, so there is one off-diagonal entry fewer than
        // rows.
        if (i < m)
            offDiagonal[i - 1] = h[i];
        rhs[i - 1] = 3.0 * (inverseOrZero(h[i]) * (y[i + 1] - y[i]) - inverseOrZero(h[i - 1]) * (y[i] - y[i - 1]));
    }
    bool solved = true;
    if (n == 3) {
        knots[1] = rhs[0] / diagonal[0];
    } else {
        std::vector<double> inner;
        solved = solveTridiagonal(diagonal, offDiagonal, rhs, inner);
        if (solved)
            for (std::size_t i = 0; i < m; ++i)
                knots[i + 1] = inner[i];
    }

    b.resize(n - 1);
    c.resize(n - 1);
    d.resize(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // Continuing that example, the first interval gets b = 1 + 1.5 / 3 = 1.5, c = 0 and d =
        // -0.5, which gives 1.5 - 0.5 = 1 at x = 1, as the table demands.
        b[k] = (y[k + 1] - y[k]) / h[k] - (2.0 * knots[k] + knots[k + 1]) * h[k] / 3.0;
        d[k] = (knots[k + 1] - knots[k]) / (3.0 * h[k]);
        c[k] = knots[k];
    }
    leftSlope = b[0];
    leftIntercept = y[0] - x[0] * b[0];
    const double hl = h[n - 2];
    // The cubic's derivative at the right end of the last interval, so that the line outside
    // continues the curve without a kink; at the left end t is 0 and the slope is simply b[0]. In
    // the example the slopes are 1.5 and -1.5.
    rightSlope = b[n - 2] + 2.0 * c[n - 2] * hl + 3.0 * d[n - 2] * hl * hl;
    rightIntercept = y[n - 1] - x[n - 1] * rightSlope;
    lastInterval.store(0, std::memory_order_relaxed);

    // After a failed solve the coefficients come from knots left at 0; this flag keeps the
    // evaluators from using them.
    initialized = solved;
    return solved;
}

// Solves a symmetric tridiagonal system with diagonal a and off-diagonal e. The matrix is factored
// as L D L^T, with pivot as D and l as the entries below L's unit diagonal; then come a forward
// pass for z, a division by the pivots and a backward pass. s is not touched when the function
// returns false.
bool SplineInterpolation::solveTridiagonal(const std::vector<double>& a, const std::vector<double>& e,
                                           const std::vector<double>& r, std::vector<double>& s)
{
    const std::size_t m = a.size();
    if (m == 0)
        return false;
    std::vector<double> pivot(m);
    std::vector<double> l(m > 1 ? m - 1 : 0);
    pivot[0] = a[0];
    if (pivot[0] == 0.0)
        return false;
    if (m > 1)
        l[0] = e[0] / pivot[0];
    for (std::size_t i = 1; i + 1 < m; ++i) {
        pivot[i] = a[i] - l[i - 1] * e[i - 1];
        if (pivot[i] == 0.0)
            return false;
        l[i] = e[i] / pivot[i];
    }
    if (m > 1)
        pivot[m - 1] = a[m - 1] - l[m - 2] * e[m - 2];

    std::vector<double> z(m);
    z[0] = r[0];
    for (std::size_t i = 1; i < m; ++i)
        z[i] = r[i] - l[i - 1] * z[i - 1];
    s.assign(m, 0.0);
    for (std::size_t i = 0; i < m; ++i)
        s[i] = z[i] / pivot[i];
    // Counts from m - 2 down to 0. The test comes before the decrement takes effect in the body,
    // so the unsigned index is not used wrapped, and for m = 1 the body does not run.
    for (std::size_t i = m - 1; i-- > 0;)
        s[i] -= l[i] * s[i + 1];
    return true;
}

unsigned SplineInterpolation::findInterval(double at) const
{
    const std::size_t n = x.size();
    // An unbuilt table has no interval to search.
    if (n < 2)
        return 0;
    const std::uint32_t hint = lastInterval.load(std::memory_order_relaxed);
    // The hint is checked against the table before use, so a stale value from another thread costs
    // only time and relaxed ordering is enough. At a shared point either neighbouring interval
    // gives the same value.
    if (hint + 1 < n && x[hint] <= at && at <= x[hint + 1])
        return hint;
    // The interval the mean spacing points to, then a few steps to the one holding `at` (the
    // search's answer: the last knot not above it): on an even grid the first guess is it.
    const double span = x[n - 1] - x[0];
    // NaN fails this test too, which keeps it away from the cast to an integer below.
    if (span > 0.0 && at >= x[0] && at <= x[n - 1]) {
        // For points 0, 1, 2, 3, 4 and at = 2.5 the guess is 2.5 / 4 * 4 = 2.5, cut to interval 2.
        // The minimum keeps at = x[n - 1] in the last interval, n - 2.
        auto k = static_cast<std::size_t>(std::min((at - x[0]) / span * static_cast<double>(n - 1),
                                                   static_cast<double>(n - 2)));
        // Strongly uneven spacing can put the guess far off; after four tries the bisection takes
        // over.
        for (int step = 0; step < 4; ++step) {
            if (at < x[k]) {
                --k; // k > 0 here, since at >= x[0]
            } else if (k + 2 < n && at >= x[k + 1]) {
                ++k;
            } else {
                // No hint stored: threads writing one shared hint at every look-up wait on each other.
                return static_cast<unsigned>(k);
            }
        }
    }
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (at < x[mid])
            hi = mid;
        else
            lo = mid;
    }
    // Only the bisection stores a hint, so that further look-ups in the same interval can skip it.
    lastInterval.store(static_cast<std::uint32_t>(lo), std::memory_order_relaxed);
    return static_cast<unsigned>(lo);
}

bool SplineInterpolation::evaluate(double at, double& value) const
{
    if (!initialized)
        return false;
    if (at < x.front()) {
        value = leftSlope * at + leftIntercept;
        return true;
    }
    if (at > x.back()) {
        value = rightSlope * at + rightIntercept;
        return true;
    }
    const unsigned k = findInterval(at);
    // b and d were divided by this width, so an interval of width zero has no usable coefficients.
    if (x[k + 1] - x[k] == 0.0)
        return false;
    const double t = at - x[k];
    // Horner form of the cubic. In the example, at = 0.5 gives ((-0.25 + 0) * 0.5 + 1.5) * 0.5 =
    // 0.6875.
    value = ((d[k] * t + c[k]) * t + b[k]) * t + y[k];
    return true;
}

// Takes the same branches as evaluate, so both give the same value; a change to one has to be made
// in the other.
bool SplineInterpolation::evaluateWithDerivative(double at, double& value, double& derivative) const
{
    if (!initialized)
        return false;
    if (at < x.front()) {
        value = leftSlope * at + leftIntercept;
        derivative = leftSlope;
        return true;
    }
    if (at > x.back()) {
        value = rightSlope * at + rightIntercept;
        derivative = rightSlope;
        return true;
    }
    const unsigned k = findInterval(at);
    if (x[k + 1] - x[k] == 0.0)
        return false;
    const double t = at - x[k];
    value = ((d[k] * t + c[k]) * t + b[k]) * t + y[k];
    // The cubic differentiated by t; at t = 0 it is b[k].
    derivative = (3.0 * d[k] * t + 2.0 * c[k]) * t + b[k];
    return true;
}

// Follows the branches of evaluateWithDerivative without computing the value, so the two have to
// stay in step.
bool SplineInterpolation::evaluateDerivative(double at, double& derivative) const
{
    if (!initialized)
        return false;
    if (at < x.front()) {
        derivative = leftSlope;
        return true;
    }
    if (at > x.back()) {
        derivative = rightSlope;
        return true;
    }
    const unsigned k = findInterval(at);
    if (x[k + 1] - x[k] == 0.0)
        return false;
    const double t = at - x[k];
    derivative = (3.0 * d[k] * t + 2.0 * c[k]) * t + b[k];
    return true;
}

} // namespace interpolation
