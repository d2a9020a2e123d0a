/*
 * Checks the functions that build expression trees and simplify while they build. The binary
 * operations come in two sets, the operators and the Link functions, and sums, products and
 * quotients must give the same results in both. In the helpers, var(i, c, e) stands for c *
 * variable^e, cst(v, c, e) for c * v^e, and op(...) makes a node directly without simplifying.
 * Results are compared as trees or as printed text, so the order of operands counts too. The error
 * tests check each field of the exceptions.
 */
#include "Ev3TestTrees.h"
#include "expression/ev3/Builders.h"
#include "expression/ev3/ErrDivideByZero.h"
#include "expression/ev3/ErrNotPermitted.h"
#include "expression/ev3/FunctionBuilders.h"
#include "expression/ev3/Printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ev3test;
using namespace Ev3;

namespace {

using Binary = std::function<Expression(Expression, Expression)>;

// One slot for each binary operation, so that a test body can run over both sets; the name goes
// into the trace of a failure.
struct BuilderSet {
    const char* name;
    Binary add, sub, mul, div, pow;
};

const BuilderSet kSets[] = {
    {"copying", [](Expression a, Expression b) { return a + b; }, [](Expression a, Expression b) { return a - b; },
     [](Expression a, Expression b) { return a * b; }, [](Expression a, Expression b) { return a / b; },
     [](Expression a, Expression b) { return a ^ b; }},
    {"linking", SumLink, DifferenceLink, ProductLink, FractionLink, PowerLink}};

} // namespace

TEST(Ev3Builders, SumsInBothSets)
{
    for (const auto& s : kSets) {
        SCOPED_TRACE(s.name);
        // Like terms merge into one leaf: x + x becomes 2*x.
        Expression xx = s.add(var(1), var(1));
        EXPECT_TRUE(xx->equals(var(1, 2)));

        // The operand is kept in a variable so that its node can be examined after the call.
        Expression left = var(1);
        Expression diff = s.sub(left, var(1));
        EXPECT_TRUE(diff->isConstantLeaf());
        EXPECT_EQ(diff->GetValue(), 0.0);
        EXPECT_EQ(left->coefficient, 0.0); // the left operand's own node carries the merged coefficient

        EXPECT_EQ(toString(s.add(cst(3), var(1))), "(3)+(x)");
        // The new constant joins the one already in the sum, 1 + 2 = 3, at its old place.
        EXPECT_EQ(toString(s.add(s.add(var(1), cst(1)), cst(2))), "(x)+(3)");
        // Nested sums become one flat sum and equal variables merge across them: (x+y) + (y+z)
        // gives 2*y in the middle.
        EXPECT_EQ(toString(s.add(s.add(var(1), var(2)), s.add(var(2), var(3)))), "(x)+(2*y)+(z)");
        EXPECT_EQ(toString(s.add(s.add(var(1), var(2)), op(opSin, {var(1)}))), "(x)+(y)+(sin(x))");
        EXPECT_EQ(toString(s.add(s.add(var(1), op(opSin, {var(1)})), op(opSin, {var(1)}))), "(x)+((2*(sin(x))))");
        // Function terms merge when they are equal with their coefficients, as in the line before.
        // With coefficients 1 and 2 they stay two terms.
        EXPECT_EQ(toString(s.add(s.add(var(1), op(opSin, {var(1)})), op(opSin, {var(1)}, 2))),
                  "(x)+(sin(x))+((2*(sin(x))))");
    }
}

TEST(Ev3Builders, ProductsInBothSets)
{
    for (const auto& s : kSets) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.mul(var(1), var(1))->equals(var(1, 1, 2)));
        // Exponents of the same variable add up, 2 + 3 = 5.
        EXPECT_TRUE(s.mul(var(1, 1, 2), var(1, 1, 3))->equals(var(1, 1, 5)));
        EXPECT_TRUE(s.mul(cst(0), var(1))->IsZero());
        EXPECT_TRUE(s.mul(var(1), cst(0))->IsZero());
        Expression x = var(1);
        // A factor of 1 returns the other operand's own node in both sets, the copying one
        // included, so a change to the result would also show in x.
        EXPECT_TRUE(s.mul(cst(1), x).sharesNodeWith(x));
        EXPECT_EQ(toString(s.mul(s.mul(var(1), var(2)), s.mul(var(1), var(3)))), "(x^2)*(y)*(z)");
        EXPECT_EQ(toString(s.mul(cst(2), var(1))), "2*x");
        EXPECT_EQ(s.mul(cst(2), cst(4))->GetValue(), 8.0);
    }
}

TEST(Ev3Builders, QuotientsInBothSets)
{
    for (const auto& s : kSets) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.div(var(1), var(1))->isConstantEqualTo(1.0));
        // The result is a constant leaf whose constant is 1, and the quotient 6 / 3 = 2 sits in
        // its coefficient. GetValue combines the two, so reading the constant alone is not enough.
        Expression two = s.div(var(1, 6), var(1, 3));
        EXPECT_EQ(two->constant, 1.0);
        EXPECT_EQ(two->GetValue(), 2.0);
        EXPECT_TRUE(s.div(var(1, 1, 3), var(1))->equals(var(1, 1, 2)));
        EXPECT_TRUE(s.div(var(1), var(1, 1, 3))->equals(var(1, 1, -2)));
        // The common factor x is cancelled, but the fraction node stays, with 1 as its divisor.
        EXPECT_EQ(toString(s.div(op(opProduct, {var(1), var(2)}), var(1))), "(y)/(1)");
        Expression onlyZ = s.div(op(opProduct, {var(1), var(2), var(3)}), op(opProduct, {var(1), var(2)}));
        ASSERT_EQ(onlyZ->opCode, opProduct);
        // After cancelling, the product is left with one operand and is not reduced to that
        // operand, so callers have to expect this shape.
        ASSERT_EQ(onlyZ->GetSize(), 1);
        EXPECT_TRUE(onlyZ->nodes[0]->equals(var(3)));
        EXPECT_EQ(toString(s.div(op(opProduct, {var(1), var(2)}), op(opProduct, {var(1), var(2), var(3)}))), "(1)/(z)");
        EXPECT_EQ(toString(s.div(var(1), op(opProduct, {var(1), var(2)}))), "(1)/(y)");
        // Exponents are cancelled in part: x^3 / (x*y) leaves x^2 above and y below.
        EXPECT_EQ(toString(s.div(var(1, 1, 3), op(opProduct, {var(1), var(2)}))), "(x^2)/(y)");
        EXPECT_EQ(toString(s.div(op(opProduct, {var(1), var(2)}), var(1, 1, 3))), "(y)/(x^2)");
        // A variable over the constant 0 does not throw but gets an infinite coefficient. A
        // constant over 0 throws, as the next test shows.
        Expression inf = s.div(var(1), cst(0));
        EXPECT_TRUE(std::isinf(inf->coefficient));
    }
}

TEST(Ev3Builders, DivisionByZeroErrors)
{
    struct Case {
        // The expression is built inside a function, so the exception arises within the try block
        // and not while the table is set up.
        std::function<Expression()> build;
        int code;
        const char* condition;
    };
    const Case cases[] = {
        {[] { return cst(4) / cst(0); }, 0, "t.GetValue()==0"},
        {[] { return var(1) / var(2, 0.0); }, 0, "t.GetCoeff()==0"},
        // coefficients whose product underflows to an exact zero
        {[] {
             // 1e-200 * 1e-200 would be 1e-400, below the smallest double of about 5e-324. Each
             // factor alone is not zero, so the zero appears only once the coefficients are
             // multiplied.
             return var(1) / op(opProduct, {var(2, 1e-200), var(3, 1e-200)});
         },
         22, "t->GetCoeff()"},
        {[] {
             // A product over a product is caught at another check than a single variable over a
             // product, hence code 21 instead of 22.
             return op(opProduct, {var(1), var(4)}) / op(opProduct, {var(2, 1e-200), var(3, 1e-200)});
         },
         21, "t->GetCoeff()"},
        {[] { return FractionLink(cst(4), cst(0)); }, 0, "t.GetValue()==0"},
    };
    for (const auto& c : cases) {
        try {
            c.build();
            ADD_FAILURE() << "no throw for " << c.condition;
        } catch (const ErrDivideByZero& err) {
            EXPECT_EQ(err.code, c.code);
            EXPECT_EQ(err.condition, c.condition);
            EXPECT_EQ(err.scope, "Expression Building");
            EXPECT_EQ(err.description, "Divisor cannot be zero");
            EXPECT_EQ(err.divisor, "[none]");
        }
    }
}

TEST(Ev3Builders, PowersAndNegation)
{
    // An exponent of zero wins over a base of zero, so 0^0 is 1.
    EXPECT_TRUE((cst(0) ^ cst(0))->isConstantEqualTo(1.0));
    EXPECT_TRUE((var(1) ^ cst(0))->isConstantEqualTo(1.0));
    EXPECT_TRUE((cst(0) ^ var(2))->IsZero());
    EXPECT_EQ((cst(2) ^ cst(3))->GetValue(), 8.0);
    EXPECT_TRUE((var(1, 3) ^ cst(2))->equals(var(1, 9, 2)));
    // The Link function leaves 3*x squared as a power node, whereas the operator above multiplies
    // it out to 9*x^2.
    EXPECT_EQ(PowerLink(var(1, 3), cst(2))->opCode, opPower);
    // An odd or even power of a negated variable keeps the sign right.
    EXPECT_TRUE(PowerLink(var(1, -1), cst(2))->equals(var(1, 1, 2)));
    EXPECT_TRUE(PowerLink(var(1, -1), cst(3))->equals(var(1, -1, 3)));
    // A fractional power of a negated or squared variable is not folded: its value differs.
    EXPECT_EQ(PowerLink(var(1, -1), cst(0.5))->opCode, opPower);
    // The root of x^2 is |x|: at x = -3 it is 3, while a folded x^1 would give -3.
    EXPECT_EQ((var(1, 1, 2) ^ cst(0.5))->opCode, opPower);
    EXPECT_TRUE((var(1) ^ cst(0.5))->equals(var(1, 1, 0.5)));

    EXPECT_EQ((-cst(5))->GetValue(), -5.0);
    EXPECT_TRUE((-var(1, 2))->equals(var(1, -2)));
    EXPECT_TRUE(MinusLink(var(1, 2))->equals(var(1, -2)));
}

TEST(Ev3Builders, FunctionFolding)
{
    EXPECT_TRUE(SinLink(cst(0))->IsZero());
    Expression s = SinLink(var(1, 2));
    EXPECT_EQ(s->opCode, opSin);
    // The factor 2 belongs to the argument, sin(2*x), and must not move out to the sine node.
    EXPECT_EQ(s->nodes[0]->coefficient, 2.0);
    EXPECT_TRUE(LogLink(cst(1))->IsZero());
    // The root of a tiny value is computed and not rounded to zero, although LogLink treats the
    // same 1e-60 as zero in the domain tests.
    EXPECT_DOUBLE_EQ(SqrtLink(cst(1e-60))->GetValue(), 1e-30);
    // A tiny negative value gives NaN, while -4 throws, as the domain tests show. Callers
    // therefore have to expect both outcomes.
    EXPECT_TRUE(std::isnan(SqrtLink(cst(-1e-60))->GetValue()));
    EXPECT_EQ(AcosLink(cst(1))->GetValue(), 0.0);
    EXPECT_TRUE(std::isnan(AsinLink(cst(1.5))->GetValue()));
    EXPECT_TRUE(std::isinf(AtanhLink(cst(1))->GetValue()));
    EXPECT_NEAR(GammaLink(cst(-0.5))->GetValue(), 3.5449, 1e-4);
    // Halves go up: 2.5 becomes 3 and -2.5 becomes -2. std::rint in its default mode would give 2
    // for the first.
    EXPECT_EQ(RintLink(cst(2.5))->GetValue(), 3.0);
    EXPECT_EQ(RintLink(cst(-2.5))->GetValue(), -2.0);
    EXPECT_EQ(SignLink(cst(-3))->GetValue(), -1.0);
    EXPECT_EQ(SignLink(cst(0))->GetValue(), 0.0);
    EXPECT_EQ(AbsLink(cst(-3))->GetValue(), 3.0);
    // The coefficient and exponent of a constant are applied before the function: 3 * 2^2 = 12.
    EXPECT_DOUBLE_EQ(SinLink(cst(2, 3, 2))->GetValue(), std::sin(12.0));
    EXPECT_DOUBLE_EQ(BesselJ0(cst(1))->GetValue(), ::j0(1.0));
}

TEST(Ev3Builders, FunctionDomainErrors)
{
    struct Case {
        std::function<Expression()> build;
        const char* operation;
        const char* condition;
        const char* description;
    };
    // The operation names the builder that was called, so Log and LogLink report the same fault
    // under different names. For the logarithms zero has its own condition, and 1e-60 already
    // counts as zero.
    const Case cases[] = {
        {[] { return LogLink(cst(0)); }, "LogLink", "IsZero()", "log(0) is undefined"},
        {[] { return LogLink(cst(1e-60)); }, "LogLink", "IsZero()", "log(0) is undefined"},
        {[] { return LogLink(cst(-2)); }, "LogLink", "value <= 0", "log(<=0) is undefined"},
        {[] { return Log(cst(-2)); }, "Log", "value <= 0", "log(<=0) is undefined"},
        {[] { return Log2Link(cst(0)); }, "Log2Link", "IsZero()", "log2(0) is undefined"},
        {[] { return Log10Link(cst(-1)); }, "Log10Link", "value <= 0", "log10(<=0) is undefined"},
        {[] { return SqrtLink(cst(-4)); }, "SqrtLink", "value < 0", "sqrt(<0) is complex, can't do"},
        {[] { return Sqrt(cst(-4)); }, "Sqrt", "value < 0", "sqrt(<0) is complex, can't do"},
        {[] { return AcosLink(cst(1.5)); }, "AcosLink", "value <-1|>1", "acos(<-1|>1) is undefined"},
        {[] { return AcoshLink(cst(0.5)); }, "AcoshLink", "value < 1", "acosh(<1) is undefined"},
        {[] { return AtanhLink(cst(2)); }, "AtanhLink", "value <-1|>1", "atanh(<-1|>1) is undefined"},
        {[] { return LngammaLink(cst(0)); }, "LngammaLink", "value < 0", "lngamma(<0) is undefined"},
        {[] { return LngammaLink(cst(-1.5)); }, "LngammaLink", "value < 0", "lngamma(<0) is undefined"},
    };
    for (const auto& c : cases) {
        try {
            c.build();
            ADD_FAILURE() << "no throw: " << c.description;
        } catch (const ErrNotPermitted& err) {
            EXPECT_EQ(err.code, 0);
            EXPECT_EQ(err.scope, "Expression Building");
            EXPECT_EQ(err.operation, c.operation);
            EXPECT_EQ(err.condition, c.condition);
            EXPECT_EQ(err.description, c.description);
        }
    }
}
