/*
 * Turns infix text into an expression tree by recursive descent, one method per precedence level:
 * sum, term, unary sign, power, primary. The methods share one current token; each returns with
 * token_ on the first token it did not use, and readFirst tells a method to fetch its first token
 * itself. Syntax errors are counted while reading goes on, so the returned tree counts only if the
 * error count is zero. Too much depth or length sets aborted_, after which nextToken gives only
 * tokEnd and the recursion unwinds. Variable names and numbers persist between calls.
 */
#include "expression/ev3/InfixParser.h"

#include "expression/ev3/Builders.h"
#include "expression/ev3/ExpressionNode.h"
#include "expression/ev3/FunctionBuilders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace Ev3 {
namespace {

struct FunctionName {
    const char* name;
    int32_t opCode;
};

// Names match exactly, including case. Both "log" and "ln" give opLog.
const FunctionName kFunctions[] = {{"sin", opSin},           {"cos", opCos},
                                   {"tan", opTan},           {"acos", opAcos},
                                   {"asin", opAsin},         {"atan", opAtan},
                                   {"sinh", opSinh},         {"cosh", opCosh},
                                   {"tanh", opTanh},         {"asinh", opAsinh},
                                   {"acosh", opAcosh},       {"atanh", opAtanh},
                                   {"log2", opLog2},         {"log10", opLog10},
                                   {"log", opLog},           {"ln", opLog},
                                   {"lngamma", opLngamma},   {"gamma", opGamma},
                                   {"exp", opExp},           {"erf", opErf},
                                   {"erfc", opErfc},         {"sqrt", opSqrt},
                                   {"cbrt", opCbrt},         {"besselJ0", opBesselJ0},
                                   {"besselJ1", opBesselJ1}, {"besselY0", opBesselY0},
                                   {"besselY1", opBesselY1}, {"sign", opSign},
                                   {"rint", opRint},         {"abs", opAbs}};

int32_t functionCode(const std::string& name)
{
    for (const auto& f : kFunctions)
        if (name == f.name)
            return f.opCode;
    // No operator code is negative, so -1 can mean "not a function".
    return -1;
}

// The cast is needed because std::isalpha is undefined for negative char values.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

InfixParser::InfixParser() = default;

// Closes the registry for good: from the first call on, an unregistered name is an error and no
// longer becomes a new variable. If a number is registered twice, both names lead to it, but the
// later one is reported back.
void InfixParser::setVariableId(const std::string& name, int32_t number)
{
    registry_[name] = number;
    names_[number] = name;
    registryClosed_ = true;
}

std::string InfixParser::getVariableName(int32_t number) const
{
    auto it = names_.find(number);
    return it == names_.end() ? std::string("_var_not_found_") : it->second;
}

bool InfixParser::isNotFunctionName(const std::string& name) { return functionCode(name) < 0; }

int32_t InfixParser::variableNumber(const std::string& name) const
{
    // The registry is searched before the function table, so a variable registered as "gamma"
    // hides the function of that name.
    auto it = registry_.find(name);
    if (it != registry_.end())
        return it->second;
    return isNotFunctionName(name) ? -2 : -1;
}

// The text only documents the call site; callers get nothing but the count.
void InfixParser::error(const char* /*text*/) { ++errors_; }

// Depth 200 is accepted and 201 aborts the parse. Setting token_ to tokEnd makes the loops in
// parseSum and parseTerm stop, and the aborted_ test keeps this error from being counted again on
// the way out.
bool InfixParser::tooDeep(int depth)
{
    if (depth <= kMaxDepth)
        return false;
    if (!aborted_)
        error("expression nested too deeply");
    aborted_ = true;
    token_ = tokEnd;
    return true;
}

void InfixParser::nextToken()
{
    if (aborted_) {
        token_ = tokEnd;
        return;
    }
    const std::string& in = *input_;
    // Line breaks are blanks, as for the evaluator; only ';' separates statements.
    while (pos_ < in.size() && std::isspace(static_cast<unsigned char>(in[pos_])))
        ++pos_;
    if (pos_ >= in.size()) {
        token_ = tokEnd;
        return;
    }
    const char c = in[pos_];
    switch (c) {
    case '\0':
        token_ = tokEnd;
        // Moving to the end keeps later calls from reading past an embedded null character.
        pos_ = in.size();
        return;
    case ';':
        ++pos_;
        token_ = tokSeparator;
        return;
    case '#':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
    case '^':
    case '|':
        ++pos_;
        token_ = c;
        return;
    default: break;
    }
    if (c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
        // Digits, an optional point with digits, an optional exponent with an optional sign.
        size_t p = pos_;
        while (p < in.size() && std::isdigit(static_cast<unsigned char>(in[p])))
            ++p;
        if (p < in.size() && in[p] == '.') {
            ++p;
            while (p < in.size() && std::isdigit(static_cast<unsigned char>(in[p])))
                ++p;
        }
        if (p < in.size() && (in[p] == 'e' || in[p] == 'E')) {
            // The exponent is taken only if a digit follows. "1.5e-3" is one number, but in "2e+x"
            // the number ends after 2 and "e" is read next as a name.
            size_t q = p + 1;
            if (q < in.size() && (in[q] == '+' || in[q] == '-'))
                ++q;
            if (q < in.size() && std::isdigit(static_cast<unsigned char>(in[q]))) {
                while (q < in.size() && std::isdigit(static_cast<unsigned char>(in[q])))
                    ++q;
                p = q;
            }
        }
        const std::string text = in.substr(pos_, p - pos_);
        pos_ = p;
        if (text == ".") {
            error("bad token");
            token_ = tokSeparator;
            return;
        }
        numberValue_ = std::strtod(text.c_str(), nullptr);
        token_ = tokNumber;
        return;
    }
    if (isNameStart(c)) {
        size_t p = pos_ + 1;
        while (p < in.size() && isNameChar(in[p]))
            ++p;
        name_.assign(in, pos_, p - pos_);
        pos_ = p;
        token_ = tokName;
        return;
    }
    // The bad character is consumed so that reading always advances, and the separator ends the
    // statement it stood in.
    ++pos_;
    error("bad token");
    token_ = tokSeparator;
}

// Reads all statements and returns the tree of the last one: "x;y" gives y. Empty text gives a
// default expression and no error. If a builder throws, as for "acos(2)", the exception passes
// through and errors is not written.
Expression InfixParser::parseExpression(const std::string& text, int32_t& errors)
{
    token_ = tokSeparator;
    Expression result;
    input_ = &text;
    pos_ = 0;
    errors_ = 0;
    openFunctionBrackets_ = 0;
    nesting_ = 0;
    aborted_ = false;
    symbols_["_pi"] = 3.141592653589793;
    symbols_["_e"] = 2.718281828459045;
    if (text.size() > kMaxTextLength) {
        error("text too long");
        // With aborted_ set, the first nextToken call below reports the end, so none of the text
        // is read.
        aborted_ = true;
    }
    try {
        while (true) {
            nextToken();
            if (token_ == tokEnd)
                break;
            if (token_ == tokSeparator)
                continue;
            if (token_ == tokClose) {
                // A function call that missed its bracket has already been counted. In "sin(2 3)"
                // the error is raised at 3, and the later ")" is dropped here without a second
                // one.
                if (openFunctionBrackets_ > 0)
                    --openFunctionBrackets_;
                else
                    error("primary expected, found");
                continue;
            }
            const int32_t errorsBefore = errors_;
            result = parseSum(false).e;
            // A statement must end at ';' or the end of the text; a left-over token means
            // the text was not read the way the evaluator reads it.
            if (token_ == tokEnd)
                break;
            // The comparison avoids counting one fault twice. "2 x" has no earlier error, so the
            // leftover x adds one.
            if (token_ != tokSeparator && errors_ == errorsBefore)
                error("unexpected token after a complete statement");
        }
    } catch (...) {
        // input_ points at the caller's string, so it must not outlive the call, even on an
        // exception.
        input_ = nullptr;
        throw;
    }
    input_ = nullptr;
    errors = errors_;
    return result;
}

// Links both operands into one node and tracks the tree depth. The check matters beyond nesting_:
// a chain such as a/b/c is read in a loop without deeper recursion, yet its tree can grow with
// each operator.
InfixParser::Result InfixParser::combine(int32_t op, Result a, Result b)
{
    Result r;
    if (aborted_)
        return r;
    switch (op) {
    case tokPlus: r.e = SumLink(a.e, b.e); break;
    case tokMinus: r.e = DifferenceLink(a.e, b.e); break;
    case tokMul: r.e = ProductLink(a.e, b.e); break;
    case tokDiv: r.e = FractionLink(a.e, b.e); break;
    default: r.e = PowerLink(a.e, b.e); break;
    }
    // Bound of the tree depth: a builder that reuses an operand's node adds the other operand
    // at most one level below it (flat sums and products stay flat).
    if (r.e->isLeaf())
        r.depth = 0;
    else if (r.e.sharesNodeWith(a.e))
        r.depth = std::max(a.depth, b.depth + 1);
    else if (r.e.sharesNodeWith(b.e))
        r.depth = std::max(b.depth, a.depth + 1);
    else
        r.depth = std::max(a.depth, b.depth) + 1;
    if (tooDeep(r.depth))
        r.e = Expression();
    return r;
}

// Looping makes the operators group to the left: 8-3-2 is (8-3)-2, which is 3. A "|" counts as a
// plus.
InfixParser::Result InfixParser::parseSum(bool readFirst)
{
    Result left = parseTerm(readFirst);
    while (true) {
        if (token_ == tokPlus || token_ == tokBar) {
            Result right = parseTerm(true);
            left = combine(tokPlus, left, right);
        } else if (token_ == tokMinus) {
            Result right = parseTerm(true);
            left = combine(tokMinus, left, right);
        } else {
            return left;
        }
    }
}

InfixParser::Result InfixParser::parseTerm(bool readFirst)
{
    Result left = parseUnary(readFirst);
    while (token_ == tokMul || token_ == tokDiv) {
        // Saved because parseUnary replaces token_ while it reads the right operand.
        const int32_t op = token_;
        Result right = parseUnary(true);
        left = combine(op, left, right);
    }
    return left;
}

InfixParser::Result InfixParser::parseUnary(bool readFirst)
{
    if (readFirst)
        nextToken();
    // Counts recursion for the whole parser: brackets, function arguments, signs and exponents all
    // come back through parseUnary. The destructor lowers the count on each way out, exceptions
    // included.
    struct Guard {
        int& n;
        explicit Guard(int& c) : n(c) { ++n; }
        ~Guard() { --n; }
    } guard(nesting_);
    if (tooDeep(nesting_))
        return Result{};
    if (token_ == tokMinus || token_ == tokHash) {
        // The operand is read with its powers before the sign applies, so -2^2 is -(2^2), or -4.
        Result operand = parseUnary(true);
        if (aborted_)
            return Result{};
        operand.e = MinusLink(operand.e);
        return operand;
    }
    if (token_ == tokPlus)
        return parseUnary(true);
    return parsePower(false);
}

InfixParser::Result InfixParser::parsePower(bool readFirst)
{
    Result base = parsePrimary(readFirst);
    if (token_ != tokPow)
        return base;
    // Reading the exponent through parseUnary allows a sign, as in 2^-1, and groups to the right:
    // 2^3^2 is 2^9, or 512.
    Result exponent = parseUnary(true);
    return combine(tokPow, base, exponent);
}

InfixParser::Result InfixParser::parsePrimary(bool readFirst)
{
    if (readFirst)
        nextToken();
    Result r;
    switch (token_) {
    case tokNumber:
        r.e = Expression(numberValue_);
        nextToken();
        return r;
    case tokName: return parseName();
    case tokOpen: {
        Result inner = parseSum(true);
        if (token_ == tokClose)
            nextToken();
        else
            error("bracket ) expected");
        return inner;
    }
    // The offending token is not consumed; the caller decides what to do with it.
    default: error("primary expected, found"); return r;
    }
}

// Resolves a name in a fixed order: built-in symbol, new variable while the registry is open,
// function call, then registered variable.
InfixParser::Result InfixParser::parseName()
{
    Result r;
    // Copied because reading the argument of a function can overwrite name_.
    const std::string name = name_;
    const int32_t n = variableNumber(name);
    const std::string t = getVariableName(n);
    // Indexing adds a 0.0 entry for a name not yet present, so 0.0 stands for "not a symbol". A
    // symbol whose value is zero could not be told apart.
    const double v = symbols_[name];
    if (v != 0.0) {
        r.e = Expression(v);
        nextToken();
        return r;
    }
    // New names are numbered from 1 in order of appearance and keep their number in later calls.
    if (n == -2 && !registryClosed_) {
        registry_[name] = nextVariable_;
        names_[nextVariable_] = name;
        r.e->opCode = opVariable;
        r.e->varIndex = nextVariable_;
        r.e->varName = name;
        ++nextVariable_;
        nextToken();
        return r;
    }
    if (n == -1) {
        nextToken();
        if (token_ != tokOpen) {
            // A function name must be called; the evaluator reads nothing else.
            error("function name without argument");
            return r;
        }
        ++openFunctionBrackets_;
        Result arg = parseSum(true);
        // An upper bound: if functionLink folds a constant argument to a leaf, the depth still
        // counts one level.
        r.depth = arg.depth + 1;
        if (!aborted_ && !tooDeep(r.depth))
            r.e = functionLink(functionCode(name), arg.e);
        if (token_ == tokClose) {
            --openFunctionBrackets_;
            nextToken();
        } else {
            error("bracket ) expected for end-of-function");
        }
        return r;
    }
    // A variable leaf is still built, with index -2 and the placeholder name, so that parsing can
    // go on and find further errors.
    if (n == -2)
        error("unknown variable");
    r.e->opCode = opVariable;
    r.e->varIndex = n;
    r.e->varName = t;
    nextToken();
    return r;
}

} // namespace Ev3
