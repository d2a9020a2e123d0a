/*
 * Checks two binders that turn a flat JSON object into solver settings: one for convergence
 * criteria, one for the nonlinear solver. Both are called as temporaries on a parsed snippet, and
 * the tests compare either the resulting fields or the exact exception text. Errors in keys and
 * keywords are std::invalid_argument, while a value of the wrong JSON kind is a std::runtime_error
 * with no key named.
 */
#include "input/json/ConvergenceParametersBinder.h"
#include "input/json/NonlinearSolverParametersBinder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "JsonText.h"

using input::json::ConvergenceParametersBinder;
using input::json::NonlinearSolverParametersBinder;
using jsontest::object;

namespace {

TEST(ConvergenceParametersBinder, ReadsAllFourKeysAndAcceptsIntegerTolerance)
{
    // An integer is accepted for the real-valued tolerance; the reverse, 50.0 for maxIterations,
    // is refused further down.
    const input::ConvergenceParameters p = ConvergenceParametersBinder().parse(
        object(R"({"type": "relative-solution-update", "norm": "RMS", "tolerance": 1, "maxIterations": 50})"));
    EXPECT_EQ(p.type, input::ConvergenceType::RelativeSolutionUpdate);
    EXPECT_EQ(p.norm, input::NormType::RMS);
    EXPECT_DOUBLE_EQ(p.tolerance, 1.0);
    EXPECT_EQ(p.maxIterations, 50u);
}

TEST(ConvergenceParametersBinder, RejectsWithExactText)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // A bad keyword is reported under its key, while missing and unknown keys have no such line.
    // With just 'type' given, maxIterations, norm and tolerance are all absent, and maxIterations
    // sorts first. Key names are case-sensitive, as 'Type' shows.
    const Case cases[] = {
        {R"({"type": "absolute-residual", "norm": "l2", "tolerance": 1e-8, "maxIterations": 5})",
         "invalid 'norm' object\ninvalid 'norm' instance (l2), valid instances are { L1 L2 LMax RMS }"},
        {R"({"type": "residual", "norm": "L2", "tolerance": 1e-8, "maxIterations": 5})",
         "invalid 'type' object\ninvalid 'convergence type' instance (residual), valid instances are { "
         "absolute-residual absolute-solution-update relative-residual relative-solution-update }"},
        // only the first missing key in byte order is named
        {R"({"type": "absolute-residual"})", "missing object 'maxIterations'"},
        {R"({"Type": "absolute-residual"})", "unknown variable 'Type', expected { maxIterations norm tolerance type }"},
    };
    for (const Case& c : cases) {
        try {
            ConvergenceParametersBinder().parse(object(c.text));
            // ADD_FAILURE records the problem and goes on, so the remaining rows still run; FAIL()
            // would end the test here.
            ADD_FAILURE() << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ConvergenceParametersBinder, WrongKindsAreUnwrappedTypeErrors)
{
    // The two exception types are unrelated branches below std::exception, so the first handler
    // serves only to give a wrapped error a clear message instead of letting it escape the test.
    try {
        ConvergenceParametersBinder().parse(
            object(R"({"type": "absolute-residual", "norm": "L2", "tolerance": 1e-8, "maxIterations": 50.0})"));
        FAIL();
    } catch (const std::invalid_argument&) {
        FAIL() << "a kind error must not be wrapped";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "get_value< integer > called on real Value");
    }
}

TEST(NonlinearSolverParametersBinder, IgnoresAnyLmTauButStillRejectsItTwice)
{
    // The value of lmTau may be a number, a string, an object or null: none of them may raise a
    // kind error or disturb the two fields that are read.
    for (const char* tau : {"1e-3", "\"x\"", "{}", "null"}) {
        const input::NonlinearSolverParameters p = NonlinearSolverParametersBinder().parse(object(
            std::string(R"({"nonlinearSolverType": "powell-dog-leg", "initialDelta": 2, "lmTau": )") + tau + "}"));
        EXPECT_EQ(p.nonlinearSolverType, input::NonlinearSolverType::PowellDogLeg);
        EXPECT_DOUBLE_EQ(p.initialDelta, 2.0);
    }
    // Ignoring the value does not mean ignoring the key: it is still counted, so a second one is
    // refused even though both values would be dropped.
    try {
        NonlinearSolverParametersBinder().parse(
            object(R"({"nonlinearSolverType": "newton", "initialDelta": 1, "lmTau": 1, "lmTau": 2})"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "invalid 'lmTau' object\nduplicate object 'lmTau'");
    }
    try {
        NonlinearSolverParametersBinder().parse(object(R"({"nonlinearSolverType": "newton"})"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "missing object 'initialDelta'");
    }
}

} // namespace
