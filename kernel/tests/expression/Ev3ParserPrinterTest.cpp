/*
 * Checks the reading of formulas into expression trees and the printing of trees as text. Syntax
 * errors and unknown names are counted and a tree still comes back, while a division by zero found
 * during building leaves the parser as an exception. The helper parse() registers its names first,
 * which makes any further name an error; a parser without registered names numbers new ones
 * itself. Many parser tests compare printed text, so they depend on the printer, which has its own
 * tests at the end on trees made directly.
 */
#include "Ev3TestTrees.h"
#include "expression/ev3/ErrDivideByZero.h"
#include "expression/ev3/InfixParser.h"
#include "expression/ev3/Printer.h"
#include "expression/ev3/Simplify.h"

#include <gtest/gtest.h>

#include <string>

using namespace ev3test;
using namespace Ev3;

namespace {

// Parser with x, y, z, V registered (numbers 1 to 4), so the registry is closed.
struct Parsed {
    Expression tree;
    int errors = 0;
};

// Uses a new parser for each text, so no names or errors carry over from one case to the next.
Parsed parse(const std::string& text)
{
    InfixParser p;
    p.setVariableId("x", 1);
    p.setVariableId("y", 2);
    p.setVariableId("z", 3);
    p.setVariableId("V", 4);
    Parsed r;
    int32_t errors = 0;
    r.tree = p.parseExpression(text, errors);
    r.errors = errors;
    return r;
}

} // namespace

TEST(Ev3Parser, ReadsTheEvaluatorsGrammar)
{
    struct Case {
        const char* text;
        const char* printed;
    };
    // The expected text shows the tree after the builders have simplified it: 2^3^2 is read as
    // 2^(3^2) = 2^9 and folded to 512, where reading from the left would give 64.
    const Case cases[] = {
        {"-x^2", "-1*x^2"},       // unary minus below the power
        {"(y)*-x", "(y)*(-1*x)"}, // and applied to x alone here
        {"2*-x^2", "-2*x^2"},     // below the power wherever it stands
        {"x^-2", "x^-2"},
        {"2^3^2", "512"}, // right-associative
        {"x^2^3", "x^8"},
        {"2^-1^2", "0.5"}, // 2^(-(1^2))
        {"(-x)^2", "x^2"},
        {"(-x)^3", "-1*x^3"},
        {"+x", "x"},
        {"x|y", "(x)+(y)"},
        {"_pi", "3.141592653589793"},
        {"_e*x", "2.718281828459045*x"},
        {"x\n+1", "(x)+(1)"}, // a line break is a blank, as for the evaluator
        {"1.5e-3*x", "0.0015*x"},
        {"x;y", "y"}, // several statements: the last one
    };
    for (const auto& c : cases) {
        Parsed r = parse(c.text);
        EXPECT_EQ(toString(r.tree), c.printed) << c.text;
    }
}

TEST(Ev3Parser, SameTreesForEquivalentSpellings)
{
    // The trees are compared and not the texts. In the last pair the minus applies to the whole
    // power behind it: x^-2^2 is x^(-(2^2)) = x^-4.
    const std::pair<const char*, const char*> pairs[] = {{"(-V)", "-V"}, {"( -V)", "-V"},   {"x|y", "x+y"},
                                                         {"#x", "-x"},   {"x - -y", "x+y"}, {"x^-2^2", "x^(-4)"}};
    for (const auto& [a, b] : pairs) {
        Parsed pa = parse(a);
        Parsed pb = parse(b);
        EXPECT_EQ(pa.errors, 0) << a;
        EXPECT_EQ(pb.errors, 0) << b;
        EXPECT_TRUE(pa.tree->equals(pb.tree))
            << a << " vs " << b << ": " << toString(pa.tree) << " / " << toString(pb.tree);
    }
}

TEST(Ev3Parser, ErrorCounts)
{
    struct Case {
        const char* text;
        int errors;
    };
    const Case cases[] = {
        {"", 0},
        {";;", 0},
        {"x + y", 0},
        {"sin(x)*exp(-y)", 0},
        {"x + )", 1},
        {"3 $ x", 1},
        {"(x", 1},
        {"sin(x", 1},
        // What the evaluator would read differently is refused, never read as a fragment.
        {"x)", 1},
        {"x y", 1},
        {"2V", 1},
        {"SIN(V)", 2},
        {"cot(V)", 2},
        {"floor(V)", 2},
        {"sin x", 1},
        {"e*V", 1},
        {"x = 1", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text).errors, c.errors) << "'" << c.text << "'";
    // An empty text counts no error and still gives a usable tree, the constant zero.
    Parsed empty = parse("");
    EXPECT_TRUE(empty.tree->IsZero());
}

TEST(Ev3Parser, OpenRegistryRegistersNewNames)
{
    // No name is registered here, so the parser accepts new ones and numbers them in order of
    // appearance: V gets 1 and e gets 2. The e is an ordinary variable; the constant is written
    // _e.
    InfixParser p;
    int32_t errors = 0;
    Expression t = p.parseExpression("V*e", errors);
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(t->opCode, opProduct);
    EXPECT_EQ(t->nodes[0]->varIndex, 1);
    EXPECT_EQ(t->nodes[1]->varIndex, 2);
    EXPECT_EQ(t->nodes[1]->varName, "e");
    EXPECT_EQ(p.getVariableName(2), "e");
    EXPECT_EQ(p.getVariableName(7), "_var_not_found_");

    // One registered name is enough to close the registry. The unknown e then counts as one error,
    // and its leaf stays in the tree with index -2 and the placeholder name, so the error count
    // has to be checked before the tree is used.
    InfixParser closed;
    closed.setVariableId("V", 1);
    Expression u = closed.parseExpression("V*e", errors);
    EXPECT_EQ(errors, 1);
    ASSERT_EQ(u->opCode, opProduct);
    EXPECT_EQ(u->nodes[1]->varIndex, -2);
    EXPECT_EQ(u->nodes[1]->varName, "_var_not_found_");
    EXPECT_TRUE(InfixParser::isNotFunctionName("cot"));
    EXPECT_FALSE(InfixParser::isNotFunctionName("besselY1"));
}

TEST(Ev3Parser, LongAndDeepInputsEndWithErrorsNotCrashes)
{
    // Deep nesting must end in a counted error before it can exhaust the stack. The long chains of
    // quotients, powers and signs below have to be refused the same way, though they hold no
    // parentheses.
    std::string deep(5000, '(');
    deep += "x";
    deep += std::string(5000, ')');
    EXPECT_GT(parse(deep).errors, 0);

    std::string chain = "1";
    for (int i = 0; i < 9000; ++i)
        chain += "/x";
    EXPECT_GT(parse(chain).errors, 0);

    std::string powers = "x";
    for (int i = 0; i < 9000; ++i)
        powers += "^x";
    EXPECT_GT(parse(powers).errors, 0);

    std::string minus(15000, '-');
    EXPECT_GT(parse(minus + "x").errors, 0);

    std::string longName(5000, 'a');
    EXPECT_EQ(parse(longName).errors, 1); // an unknown name, however long

    // Flat sums and products stay flat, so their length alone is no error.
    std::string flat = "x";
    for (int i = 0; i < 2000; ++i)
        flat += "+x+y*x*y";
    Parsed r = parse(flat);
    EXPECT_EQ(r.errors, 0);
    Simplify(r.tree);
    // Each of the 2000 rounds adds x and y*x*y. With the first x that gives 2001*x, and the
    // products, equal once sorted, merge into 2000*x*y^2.
    EXPECT_EQ(toString(r.tree).substr(0, 200), "(2001*x)+((2000*((x)*(y^2))))");

    // Beyond the evaluator's own limit of text length the reader refuses at once.
    std::string huge(1 << 20, ' ');
    huge += "x";
    EXPECT_EQ(parse(huge).errors, 1);

    // By the builders' rules 0*x is zero, its sine is zero, and a product with zero is zero, so
    // the thousand factors leave no large tree behind.
    std::string zeros = "x";
    for (int i = 0; i < 1000; ++i)
        zeros += "*sin(0*x)";
    EXPECT_EQ(parse(zeros).errors, 0);
}

// The exception is not turned into an error count, so callers of the parser have to handle both.
TEST(Ev3Parser, BuilderErrorsLeaveTheParse) { EXPECT_THROW(parse("x + 1/0"), ErrDivideByZero); }

TEST(Ev3Printer, Texts)
{
    EXPECT_EQ(toString(op(opSum, {var(1), var(2, 2)})), "(x)+(2*y)");
    // The coefficient of an operator node is printed in front, with a pair of parentheses around
    // the whole. A coefficient of -1 becomes a bare minus sign, as in the next line.
    EXPECT_EQ(toString(op(opProduct, {var(1), op(opSin, {var(1)})}, 3)), "(3*((x)*(sin(x))))");
    EXPECT_EQ(toString(op(opSin, {var(1)}, -1)), "(-(sin(x)))");
    Expression v = var(4, 0.5, -1);
    v->varName = "V";
    EXPECT_EQ(toString(v), "0.5*V^-1");
    // A zero coefficient prints as "0" and the variable's name is left out.
    EXPECT_EQ(toString(var(1, 0.0)), "0");
    EXPECT_EQ(toString(op(opFraction, {var(1), var(2)})), "(x)/(y)");
    EXPECT_EQ(toString(op(opMinus, {var(1)})), "-(x)");
    EXPECT_EQ(toString(op(opPlus, {var(1)})), "(x)");
    EXPECT_EQ(toString(op(opCos, {})), "cos(NOARG)");
    // A product with one operand has no normal text. The builders can leave such a node after
    // cancelling, so this output can turn up for their results as well.
    EXPECT_EQ(toString(op(opProduct, {var(1)})), "UNKNOWNOP(x)");
    EXPECT_EQ(toString(op(99, {var(1), var(2)})), "(x)UNKNOWNOP(y)");
    Expression unnamed = var(-1);
    EXPECT_EQ(toString(unnamed), "_var_not_found_");
}

TEST(Ev3Printer, NumbersReadBackExactly)
{
    // The values include 1/3, which needs many digits, and 5e-324, the smallest positive double.
    // The comparison is exact, without a tolerance.
    const double values[] = {1.234567, 0.002, 2.718281828459045, 1.60217653e-19, 299792458.0, 1.0 / 3.0, -0.1,
                             1e300,    5e-324};
    for (double v : values) {
        const std::string text = toString(cst(v));
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
    // Reading back exactly must not cost readability: a fixed 17 digits would also pass the loop
    // above but would add rounding digits to numbers such as 0.002.
    EXPECT_EQ(toString(cst(1.234567)), "1.234567");
    EXPECT_EQ(toString(cst(0.002)), "0.002");
    EXPECT_EQ(formatNumber(1.0 / 0.0), "(1/0)");
    EXPECT_EQ(formatNumber(-1.0 / 0.0), "(-1/0)");
}
