#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace interpolation {

// Natural cubic spline through one table (x ascending), continued outside the
// table along the lines tangent to it at the first and the last point.
// Evaluation only touches a relaxed atomic interval hint, so one object may be
// evaluated from many threads at once.
class SplineInterpolation {
public:
    SplineInterpolation() = default;
    SplineInterpolation(const SplineInterpolation& other);
    SplineInterpolation& operator=(const SplineInterpolation& other);
    virtual ~SplineInterpolation() = default;

    // False, with nothing built, for lists of unequal length, fewer than 3 points
    // or an unsolvable system (equal neighbouring abscissae).
    bool init(const std::vector<double>& x, const std::vector<double>& y);

    bool isInitialized() const { return initialized; }
    double getFirstX() const { return x.empty() ? 0.0 : x.front(); }
    double getLastX() const { return x.empty() ? 0.0 : x.back(); }

    // The output is written only when true is returned; false inside a zero-width
    // interval and on a spline that was never built.
    bool evaluate(double at, double& value) const;
    bool evaluateDerivative(double at, double& derivative) const;

    // Both of the above from one interval search, to the same bits; false as evaluate.
    bool evaluateWithDerivative(double at, double& value, double& derivative) const;

    unsigned findInterval(double at) const;
    static bool solveTridiagonal(const std::vector<double>& diagonal, const std::vector<double>& offDiagonal,
                                 const std::vector<double>& rightHandSide, std::vector<double>& solution);

private:
    bool initialized = false;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> knots;
    double leftSlope = 0.0;
    double rightSlope = 0.0;
    double leftIntercept = 0.0;
    double rightIntercept = 0.0;
    std::vector<double> b;
    std::vector<double> c;
    std::vector<double> d;
    mutable std::atomic<std::uint32_t> lastInterval{0};
};

} // namespace interpolation
