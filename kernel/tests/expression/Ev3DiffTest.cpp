/*
 * Checks the symbolic derivative of expression trees with respect to variable 1, printed as x. The
 * trees are made directly with the test helpers, so operand counts can be wrong on purpose.
 * Expected results are compared as printed text, which also fixes how far Diff simplifies its
 * result. Throughout, the input tree has to print the same before and after the call. Error cases
 * are told apart by code, condition and description.
 */
#include "Ev3TestTrees.h"
#include "expression/ev3/ErrDivideByZero.h"
#include "expression/ev3/ErrNotPermitted.h"
#include "expression/ev3/Printer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ev3test;
using namespace Ev3;

TEST(Ev3Diff, Results)
{
    struct Case {
        std::function<Expression()> tree;
        const char* printed;
    };
    // Constants, other variables, sign, rint and x^0 all give 0. For a power, the exponent
    // multiplies the coefficient and drops by one: 2*x^3 becomes 6*x^2.
    const Case cases[] = {
        {[] { return cst(4); }, "0"},
        {[] { return var(2); }, "0"},
        {[] { return op(opSin, {var(2)}); }, "0"},
        {[] { return op(opSign, {var(1)}); }, "0"},
        {[] { return op(opRint, {var(1)}); }, "0"},
        {[] { return var(1, 1, 0); }, "0"},
        {[] { return var(1, 2.5); }, "2.5"},
        {[] { return var(1, 1, -1); }, "-1*x^-2"},
        {[] { return var(1, 3); }, "3"},
        {[] { return var(1, 2, 3); }, "6*x^2"},
        {[] {
             // The derivative of y is 0 and is dropped from the sum, which leaves 1 and not
             // "(0)+(1)".
             return op(opSum, {var(2), var(1)});
         },
         "1"},
        {[] { return op(opSin, {var(1)}); }, "cos(x)"},
        {[] { return op(opSin, {var(1)}, 3); }, "(3*(cos(x)))"},
        {[] { return op(opLog, {var(1)}); }, "(1)/(x)"},
        {[] {
             // Of the two terms of the product rule, 0*x disappears and y*1 shrinks to y.
             return op(opProduct, {var(2), var(1)});
         },
         "y"},
        {[] {
             // The base is a sum, so the chain rule applies. Its inner derivative is 1 and leaves
             // no factor in the result.
             return op(opPower, {op(opSum, {var(1), cst(1)}), cst(3)});
         },
         "(3*(((x)+(1))^(2)))"},
        {[] {
             // With x in the exponent the factor is the logarithm of the base, ln 2 = 0.693...
             return op(opPower, {cst(2), var(1)});
         },
         "(0.6931471805599453*((2)^(x)))"},
        {[] { return op(opAbs, {var(1)}); }, "sign(x)"},
        {[] { return op(opExp, {var(1, 2)}); }, "(2*(exp(2*x)))"},
        {[] { return op(opCos, {var(1)}); }, "(-(sin(x)))"},
    };
    for (const auto& c : cases) {
        Expression in = c.tree();
        // The text is taken before the call, because a derivative that shared nodes with its input
        // could change the input while simplifying.
        const std::string before = toString(in);
        Expression d = Expression::Diff(in, 1);
        EXPECT_EQ(toString(d), c.printed) << before;
        EXPECT_EQ(toString(in), before); // the input is never changed
    }
}

TEST(Ev3Diff, SingleOperandProductWarnsAndDifferentiates)
{
    // Capturing has to start before Diff is called, since the warning is written during the call.
    // It is only a warning: the derivative of 4*x is still returned as 4.
    testing::internal::CaptureStderr();
    Expression d = Expression::Diff(op(opProduct, {var(1)}, 4), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Expression::Diff: warning: product with 1 operand should not occur\n");
    EXPECT_EQ(d->GetValue(), 4.0);
}

TEST(Ev3Diff, Errors)
{
    // Code and condition are not unique, so the description is compared as well: 16 stands for a
    // wrong operand count of sign and also for functions without a derivative.
    struct Case {
        std::function<Expression()> tree;
        int code;
        const char* condition;
        const char* description;
    };
    const Case cases[] = {
        {[] {
             // The builders take two operands for a fraction, so the three here can only come from
             // a node made directly.
             return op(opFraction, {var(1), var(1), var(2)});
         },
         11, "GetSize() != 2", "fraction must have exactly 2 operands"},
        {[] { return op(opPower, {var(1)}); }, 12, "GetSize() != 2", "power must have exactly 2 operands"},
        {[] {
             return op(opMinus, {var(1), var(1)});
         },
         13, "GetSize() != 1", "unary minus must have exactly 1 operand"},
        {[] {
             return op(opLog, {var(1), var(2)});
         },
         14, "GetSize() != 1", "log (ln) must have exactly 1 operand"},
        {[] {
             return op(opSign, {var(1), var(2)});
         },
         16, "GetSize() != 1", "sign (rint) must have exactly 1 operand"},
        {[] {
             return op(opTanh, {var(1), var(2)});
         },
         19, "GetSize() != 1", "tanh must have exactly 1 operand"},
        {[] { return op(opLngamma, {var(1)}); }, 16, "not implemented",
         "The derivative of the function is not implemented."},
        {[] { return op(opGamma, {var(1)}); }, 16, "not implemented",
         "The derivative of the function is not implemented."},
        {[] { return op(opCot, {var(1)}); }, 16, "not implemented",
         "The derivative of the function is not implemented."},
        {[] { return op(opCoth, {var(1)}); }, 16, "not implemented",
         "The derivative of the function is not implemented."},
    };
    for (const auto& c : cases) {
        try {
            // The result is not used; reaching the next line means that the expected exception did
            // not come.
            Expression::Diff(c.tree(), 1);
            ADD_FAILURE() << c.description;
        } catch (const ErrNotPermitted& err) {
            EXPECT_EQ(err.code, c.code) << c.description;
            EXPECT_EQ(err.scope, "Expression");
            EXPECT_EQ(err.operation, "Diff");
            EXPECT_EQ(err.condition, c.condition);
            EXPECT_EQ(err.description, c.description);
        }
    }
    // The zero divisor is put into the node directly, so the check under test is the one in Diff
    // and not the one in the builders.
    Expression q = op(opFraction, {var(1), cst(0)});
    const std::string before = toString(q);
    try {
        Expression::Diff(q, 1);
        ADD_FAILURE();
    } catch (const ErrDivideByZero& err) {
        EXPECT_EQ(err.code, 20);
        EXPECT_EQ(err.condition, "GetNode(1)->IsZero()");
        EXPECT_EQ(err.description, "cannot divide by zero");
        // Here the exception gives the divisor as text, whereas the builders report "[none]".
        EXPECT_EQ(err.divisor, "0");
    }
    // The rule that the input stays unchanged also holds when Diff ends with an exception.
    EXPECT_EQ(toString(q), before);
}
