/*
 * Runs the passes of the Ev3 simplifier one at a time, then as a whole. Each case builds a small
 * tree, lets a pass rewrite it in place, and compares the printed text, the tree or its value with
 * the expected one. The returned flag is not a plain "tree was modified" signal: several passes
 * rewrite a tree and still report false. The last test evaluates a mixed tree before and after the
 * full Simplify run.
 */
#include "Ev3TestTrees.h"
#include "expression/ev3/ErrDivideByZero.h"
#include "expression/ev3/ErrNotPermitted.h"
#include "expression/ev3/Printer.h"
#include "expression/ev3/Simplify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ev3test;
using namespace Ev3;

TEST(Ev3Simplify, Driver)
{
    Expression x = var(1);
    EXPECT_FALSE(Simplify(x));
    EXPECT_TRUE(x->equals(var(1)));

    // A sum with one operand collapses into that operand, which takes over the sum's coefficient:
    // 2*(x) becomes the leaf 2*x.
    Expression one = op(opSum, {var(1)}, 2);
    EXPECT_TRUE(Simplify(one));
    EXPECT_TRUE(one->equals(var(1, 2)));

    // The difference x-y-z becomes a sum in which each operand after the first is negated; the
    // pass reports false although the tree was rewritten.
    Expression d = op(opDifference, {var(1), var(2), var(3)});
    EXPECT_FALSE(ResolveDifferences(d));
    EXPECT_EQ(d->opCode, opSum);
    EXPECT_EQ(toString(d), "(x)+(-1*y)+(-1*z)");

    Expression m = op(opMinus, {var(1, 3)}, 2);
    EXPECT_TRUE(ResolveDifferences(m));
    EXPECT_TRUE(m->equals(var(1, -6)));
}

TEST(Ev3Simplify, FlatteningAndSorting)
{
    Expression p = op(opProduct, {var(1), op(opProduct, {var(2), var(3)}, 3)});
    EXPECT_TRUE(FlattenProducts(p));
    EXPECT_EQ(toString(p), "(3*((x)*(y)*(z)))");

    Expression single = op(opProduct, {var(1)}, 5);
    EXPECT_TRUE(FlattenProducts(single));
    EXPECT_TRUE(single->equals(var(1, 5)));

    // The inner factor cannot move up to the outer sum, because it would scale x as well, so the 2
    // goes to y and z separately.
    Expression s = op(opSum, {var(1), op(opSum, {var(2), var(3)}, 2)});
    EXPECT_TRUE(FlattenSums(s));
    EXPECT_EQ(toString(s), "(x)+(2*y)+(2*z)");

    // The constant comes first, then x and y, then x^2, then the sine; a reordering is not
    // reported as a change.
    Expression sorted = op(opSum, {cst(3), op(opSin, {var(1)}), var(2), var(1, 1, 2), var(1)});
    EXPECT_FALSE(SortOperands(sorted));
    EXPECT_EQ(toString(sorted), "(3)+(x)+(y)+(x^2)+(sin(x))");

    // The same two operands sort differently by parent: y precedes x^0.5 in a sum and follows it
    // in a product.
    Expression sumOrder = op(opSum, {var(2), var(1, 1, 0.5)});
    SortOperands(sumOrder);
    EXPECT_EQ(toString(sumOrder), "(y)+(x^0.5)");
    Expression productOrder = op(opProduct, {var(2), var(1, 1, 0.5)});
    SortOperands(productOrder);
    EXPECT_EQ(toString(productOrder), "(x^0.5)*(y)");

    Expression ops = op(opSum, {op(opSin, {var(1)}), op(opCos, {var(1)})});
    SortOperands(ops);
    EXPECT_EQ(toString(ops), "(sin(x))+(cos(x))");
    // Sorting leaves the sum below the sine alone, so y stays ahead of x here, unlike in the first
    // sum above.
    Expression inner = op(opSin, {op(opSum, {var(2), var(1)})});
    SortOperands(inner);
    EXPECT_EQ(toString(inner), "sin((y)+(x))");
}

TEST(Ev3Simplify, ConstantFolding)
{
    struct Case {
        std::function<Expression()> tree;
        const char* printed;
    };
    // A leaf with exponent 0 folds to its coefficient (3*x^0 is 3), and a coefficient of 0 folds
    // sin(x) to 0. log10(4) and asin(0.5) stay as written, while log(1) and sqrt(4) are evaluated.
    const Case cases[] = {
        {[] { return var(1, 3, 0); }, "3"},
        {[] { return op(opSin, {var(1)}, 0.0); }, "0"},
        {[] {
             return op(opSum, {var(1), cst(0)});
         },
         "x"},
        {[] {
             return op(opSum, {cst(0), var(1)});
         },
         "x"},
        {[] {
             return op(opSum, {cst(0), cst(0), var(1)});
         },
         "x"},
        {[] {
             return op(opProduct, {cst(1), var(1)});
         },
         "x"},
        {[] {
             return op(opProduct, {cst(0), var(1), var(2)});
         },
         "0"},
        {[] {
             return op(opProduct, {cst(2), var(1)});
         },
         "(2)*(x)"},
        {[] {
             return op(opFraction, {cst(6), cst(3)});
         },
         "2"},
        {[] {
             return op(opPower, {cst(2), cst(3)});
         },
         "8"},
        {[] { return op(opLog, {cst(1)}); }, "0"},
        {[] { return op(opSqrt, {cst(4)}); }, "2"},
        {[] { return op(opLog10, {cst(4)}); }, "log10(4)"},
        {[] { return op(opAsin, {cst(0.5)}); }, "asin(0.5)"},
        {[] { return op(opSin, {cst(0)}, 3); }, "0"},
        {[] { return op(opCos, {cst(0)}, 3); }, "3"},
    };
    for (const auto& c : cases) {
        Expression e = c.tree();
        SimplifyConstant(e);
        EXPECT_EQ(toString(e), c.printed);
    }
    Expression cot = op(opCot, {cst(1)});
    SimplifyConstant(cot);
    EXPECT_EQ(cot->GetValue(), 1.0 / std::tan(1.0));
    // The printed 3 hides how it is stored: cos(0) becomes the constant 1, and the node keeps its
    // coefficient 3.
    Expression cos0 = op(opCos, {cst(0)}, 3);
    SimplifyConstant(cos0);
    EXPECT_EQ(cos0->constant, 1.0);
    EXPECT_EQ(cos0->coefficient, 3.0);
}

TEST(Ev3Simplify, ConstantFoldingErrors)
{
    Expression q = op(opFraction, {cst(1), cst(0)});
    // ADD_FAILURE fails the test when nothing is thrown; an exception of another type escapes the
    // catch and fails it too.
    try {
        SimplifyConstant(q);
        ADD_FAILURE();
    } catch (const ErrDivideByZero& err) {
        EXPECT_EQ(err.code, 23);
        EXPECT_EQ(err.condition, "d==0");
        EXPECT_EQ(err.divisor, "(1)/(0)");
    }
    Expression l = op(opLog, {cst(0)});
    try {
        SimplifyConstant(l);
        ADD_FAILURE();
    } catch (const ErrNotPermitted& err) {
        EXPECT_EQ(err.code, 24);
        EXPECT_EQ(err.description, "log of nonpositive not allowed");
    }
    Expression s = op(opSqrt, {cst(0)});
    try {
        SimplifyConstant(s);
        ADD_FAILURE();
    } catch (const ErrNotPermitted& err) {
        EXPECT_EQ(err.code, 25);
        EXPECT_EQ(err.scope, "Expression");
        EXPECT_EQ(err.operation, "SimplifyConstant");
    }
}

TEST(Ev3Simplify, LikeTerms)
{
    struct Case {
        std::function<Expression()> tree;
        const char* printed;
        // Expected return value; it can be false for a tree that was rewritten, as in the power
        // case below.
        bool reported;
    };
    const Case cases[] = {
        {[] {
             return op(opSum, {cst(2), cst(3), var(1)});
         },
         "(5)+(x)", true},
        {[] {
             return op(opSum, {cst(2), var(1)});
         },
         "(2)+(x)", false},
        {[] {
             // Constants are gathered across other operands: 2 and 3 give 5 although x stands
             // between them.
             return op(opSum, {cst(2), var(1), cst(3)});
         },
         "(5)+(x)", true},
        {[] {
             return op(opSum, {var(1), var(1), var(2)});
         },
         "(2*x)+(y)", true},
        {[] {
             // Equal variable leaves merge when adjacent; with y between them they stay apart,
             // which is why sorting matters before merging.
             return op(opSum, {var(1), var(2), var(1)});
         },
         "(x)+(y)+(x)", false},
        {[] {
             return op(opSum, {var(1), op(opSin, {var(2)}), var(1)});
         },
         "(x)+(sin(y))+(x)", false},
        {[] {
             return op(opSum, {var(1, 1, 2), var(1, 3, 2)});
         },
         "4*x^2", true},
        {[] {
             return op(opSum, {var(1, 1, 2), var(1, 1, 3)});
         },
         "(x^2)+(x^3)", false},
        {[] {
             // Operator terms are matched across other operands: sin(x) and 2*sin(x) give 3*sin(x)
             // despite the y between them.
             return op(opSum, {op(opSin, {var(1)}), var(2), op(opSin, {var(1)}, 2)});
         },
         "((3*(sin(x))))+(y)", true},
        {[] {
             return op(opSum, {var(1), var(1, -1)});
         },
         "0", true},
        {[] {
             return op(opFraction, {op(opSum, {var(1), cst(1)}), op(opSum, {var(1), cst(1)})}, 5);
         },
         "5", true},
        {[] {
             // Cancelling y leaves a product with one operand, which the printer has no form for;
             // FlattenProducts is the pass that collapses it.
             return op(opFraction, {op(opProduct, {var(1), var(2)}), var(2)});
         },
         "UNKNOWNOP(x)", true},
        {[] {
             return op(opFraction, {var(2), op(opProduct, {var(1), var(2)})});
         },
         "(1)/(UNKNOWNOP(x))", true},
        {[] {
             return op(opFraction, {op(opProduct, {var(1), var(2), var(3)}), op(opProduct, {var(2), var(4)})});
         },
         "((x)*(z))/(UNKNOWNOP(w))", true},
        {[] {
             // The inner coefficient is raised as well: 5*(2*x^2)^3 is 5*8*x^6, or 40*x^6.
             return op(opPower, {var(1, 2, 2), cst(3)}, 5);
         },
         "40*x^6", false},
        {[] {
             return op(opProduct, {cst(2), var(1)});
         },
         "(2)*(x)", false},
    };
    for (const auto& c : cases) {
        Expression e = c.tree();
        const std::string before = toString(e);
        EXPECT_EQ(MergeLikeTerms(e), c.reported) << before;
        EXPECT_EQ(toString(e), c.printed) << before;
    }
    // A merged coefficient 0 becomes the constant 0 in the next cycle.
    Expression zero = op(opSum, {var(1), var(1, -1)});
    Simplify(zero);
    EXPECT_TRUE(zero->IsZero());
}

TEST(Ev3Simplify, PowerOfVariableFoldsOnlyWhereTheValueIsKept)
{
    // (x^2)^0.5 is |x|, not x; (-x)^0.5 is real for negative x.
    Expression root = op(opPower, {var(1, 1, 2), cst(0.5)});
    MergeLikeTerms(root);
    EXPECT_EQ(root->opCode, opPower);
    Expression neg = op(opPower, {var(1, -1), cst(0.5)});
    // Folding would need (-1)^0.5 as a coefficient, which is NaN.
    MergeLikeTerms(neg);
    EXPECT_EQ(neg->opCode, opPower);
    // An odd integer exponent keeps the sign, so (-2*x)^3 can fold to -8*x^3.
    Expression cube = op(opPower, {var(1, -2), cst(3)});
    MergeLikeTerms(cube);
    EXPECT_TRUE(cube->equals(var(1, -8, 3)));
}

TEST(Ev3Simplify, PythagoreanIdentity)
{
    auto sq = [](int code, Expression arg, double coefficient = 1.0) {
        return op(opPower, {op(code, {arg}), cst(2)}, coefficient);
    };
    struct Case {
        std::function<Expression()> tree;
        const char* printed;
    };
    const Case cases[] = {
        {[&] {
             return op(opSum, {sq(opSin, var(1)), sq(opCos, var(1))});
         },
         "1"},
        {[&] {
             // The pair 3*sin^2+3*cos^2 gives 3, which is added to the constant 1.
             return op(opSum, {sq(opSin, var(1), 3), sq(opCos, var(1), 3), cst(1)});
         },
         "4"},
        {[&] {
             return op(opSum, {sq(opSin, var(1), 3), sq(opCos, var(1), 2)});
         },
         "((3*((sin(x))^(2))))+((2*((cos(x))^(2))))"},
        {[&] {
             return op(opSum, {sq(opSin, var(1)), sq(opCos, var(2))});
         },
         "((sin(x))^(2))+((cos(y))^(2))"},
        {[&] {
             // Both powers have coefficient 1, but the inner factor makes the first term
             // 4*sin(x)^2, so folding to 1 would change the value; the pass has to look at the
             // sine's own coefficient too.
             Expression s = sq(opSin, var(1));
             s->nodes[0]->coefficient = 2;
             return op(opSum, {s, sq(opCos, var(1))});
         },
         "(((2*(sin(x))))^(2))+((cos(x))^(2))"},
        {[&] {
             return op(opSum, {var(2), sq(opSin, var(1)), sq(opCos, var(1))});
         },
         "(y)+(1)"},
    };
    for (const auto& c : cases) {
        Expression e = c.tree();
        ApplyPythagoreanIdentity(e);
        EXPECT_EQ(toString(e), c.printed);
    }
}

TEST(Ev3Simplify, KeepsTheValue)
{
    // A mixed tree; its value at x=0.7, y=1.3 must survive simplification.
    auto eval = [](const Expression& e, auto&& self) -> double {
        const ExpressionNode& n = *e;
        if (n.isConstantLeaf())
            return n.GetValue();
        if (n.isVariableLeaf())
            return n.GetCoeff() * std::pow(n.varIndex == 1 ? 0.7 : 1.3, n.GetExponent());
        // Operands are evaluated first; the lambda is passed to itself because it has no name to
        // call inside its own body.
        std::vector<double> v;
        for (const auto& c : n.nodes)
            v.push_back(self(c, self));
        double r = 0;
        switch (n.opCode) {
        case opSum:
            for (double d : v)
                r += d;
            break;
        case opProduct:
            r = 1;
            for (double d : v)
                r *= d;
            break;
        case opFraction: r = v[0] / v[1]; break;
        case opPower: r = std::pow(v[0], v[1]); break;
        case opSin: r = std::sin(v[0]); break;
        case opCos: r = std::cos(v[0]); break;
        // Any operator code not listed above is evaluated as exp, so a new operator in the tree
        // needs its own case.
        default: r = std::exp(v[0]); break;
        }
        return n.GetCoeff() * r;
    };
    // Term by term this is 0.25*(4.5*x*y - 4 - 10*x + 3*x/sin(x) + 2): nested products and sums, a
    // zero operand, a common factor y and a sine/cosine pair give the passes something to do.
    Expression e =
        op(opSum,
           {op(opProduct, {var(1, 2), op(opProduct, {var(2), cst(3)}, 0.5)}, 1.5),
            op(opSum, {cst(2), var(1), cst(0), var(1, 4)}, -2),
            op(opFraction, {op(opProduct, {var(1), var(2)}), op(opProduct, {var(2), op(opSin, {var(1)})})}, 3),
            op(opPower, {op(opSin, {var(2)}), cst(2)}, 2), op(opPower, {op(opCos, {var(2)}), cst(2)}, 2)},
           0.25);
    // Taken before Simplify rewrites the tree in place; the value is about -0.41, so the relative
    // bound below needs fabs.
    const double before = eval(e, eval);
    EXPECT_TRUE(Simplify(e));
    EXPECT_NEAR(eval(e, eval), before, 1e-12 * std::fabs(before));
}
