/*
 * Tests the expression parser that evaluates a law and its symbolic derivative. Names are
 * registered first, then parseExpression compiles the text and, on request, its derivative, after
 * which the getters read the current values of bound doubles and variables. Constants are fixed at
 * the parse. Refused input must surface as std::runtime_error, in many cases with a message that
 * tells which stage refused it. Derivatives are checked against closed forms or central
 * differences, including random texts, tiny coefficients and several threads.
 */
#include "expression/ExpressionParserSymbolicDiff.h"
#include "../support/MessageOf.h"
#include "expression/ExpressionParserInterface.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// These texts are compared in full, so they tell apart refusal by the evaluator, by the
// derivative's reader and by the check of the variable.
const std::string kExprtkError =
    "ExpressionParserSymbolicDiff::parseExpression--> error while parsing the expression with exprtk!";
const std::string kDerivativeError =
    "ExpressionParserSymbolicDiff::parseExpression--> error while parsing the derivated expression with exprtk!";
const std::string kNotVariable =
    "ExpressionParserSymbolicDiff::parseExpression--> Variable of differentiation not in our member variables!";
const std::string kEv3Error =
    "ExpressionParserSymbolicDiff::deriveExpression--> error while parsing the expression with Ev3!\nisSimplified = 0";

// The calling order of the laws: constants, the bound solution quantity, then the parse.
struct Law {
    ExpressionParserSymbolicDiff parser;
    // The parser keeps the address of this member, so a Law must not be moved or copied while it
    // is in use.
    double V = 0.0;

    explicit Law(const std::string& expression, bool withDerivative = true)
    {
        parser.setConstant("A", 2.0);
        parser.setConstant("B", 0.5);
        parser.setParameter("T", 300.0, false);
        parser.bindParameter("V", &V);
        // Parsing comes last because an unregistered name makes it fail.
        parser.parseExpression(expression, "V", withDerivative);
    }
    double value(double v)
    {
        V = v;
        return parser.getValue();
    }
    double derivative(double v)
    {
        V = v;
        return parser.getDerivative();
    }
};

} // namespace

TEST(ExpressionParser, ValuesAndDerivatives)
{
    // At V=2 value and derivative agree by chance: 0.001*4 and 0.002*2 are both 0.004; the
    // derivative text tells them apart.
    Law quad("1e-3*V^2");
    EXPECT_EQ(quad.parser.deriveExpression("1e-3*V^2", "V"), "0.002*V");
    EXPECT_DOUBLE_EQ(quad.value(2.0), 0.004);
    EXPECT_DOUBLE_EQ(quad.derivative(2.0), 0.004);

    // Numbers reach the derivative text exactly, so the Jacobian is exact.
    Law diode("A*exp(V/B)");
    EXPECT_DOUBLE_EQ(diode.value(0.3), 2.0 * std::exp(0.3 / 0.5));
    EXPECT_DOUBLE_EQ(diode.derivative(0.3), 2.0 / 0.5 * std::exp(0.3 / 0.5));

    Law withPi("V + pi");
    EXPECT_DOUBLE_EQ(withPi.value(1.0), 1.0 + M_PI);
    EXPECT_EQ(withPi.derivative(1.0), 1.0);

    // The standard constants are constants for the derivative too.
    Law piV("pi*V");
    EXPECT_DOUBLE_EQ(piV.derivative(0.4), M_PI);
    Law vPi("V^pi");
    EXPECT_DOUBLE_EQ(vPi.derivative(1.5), M_PI * std::pow(1.5, M_PI - 1));
    // The built-in epsilon is 1e-10 and e is exp(1); the derivative of the sum is e+epsilon,
    // whatever V is.
    Law eV("e*V + epsilon*V");
    EXPECT_DOUBLE_EQ(eV.derivative(3.0), std::exp(1.0) + 1e-10);
    Law epsV("epsilon*V");
    EXPECT_EQ(epsV.value(1.0), 1e-10);
    Law kbV("kb*V");
    EXPECT_EQ(kbV.value(2.0), 1.38064852e-23 * 2.0);
    EXPECT_EQ(kbV.derivative(2.0), 1.38064852e-23);

    Law absV("abs(V)");
    EXPECT_EQ(absV.derivative(-2.0), -1.0);
    EXPECT_EQ(absV.derivative(2.0), 1.0);
    // abs has no derivative at 0; the parser yields 0 there, between -1 and 1.
    EXPECT_EQ(absV.derivative(0.0), 0.0);

    // A variable keeps reaching the compiled expressions after the parse.
    Law withT("T*V");
    // T is 300 when the Law is parsed; the new 10 gives 10*2=20 without another parse.
    withT.parser.setParameter("T", 10.0, false);
    EXPECT_EQ(withT.value(2.0), 20.0);
    EXPECT_EQ(withT.derivative(2.0), 10.0);
    // Binding it afterwards must not free the double the compiled expressions read: they keep
    // its last value (the map below would take over a freed node and change it).
    double later = 5.0;
    withT.parser.bindParameter("T", &later);
    std::map<std::string, double> reuse{{"T", -1.0}};
    EXPECT_EQ(withT.value(2.0), 20.0);
    EXPECT_EQ(withT.derivative(2.0), 10.0);
    // A constant does not.
    withT.parser.setConstant("A", 99.0);
    Law withA("A*V");
    withA.parser.setConstant("A", 99.0);
    EXPECT_EQ(withA.value(1.0), 2.0);

    // No V is passed here: the pair is taken at 0.3, the value left by the last call on diode.
    auto pair = diode.parser.getValueAndDerivative();
    EXPECT_EQ(pair.first, diode.value(0.3));
    EXPECT_EQ(pair.second, diode.derivative(0.3));
}

TEST(ExpressionParser, EmptyAndUnderivedExpressionsAreNaN)
{
    ExpressionParserSymbolicDiff empty;
    EXPECT_TRUE(std::isnan(empty.getValue()));
    EXPECT_TRUE(std::isnan(empty.getDerivative()));
    // Without the derivative the value still works, and the derivative getter returns NaN instead
    // of throwing.
    Law noDerivative("V^2", false);
    EXPECT_EQ(noDerivative.value(3.0), 9.0);
    EXPECT_TRUE(std::isnan(noDerivative.derivative(3.0)));
}

TEST(ExpressionParser, RefusedExpressions)
{
    // Comparisons, logic, assignment, control flow and implied multiplication are refused, as are
    // malformed texts. Names are case-sensitive: pi is built in, PI is unknown.
    const char* refused[] = {"if(V,1,2)", "V < 1",         "V <= 1",   "V == 1", "V = 1",  "V != 1",    "V <> 1",
                             "V >= 1",    "V > 1",         "V and 1",  "V or 1", "not(V)", "V xor 1",   "V & 1",
                             "V | 1",     "V && 1",        "V := 2",   "V += 1", "V -= 1", "V *= 2",    "V /= 2",
                             "V % 2",     "V > 0 ? V : 0", "while(V)", "for(V)", "repeat", "return(V)", "switch",
                             "V, 2",      "V; 2",          "2V",       "V V",    "",       "()",        "V +",
                             "sin V",     "unknownName*V", "(V",       "V)",     "Q*V",    "PI*V"};
    for (const char* text : refused)
        EXPECT_EQ(messageOf<std::runtime_error>([&] { Law law(text); }), kExprtkError) << text;
}

TEST(ExpressionParser, FormsTheDerivativeCannotReadAreParseErrors)
{
    // Accepted by the evaluator, but no function the derivative knows.
    for (const char* text : {"min(V, 1)", "max(V, 2)", "sum(V, 1)", "avg(V, 3)"})
        EXPECT_EQ(messageOf<std::runtime_error>([&] { Law law(text); }), kEv3Error) << text;
    // Accepted without a derivative.
    Law minLaw("min(V, 1)", false);
    EXPECT_EQ(minLaw.value(3.0), 1.0);
}

TEST(ExpressionParser, UndefinedConstantMathematicsIsARuntimeError)
{
    struct Case {
        const char* text;
        const char* contains;
    };
    // The first three fail while the derivative's tree is built from constant operands; lngamma is
    // refused by the evaluator.
    const Case cases[] = {{"V + 1/0", "Expression Building::FractionLink: Divisor cannot be zero"},
                          {"V + log(0)", "Expression Building::LogLink: log(0) is undefined"},
                          {"V + sqrt(-1)", "Expression Building::SqrtLink: sqrt(<0) is complex, can't do"},
                          {"V + lngamma(V)", "error while parsing the expression with exprtk!"}};
    for (const auto& c : cases) {
        const std::string msg = messageOf<std::runtime_error>([&] { Law law(c.text); });
        EXPECT_NE(msg.find(c.contains), std::string::npos) << c.text << ": " << msg;
    }
    const std::string msg = messageOf<std::runtime_error>([] { Law law("V + 1/0"); });
    // rfind with start 0 can match at position 0 alone, so this tests the prefix.
    EXPECT_EQ(msg.rfind("ExpressionParserSymbolicDiff::deriveExpression--> ", 0), 0u) << msg;
}

TEST(ExpressionParser, VariableOfDifferentiation)
{
    ExpressionParserSymbolicDiff p;
    p.setConstant("A", 1.0);
    // A constant cannot be the variable of differentiation, although it occurs in the text.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { p.parseExpression("A*2", "A", true); }), kNotVariable);
    ExpressionParserSymbolicDiff q;
    double v = 1.0;
    q.bindParameter("V", &v);
    EXPECT_EQ(messageOf<std::runtime_error>([&] { q.parseExpression("V*2", "W", true); }), kNotVariable);
    // A plain variable may be the variable of differentiation.
    ExpressionParserSymbolicDiff r;
    r.setParameter("T", 2.0, false);
    r.parseExpression("T^3", "T", true);
    EXPECT_EQ(r.getDerivative(), 12.0);
}

TEST(ExpressionParser, ParameterTables)
{
    ExpressionParserSymbolicDiff p;
    double v = 0.0;
    double w = 0.0;
    // The kinds have a one-way order: a constant may become a variable, either may become bound,
    // and a step back throws.
    p.setParameter("X", 1.0, false);
    EXPECT_EQ(messageOf<std::runtime_error>([&] { p.setConstant("X", 2.0); }),
              "ExpressionParserSymbolicDiff::setConstant--> Parameter previously set to variable,  can't be changed "
              "to constant");
    p.setConstant("C", 1.0);
    p.setParameter("C", 3.0, false); // a constant becomes a variable
    EXPECT_TRUE(p.isVariable("C"));
    EXPECT_FALSE(p.isConstant("C"));
    p.setConstant("K", 1.0);
    p.setConstant("K", 4.0);
    p.bindParameter("K", &v); // binding takes over constants and variables
    p.bindParameter("X", &w);
    EXPECT_FALSE(p.isConstant("K"));
    EXPECT_TRUE(p.isVariable("K"));
    // A bound name cannot be bound again, not even to another address; writing to the bound double
    // is the way to change it.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { p.bindParameter("K", &w); }),
              "ExpressionParserSymbolicDiff::bindParameter--> Parameter previously bound with a *double, modify the "
              "bound value instead");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { p.setConstant("K", 1.0); }),
              "ExpressionParserSymbolicDiff::setConstant--> Parameter previously bound with a *double, can't use "
              "setConstant, modify the bound value instead");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { p.setParameter("K", 1.0, false); }),
              "ExpressionParserSymbolicDiff::setParameter--> Parameter previously bound with a *double, can't use "
              "setParameter, modify the bound value instead");

    ExpressionParserSymbolicDiff list;
    list.bindParameter("V", &v);
    list.setParameter("T", 1.0, false);
    list.setConstant("B", 1.0);
    list.setConstant("A", 1.0);
    // Bound names come first, then variables, then constants; A precedes B although B was set
    // first.
    EXPECT_EQ(list.getParameterList(), (std::vector<std::string>{"Pointer: V", "Var: T", "Const :A", "Const :B"}));
}

TEST(ExpressionParser, UserNamesWinOverBuiltInSymbols)
{
    ExpressionParserSymbolicDiff p;
    double v = 2.0;
    // Both names also exist as built-ins. With V=2 the user's values give 3*2+10*4=46, and the
    // derivative 3+2*10*2=43.
    p.setConstant("pi", 3.0);
    p.setConstant("q", 10.0);
    p.bindParameter("V", &v);
    p.parseExpression("pi*V + q*V^2", "V", true);
    EXPECT_EQ(p.getValue(), 6.0 + 40.0);
    EXPECT_EQ(p.getDerivative(), 3.0 + 40.0);
    // With pi taken by the user, epsilon and inf are not defined either.
    for (const char* text : {"V*epsilon", "V+inf"}) {
        ExpressionParserSymbolicDiff r;
        r.setConstant("pi", 3.0);
        r.bindParameter("V", &v);
        EXPECT_EQ(messageOf<std::runtime_error>([&] { r.parseExpression(text, "V", true); }), kExprtkError) << text;
    }
}

TEST(ExpressionParser, Factory)
{
    std::shared_ptr<ExpressionParserInterface> p = createExpressionParser("epsymbolicdiff");
    ASSERT_TRUE(p != nullptr);
    EXPECT_NE(dynamic_cast<ExpressionParserSymbolicDiff*>(p.get()), nullptr);
    EXPECT_THROW(createExpressionParser("exprtk"), std::runtime_error);
}

// The compiled derivative against a central difference of the compiled value.
TEST(ExpressionParser, DerivativeMatchesFiniteDifferences)
{
    struct Case {
        const char* text;
        bool negativeToo; // defined and smooth for negative V as well
    };
    // Signs and stacked powers such as -V^2, 2^-V and V^2^3 show whether the derivative groups
    // operators as the evaluator does. Names not set by Law, such as q, kb or eps0, are built-ins.
    const Case cases[] = {
        {"V", true},
        {"3*V^2 - 2*V + 1", true},
        {"V^3 - V^5/7", true},
        {"(V+1)^3", true},
        {"(2*V-1)^4", true},
        {"V*(V+1)*(V+2)", true},
        {"1/V", true},
        {"V/(1+V^2)", true},
        {"(V^2+1)/(V-3)", true},
        {"A/(B+V^2)^2", true},
        {"(V-1)*(V+1)/(V^2+3)", true},
        {"-V^2", true},
        {"-(V-1)^3", true},
        {"(-V)^2", true},
        {"(-V)^3", true},
        {"2*-V^2", true},
        {"V^-2", true},
        {"-V^-3", true},
        {"V^2^3", true},
        {"2^V^2", true},
        {"-2^V", true},
        {"2^-V", true},
        {"V^2^0.5", false},
        {"V^(1/3)", false},
        {"(V^2)^0.5", true},
        {"V^V", false},
        {"exp(V/B)", true},
        {"A*exp(V/B) - A", true},
        {"exp(-V^2)", true},
        {"exp(sin(V))^2", true},
        {"log(V)", false},
        {"ln(1+V^2)", true},
        {"log10(V)", false},
        {"log2(V)", false},
        {"sqrt(V)", false},
        {"sqrt(1+V^2)", true},
        {"sin(V)*cos(2*V)", true},
        {"tan(V/3)", true},
        {"sinh(V)", true},
        {"cosh(V)", true},
        {"tanh(V)", true},
        {"asinh(V)", true},
        {"acosh(1+V^2)", true},
        {"atanh(V/4)", true},
        {"asin(V/4)", true},
        {"acos(V/4)", true},
        {"atan(V)", true},
        {"abs(V-0.1)", true},
        {"erf(V)", true},
        {"erfc(V)", true},
        {"sin(V)^2 + cos(V)^2", true},
        {"pi*V", true},
        {"V^pi", false},
        {"e^V", true},
        {"_pi*V + _e", true},
        {"A*V + T*V^2", true},
        {"exp(V*q/(kb*T)) - 1", true},
        {"eps0*V/c + h*emass*V^2", true},
    };
    // The points keep clear of trouble spots: the kink of abs(V-0.1), the pole at V=3 and the
    // limits of asin(V/4), whose argument reaches 0.525 at most.
    const double positive[] = {0.3, 0.7, 1.3, 2.1};
    const double negative[] = {-0.6, -1.9};
    for (const auto& c : cases) {
        Law law(c.text);
        std::vector<double> points(std::begin(positive), std::end(positive));
        if (c.negativeToo)
            points.insert(points.end(), std::begin(negative), std::end(negative));
        for (double v : points) {
            // The step grows with V, 1e-6 up to |V|=1 and 2.1e-6 at 2.1, so that V+h and V-h stay
            // distinct after rounding.
            const double h = 1e-6 * std::max(1.0, std::fabs(v));
            const double fd = (law.value(v + h) - law.value(v - h)) / (2 * h);
            const double d = law.derivative(v);
            // The tolerance is absolute for slopes below 1 and relative above.
            EXPECT_NEAR(d, fd, 1e-6 * std::max(1.0, std::fabs(fd))) << c.text << " at V=" << v;
        }
    }
}

// Every text the evaluator accepts must be differentiated as the evaluator reads it.
TEST(ExpressionParser, RandomTextsAreRefusedOrDifferentiatedConsistently)
{
    // V and the minus sign appear twice to be drawn more often; the unregistered name x makes
    // texts that must be refused.
    const std::vector<std::string> pieces = {"V", "V", "2", "0.5", "3e-1", "+",    "-",    "*",
                                             "/", "^", "(", ")",   "sin(", "exp(", "log(", "sqrt(",
                                             "-", " ", "1", "A",   "pi",   ",",    "x"};
    // The fixed seed and plain % instead of a distribution give the same texts on each run and
    // platform, so a failure can be repeated.
    std::mt19937 rng(12345);
    int accepted = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const int len = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < len; ++i)
            text += pieces[rng() % pieces.size()];
        ExpressionParserSymbolicDiff p;
        double v = 0.0;
        p.setConstant("A", 2.0);
        p.bindParameter("V", &v);
        // A refusal by runtime_error is a legitimate outcome and is skipped; another exception
        // type would escape and fail the test.
        try {
            p.parseExpression(text, "V", true);
        } catch (const std::runtime_error&) {
            continue;
        }
        ++accepted;
        for (double x : {0.37, 1.6}) {
            auto f = [&](double y) {
                v = y;
                return p.getValue();
            };
            const double h = 1e-5;
            const double fd1 = (f(x + h) - f(x - h)) / (2 * h);
            // Two step sizes show whether the function is smooth at x: where the slopes disagree
            // by more than about a thousandth, or are huge or not finite, no derivative is
            // demanded. The half step has the divisor 2*(h/2)=h.
            const double fd2 = (f(x + h / 2) - f(x - h / 2)) / h;
            // The differences left v at a shifted point, and getDerivative reads v directly.
            v = x;
            const double d = p.getDerivative();
            if (!std::isfinite(fd1) || !std::isfinite(fd2) || std::fabs(fd2) > 1e6 ||
                std::fabs(fd1 - fd2) > 1e-3 * (1 + std::fabs(fd2)))
                continue; // not smooth here
            EXPECT_NEAR(d, fd2, 1e-4 * (1 + std::fabs(fd2))) << "'" << text << "' at V=" << x;
        }
    }
    // Guards against a run in which nearly everything is refused and the loop checks next to
    // nothing.
    EXPECT_GT(accepted, 500);
}

TEST(ExpressionParser, LongAndMalformedTextsGiveRuntimeErrors)
{
    std::vector<std::string> texts;
    // Deep nesting and long chains must end in an exception and not in an exhausted stack.
    texts.push_back(std::string(100000, '(') + "V" + std::string(100000, ')'));
    texts.push_back(std::string(3000, '(') + "V" + std::string(3000, ')'));
    std::string chain = "1";
    for (int i = 0; i < 3000; ++i)
        chain += "/V";
    texts.push_back(chain);
    std::string powers = "V";
    for (int i = 0; i < 3000; ++i)
        powers += "^V";
    texts.push_back(powers);
    std::string nested = "V";
    for (int i = 0; i < 300; ++i)
        nested = "exp(" + nested + ")";
    texts.push_back(nested);
    std::string product = "V";
    // The product rule turns 300 factors into 300 terms of about 300 factors each, so a moderate
    // text has a very long derivative.
    for (int i = 1; i < 300; ++i)
        product += "*sin(" + std::to_string(i) + "*V)";
    texts.push_back(product);
    texts.push_back(std::string(1 << 20, 'V'));
    // The explicit length 5 keeps the zero byte and what follows it; built from the pointer alone
    // the string would stop at "V+".
    texts.push_back(std::string("V+\0+1", 5));
    texts.push_back("V\xff\xfe");
    for (const auto& text : texts) {
        ExpressionParserSymbolicDiff p;
        double v = 0.5;
        p.bindParameter("V", &v);
        EXPECT_THROW(p.parseExpression(text, "V", true), std::runtime_error) << text.substr(0, 40);
    }
}

TEST(ExpressionParser, OneInstancePerThreadGivesIdenticalResults)
{
    const std::string text = "A*exp(V/B) + sin(V)*V^2 - T*V";
    const int threads = 8;
    const int points = 2000;
    // Values sit at even indices and derivatives at odd ones, for the same 2000 points each thread
    // visits.
    std::vector<double> expected(2 * points);
    {
        Law law(text);
        for (int i = 0; i < points; ++i) {
            expected[2 * i] = law.value(0.001 * i);
            expected[2 * i + 1] = law.derivative(0.001 * i);
        }
    }
    // One counter per thread avoids a shared count, and the assertions run after the parallel
    // region, on one thread.
    std::vector<int> mismatches(threads, 0);
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num();
        Law law(text); // each thread builds and evaluates its own instance
#pragma omp barrier
        // The barrier above holds the evaluations back until each thread has built its parser, to
        // make them overlap.
        for (int round = 0; round < 5; ++round)
            for (int i = 0; i < points; ++i) {
                // No tolerance is used: the same operations on the same input must give the same
                // result in each thread.
                if (law.value(0.001 * i) != expected[2 * i])
                    ++mismatches[t];
                if (law.derivative(0.001 * i) != expected[2 * i + 1])
                    ++mismatches[t];
            }
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// A tiny coefficient is still a coefficient: a saturation current of 1e-60 A/m^2 is legal.
TEST(ExpressionParser, TinyCoefficientsKeepTheirDerivative)
{
    // From 1e-60 on these lie below the tolerance at which IsZero takes a constant for 0, so a
    // simplifier that dropped such factors would lose the derivative. 5e-324 is the smallest
    // positive double.
    for (const char* c : {"1e-40", "1e-60", "1e-100", "1e-300", "5e-324"}) {
        const double k = std::strtod(c, nullptr);
        Law linear(std::string(c) + "*V");
        EXPECT_EQ(linear.value(2.0), k * 2.0) << c;
        EXPECT_EQ(linear.derivative(0.5), k) << c;

        Law diode(std::string(c) + "*(exp(V/0.025852)-1)");
        for (double v : {0.1, 0.4, 0.7}) {
            const double h = 1e-6;
            const double fd = (diode.value(v + h) - diode.value(v - h)) / (2 * h);
            if (!std::isnormal(fd))
                continue; // the subnormal range has too few digits for a difference
            EXPECT_NEAR(diode.derivative(v), fd, 1e-6 * std::fabs(fd)) << c << " at V=" << v;
        }
        // For k=5e-324, 0.3/k would be about 6e322, above the largest double near 1.8e308; the
        // other coefficients pass.
        if (!std::isfinite(0.3 / k))
            continue; // V/k itself overflows
        // V/k*k is V again, so the slope must be 1 however small k is.
        Law quotient("V/" + std::string(c) + "*" + c);
        EXPECT_NEAR(quotient.derivative(0.3), 1.0, 1e-12) << c;
    }
}
