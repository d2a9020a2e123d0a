// Times compiled evaluation of a diode-law expression and its derivative against the same
// formula written in C++, and prints the ratio.
#include "expression/ExpressionParserSymbolicDiff.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// One set of values feeds both the parser's constants and the C++ formulas, so the two sides
// evaluate the same curve.
struct DiodeParameters {
    double J0 = 1e-9;
    double n = 1.5;
    double Vt = 0.025852;
    double Jsc = 100.0;
    double Gp = 1e-3;
};

// Calls f on voltages that cycle through 0 to 0.7992 in 1000 steps, for example 0.4 at i = 1500.
// As a template it lets the compiler inline the hand-written lambdas. The sum is added to checksum
// after the clock stops, which keeps the evaluations alive.
template <class F>
double timeLoop(long count, F&& f, double& checksum)
{
    const auto start = std::chrono::steady_clock::now();
    double sum = 0.0;
    for (long i = 0; i < count; ++i)
        sum += f(0.8 * static_cast<double>(i % 1000) / 1000.0);
    const auto stop = std::chrono::steady_clock::now();
    checksum += sum;
    return std::chrono::duration<double>(stop - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 10000000L;
    // Read at run time so the compiler cannot fold the hand-written formula.
    volatile double sink = 0.0;
    DiodeParameters p;
    if (argc > 2)
        p.J0 = std::atof(argv[2]);

    ExpressionParserSymbolicDiff parser;
    double V = 0.0;
    parser.setConstant("J0", p.J0);
    parser.setConstant("n", p.n);
    parser.setConstant("Vt", p.Vt);
    parser.setConstant("Jsc", p.Jsc);
    parser.setConstant("Gp", p.Gp);
    // The parser gets the address of V, so a later evaluation sees whatever V holds at that time;
    // V has to live as long as the parser is evaluated.
    parser.bindParameter("V", &V);
    const char* text = "J0*(exp(V/(n*Vt)) - 1) - Jsc + Gp*V";
    parser.parseExpression(text, "V", true);
    std::printf("expression: %s\nderivative: %s\n", text, parser.deriveExpression(text, "V").c_str());

    double checksum = 0.0;
    // Taken out of the loops, a = 1 / (1.5 * 0.025852), about 25.79. By the chain rule it
    // reappears as a factor in the derivative, where the constant Jsc drops out and Gp stays.
    const double a = 1.0 / (p.n * p.Vt);
    const double tNativeValue = timeLoop(
        count, [&](double v) { return p.J0 * (std::exp(v * a) - 1.0) - p.Jsc + p.Gp * v; }, checksum);
    const double tNativeDerivative = timeLoop(
        count, [&](double v) { return p.J0 * a * std::exp(v * a) + p.Gp; }, checksum);
    const double tValue = timeLoop(
        count,
        [&](double v) {
            // The store into the bound variable is part of each compiled evaluation and is timed
            // with it.
            V = v;
            return parser.getValue();
        },
        checksum);
    const double tDerivative = timeLoop(
        count,
        [&](double v) {
            V = v;
            return parser.getDerivative();
        },
        checksum);
    sink = checksum;

    std::printf("%ld evaluations\n", count);
    std::printf("value:      compiled %.3f s, C++ %.3f s, ratio %.2f\n", tValue, tNativeValue, tValue / tNativeValue);
    std::printf("derivative: compiled %.3f s, C++ %.3f s, ratio %.2f\n", tDerivative, tNativeDerivative,
                tDerivative / tNativeDerivative);
    // This is the ratio of summed times, so the slower of the two evaluations weighs more than in
    // a mean of the two ratios.
    std::printf("both:       ratio %.2f\n", (tValue + tDerivative) / (tNativeValue + tNativeDerivative));
    (void)sink;
    return 0;
}
