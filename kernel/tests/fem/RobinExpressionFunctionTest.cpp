/*
 * Checks the Robin boundary function given as text: its value and derivative, its constants and
 * parameters, and its use from several threads. An expression record is parsed on construction,
 * which also fixes how many parsers exist, and evaluation then picks a parser by thread number.
 * The OpenMP thread count is thus global state that has to be set before the function is built and
 * restored afterwards.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "fem/Vocabulary.h"
#include "fem/physics/RobinCondition.h"
#include "fem/physics/RobinExpressionFunction.h"

namespace {

using Expression = input::RobinConditionParameters::ExpressionParameters;

Expression expression(const std::string& text, const std::string& variable,
                      std::vector<input::ExpressionSingleParameter> parameters = {})
{
    Expression e;
    e.expression = text;
    e.solutionParamName = variable;
    e.parameters = std::move(parameters);
    return e;
}

TEST(RobinExpressionFunction, BuiltInConstantsAndUserParameters)
{
    fem::RobinExpressionFunction kb(expression("kb*T", "T"));
    EXPECT_DOUBLE_EQ(kb.getValue(300), 1.38064852e-23 * 300);
    EXPECT_DOUBLE_EQ(kb.getDerivative(300), 1.38064852e-23);

    // A user parameter of a built-in name overrides it; its unit text is not applied.
    fem::RobinExpressionFunction q(expression("q*u^2 + a", "u", {{"q", 2.0, "C"}, {"a", 1.5, "mV"}}));
    // 2*9 + 1.5 = 19.5, and the derivative is 2*2*3 = 12.
    EXPECT_DOUBLE_EQ(q.getValue(3), 19.5);
    EXPECT_DOUBLE_EQ(q.getDerivative(3), 12.0);

    input::RobinConditionParameters record(2, "r", 1, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
    // The type selects the expression branch of the condition, so this part runs the same function
    // through the class that the assembly uses.
    record.type = input::RobinBCFunctionType::Expression;
    record.expressionParameters = expression("eps0 + 0*V + c*V", "V");
    fem::RobinCondition condition(record);
    EXPECT_DOUBLE_EQ(condition.getValue(2), 8.854187817e-12 + 299792458.0 * 2);
    EXPECT_DOUBLE_EQ(condition.getDerivative(2), 299792458.0);

    // Bad text fails in the constructor and not at the first evaluation.
    EXPECT_THROW(fem::RobinExpressionFunction(expression("u*", "u")), std::runtime_error);
}

TEST(RobinExpressionFunction, OneParserPerThread)
{
    const int saved = omp_get_max_threads();
    // The parser table is sized from this setting at construction, so the call must come first.
    omp_set_num_threads(4);
    fem::RobinExpressionFunction f(expression("3*x^2", "x"));
    EXPECT_EQ(f.getNumberOfThreadParsers(), 4u);
    // Each iteration writes its own slot and the assertions follow in serial code, because
    // ASSERT_LT returns from the function and that is not allowed inside a parallel region.
    std::vector<double> errors(4000);
#pragma omp parallel for num_threads(4) schedule(dynamic, 7)
    for (int i = 0; i < 4000; ++i) {
        const double x = 0.001 * i;
        errors[static_cast<std::size_t>(i)] =
            std::abs(f.getValue(x) - 3 * x * x) + std::abs(f.getDerivative(x) - 6 * x);
    }
    for (double e : errors)
        ASSERT_LT(e, 1e-12);

    // A thread number beyond the table is refused, not read out of range.
    omp_set_num_threads(2);
    // Built under a limit of two threads, so it has parsers for thread numbers 0 and 1.
    fem::RobinExpressionFunction small(expression("x", "x"));
    omp_set_num_threads(saved);
    std::atomic<int> refused{0};
    // The runtime may grant fewer than the four threads asked for, so the real team size is
    // recorded.
    std::atomic<int> team{0};
#pragma omp parallel num_threads(4)
    {
#pragma omp single
        team = omp_get_num_threads();
        // An exception must not leave an OpenMP region, so each thread catches its own.
        try {
            small.getValue(1.0);
        } catch (const std::logic_error& e) {
            if (std::string(e.what()).find("has no parser") != std::string::npos)
                ++refused;
        }
    }
    // A team of four gives two refusals, threads 2 and 3. A team of one would give -1, hence the
    // lower bound of 0.
    EXPECT_EQ(refused.load(), std::max(0, team.load() - 2));
}

} // namespace
