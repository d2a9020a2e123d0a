/*
 * Turns an expression tree into infix text by recursion. printExpression passes the node to
 * printNode, which sends leaves to printLeaf and otherwise writes the coefficient, the operator
 * and each operand in brackets of its own, returning to printExpression for the operands.
 * Coefficients, constants and exponents are all written by formatNumber, so they share one
 * notation.
 */
#include "expression/ev3/Printer.h"

#include "expression/ev3/ExpressionNode.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace Ev3 {

std::string formatNumber(double v)
{
    // The evaluator has no literal for these; the quotients give the same doubles.
    if (std::isnan(v))
        return "(0/0)";
    if (std::isinf(v))
        return v > 0 ? "(1/0)" : "(-1/0)";
    char buf[64];
    // Without a format argument to_chars writes the shortest digits that read back to v. A double
    // needs at most 24 characters that way, so the buffer cannot run out and res.ec needs no test.
    // No terminator is written, so res.ptr marks the end.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

const char* operatorName(int32_t opCode)
{
    // Indexed by the operator code itself, so the order must follow the enumeration, with opCoth
    // last.
    static const char* names[] = {"+",        "-",        "*",     "/",    "^",     "",     "-",        "sin",
                                  "cos",      "tan",      "asin",  "acos", "atan",  "sinh", "cosh",     "tanh",
                                  "asinh",    "acosh",    "atanh", "log2", "log10", "log",  "ln",       "lngamma",
                                  "gamma",    "exp",      "erf",   "erfc", "sqrt",  "cbrt", "besselJ0", "besselJ1",
                                  "besselY0", "besselY1", "sign",  "rint", "abs",   "cot",  "coth"};
    if (opCode >= 0 && opCode <= opCoth)
        return names[opCode];
    return "UNKNOWNOP";
}

std::ostream& printLeaf(std::ostream& os, const ExpressionNode& leaf)
{
    const double c = leaf.GetCoeff();
    if (c == 0.0)
        return os << "0";
    if (leaf.isConstantLeaf())
        return os << formatNumber(leaf.GetValue());
    if (c != 1.0)
        os << formatNumber(c) << "*";
    os << (leaf.varIndex == -1 ? std::string("_var_not_found_") : leaf.varName);
    const double e = leaf.GetExponent();
    if (e != 1.0)
        os << "^" << formatNumber(e);
    return os;
}

std::ostream& printNode(std::ostream& os, const ExpressionNode& node)
{
    if (node.isLeaf())
        return printLeaf(os, node);
    const double c = node.GetCoeff();
    // Both forms open two brackets, closed at the end of the function: operands x and y joined by
    // + print as (-((x)+(y))) with coefficient -1 and as (2.5*((x)+(y))) with 2.5.
    if (c == -1.0)
        os << "(-(";
    else if (c != 1.0)
        os << "(" << formatNumber(c) << "*(";
    const size_t n = node.nodes.size();
    if (n >= 2) {
        const char* op = node.opCode <= opPower && node.opCode >= 0 ? operatorName(node.opCode) : "UNKNOWNOP";
        for (size_t i = 0; i < n; ++i) {
            if (i > 0)
                os << op;
            os << "(";
            printExpression(os, node.nodes[i]);
            os << ")";
        }
    } else {
        os << (node.opCode >= opPlus && node.opCode <= opCoth ? operatorName(node.opCode) : "UNKNOWNOP");
        if (n == 1) {
            os << "(";
            printExpression(os, node.nodes[0]);
            os << ")";
        } else {
            os << "(NOARG)";
        }
    }
    if (c != 1.0)
        os << "))";
    return os;
}

std::ostream& printExpression(std::ostream& os, const Expression& e) { return printNode(os, *e); }

std::string toString(const Expression& e)
{
    std::ostringstream os;
    printExpression(os, e);
    return os.str();
}

} // namespace Ev3
