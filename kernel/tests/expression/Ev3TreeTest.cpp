/*
 * Pins the behaviour of single Ev3 tree nodes and of the handles that own them: leaf values,
 * comparison, moving coefficients between a node and its children, access errors and copying. A
 * constant leaf is worth coefficient*value^exponent. Copying a handle shares the node beneath it,
 * so a change through one handle shows through the other, unless a deep copy was made.
 */
#include "Ev3TestTrees.h"
#include "expression/ev3/ErrNotPermitted.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ev3test;
using namespace Ev3;

TEST(Ev3Tree, ConstantValuesAndTolerance)
{
    Expression zero;
    EXPECT_EQ(zero->GetValue(), 0.0);
    EXPECT_TRUE(zero->IsZero());
    EXPECT_TRUE(zero->isConstantLessThan(0.0));
    // The exponent is applied before the coefficient: 2*3^2 is 18.
    EXPECT_EQ(cst(3, 2, 2)->GetValue(), 18.0);
    EXPECT_DOUBLE_EQ(cst(3, 2, 0.5)->GetValue(), 2 * std::sqrt(3.0));
    // The zero test has a tolerance: 1e-50 still counts as a value, 5e-51 does not.
    EXPECT_FALSE(cst(1e-50)->IsZero());
    EXPECT_TRUE(cst(5e-51)->IsZero());
    EXPECT_FALSE(var(1)->IsZero());
}

TEST(Ev3Tree, EqualityWithAndWithoutCoefficients)
{
    // For constants the number itself is ignored as well, so 2 and 5 match.
    EXPECT_TRUE(cst(2)->equalsIgnoringCoefficient(cst(5)));
    EXPECT_FALSE(cst(2)->equals(cst(5)));
    EXPECT_TRUE(cst(2, 3)->equals(cst(3, 2))); // constants compare by value
    EXPECT_FALSE(var(1)->equals(var(1, 1, 2)));
    EXPECT_FALSE(var(1)->equalsIgnoringCoefficient(var(1, 1, 2)));
    EXPECT_TRUE(var(1, 2)->equalsIgnoringCoefficient(var(1, 3)));
    EXPECT_FALSE(var(1, 2)->equals(var(1, 3)));
    EXPECT_FALSE(var(1)->equalsIgnoringCoefficient(cst(1)));
    Expression s1 = op(opSum, {var(1), var(2)});
    Expression s2 = op(opSum, {var(1), var(2, 2)});
    // The root's coefficient is ignored, but the differing coefficients of y below it still count.
    EXPECT_FALSE(s1->equalsIgnoringCoefficient(s2));
    EXPECT_TRUE(op(opSum, {var(1), var(2)}, 4)->equalsIgnoringCoefficient(s1));
}

TEST(Ev3Tree, DependsOn)
{
    EXPECT_FALSE(op(opSin, {cst(2)})->dependsOn(1));
    EXPECT_FALSE(op(opSum, {var(1), var(2)})->dependsOn(3));
    EXPECT_TRUE(op(opSum, {cst(1), op(opExp, {var(2)})})->dependsOn(2));
}

TEST(Ev3Tree, CoefficientOperations)
{
    Expression p = op(opProduct, {var(1, 3), var(2, 4)}, 2);
    p->consolidateProductCoefficients();
    EXPECT_EQ(p->coefficient, 24.0);
    EXPECT_EQ(p->nodes[0]->coefficient, 1.0);
    EXPECT_EQ(p->nodes[1]->coefficient, 1.0);

    // a tiny product is kept; only an exact zero (here an underflow) folds the product away
    Expression tiny = op(opProduct, {var(1, 1e-60), var(2, 4)}, 2);
    tiny->consolidateProductCoefficients();
    EXPECT_EQ(tiny->coefficient, 8e-60);
    // 1e-200*1e-200 is below the smallest double and becomes 0.
    Expression underflow = op(opProduct, {var(1, 1e-200), var(2, 1e-200)}, 2);
    underflow->consolidateProductCoefficients();
    EXPECT_TRUE(underflow->isConstantLeaf());
    EXPECT_EQ(underflow->GetValue(), 0.0);

    // The 3 is pushed down through the nested sum, whose own 2 goes along: 3*2 gives 6 on y and z.
    Expression s = op(opSum, {var(1), op(opSum, {var(2), var(3)}, 2)}, 3);
    s->distributeCoefficientOverSum();
    EXPECT_EQ(s->coefficient, 1.0);
    EXPECT_EQ(s->nodes[0]->coefficient, 3.0);
    EXPECT_EQ(s->nodes[1]->coefficient, 1.0);
    EXPECT_EQ(s->nodes[1]->nodes[0]->coefficient, 6.0);
    EXPECT_EQ(s->nodes[1]->nodes[1]->coefficient, 6.0);

    // In a product the coefficient may reach just one factor, or it would be counted twice; the
    // first takes it, 5*2=10.
    Expression q = op(opProduct, {var(1, 2), var(2)}, 5);
    q->distributeCoefficientOverProduct();
    EXPECT_EQ(q->coefficient, 1.0);
    EXPECT_EQ(q->nodes[0]->coefficient, 10.0);
}

TEST(Ev3Tree, EvenAndOddIntegers)
{
    EXPECT_TRUE(isEvenInteger(4.000000001));
    EXPECT_FALSE(isEvenInteger(4.1));
    EXPECT_TRUE(isEvenInteger(-4));
    EXPECT_TRUE(isOddInteger(3));
    // -3 is reported as neither even nor odd, so "not even" does not imply "odd".
    EXPECT_FALSE(isOddInteger(-3));
    EXPECT_FALSE(isEvenInteger(-3));
    // A double this large is an even integer but does not fit an integer type, so a cast would
    // overflow.
    EXPECT_TRUE(isEvenInteger(1e300));
}

TEST(Ev3Tree, ChildAccessErrors)
{
    struct Case {
        int which; // 0 GetNode, 1 GetCopyOfNode, 2 GetNodePtr
        bool empty;
        int code;
        const char* condition;
    };
    const Case cases[] = {{0, true, 30, "nodes.size()==0"}, {0, false, 32, "i>=nodes.size()"},
                          {1, true, 31, "nodes.size()==0"}, {1, false, 35, "i>=nodes.size()"},
                          {2, true, 33, "nodes.size()==0"}, {2, false, 34, "i>=nodes.size()"}};
    for (const auto& c : cases) {
        // A leaf has no children, and index 2 is the first one past the end of a two-operand sum.
        Expression e = c.empty ? var(1) : op(opSum, {var(1), var(2)});
        try {
            if (c.which == 0)
                e->GetNode(c.empty ? 0 : 2);
            if (c.which == 1)
                e->GetCopyOfNode(c.empty ? 0 : 2);
            if (c.which == 2)
                e->GetNodePtr(c.empty ? 0 : 2);
            ADD_FAILURE() << "no throw for case " << c.code;
        } catch (const ErrNotPermitted& err) {
            EXPECT_EQ(err.code, c.code);
            EXPECT_EQ(err.scope, "Tree");
            EXPECT_EQ(err.condition, c.condition);
            EXPECT_FALSE(err.helpReference.empty());
        }
    }
}

TEST(Ev3Tree, SharingAndDeepCopies)
{
    Expression a = op(opSin, {var(1)});
    Expression b = a;
    b->coefficient = 7;
    EXPECT_EQ(a->coefficient, 7.0);
    // The copy has its own root and its own child, so neither change below writes through to a.
    Expression c;
    c.SetToCopyOf(a);
    c->coefficient = 9;
    c->nodes[0]->coefficient = 3;
    EXPECT_EQ(a->coefficient, 7.0);
    EXPECT_EQ(a->nodes[0]->coefficient, 1.0);
    EXPECT_TRUE(c->equalsIgnoringCoefficient(op(opSin, {var(1, 3)})));
}

TEST(Ev3Tree, VeryDeepTreeIsCopiedAndReleasedWithoutRecursion)
{
    Expression root = var(1);
    // A copy or release that recursed once per level would exhaust the stack at a million levels;
    // reaching the end is the check.
    for (int i = 0; i < 1000000; ++i)
        root = op(opSin, {root});
    Expression copy = root.deepCopy();
    EXPECT_EQ(copy->opCode, opSin);
    root = Expression();
    copy = Expression();
    SUCCEED();
}
