/*
 * Builds a tree node for a one-argument function, or computes the value at once when the argument
 * is a constant leaf. The public functions pass an operator code, an argument and a link flag to
 * build, which tests a constant against the function's domain, folds it and returns a constant, or
 * else wraps the argument in a new node. The copying functions leave the caller's tree alone,
 * while the Link ones take its node into the result. A constant that fails its domain test leaves
 * as an ErrNotPermitted exception.
 */
#include "expression/ev3/FunctionBuilders.h"

#include "expression/ev3/ErrNotPermitted.h"
#include "expression/ev3/ExpressionNode.h"

#include <cmath>
#include <string>

namespace Ev3 {
namespace {

// Throws and never returns, so code after a failed test in checkDomain does not run.
[[noreturn]] void refuse(const std::string& op, const char* condition, const char* description)
{
    throw ErrNotPermitted(0, "Expression Building", op, condition, description);
}

// Domain test of a constant argument; the first failing test throws.
void checkDomain(int32_t code, double v, const std::string& op)
{
    switch (code) {
    case opAcos:
        // Both end points pass: acos(1) folds to 0, while acos(1.5) throws.
        if (v < -1 || v > 1)
            refuse(op, "value <-1|>1", "acos(<-1|>1) is undefined");
        break;
    case opAcosh:
        if (v < 1)
            refuse(op, "value < 1", "acosh(<1) is undefined");
        break;
    case opAtanh:
        if (v < -1 || v > 1)
            refuse(op, "value <-1|>1", "atanh(<-1|>1) is undefined");
        break;
    case opLog2:
        // The zero test has to come first to give zero its own message. What then remains below
        // kEpsilon is negative, so 0 reports "IsZero()" and -3 reports "value <= 0". The log10 and
        // log cases follow the same order.
        if (std::fabs(v) < kEpsilon)
            refuse(op, "IsZero()", "log2(0) is undefined");
        if (v < kEpsilon)
            refuse(op, "value <= 0", "log2(<=0) is undefined");
        break;
    case opLog10:
        if (std::fabs(v) < kEpsilon)
            refuse(op, "IsZero()", "log10(0) is undefined");
        if (v < kEpsilon)
            refuse(op, "value <= 0", "log10(<=0) is undefined");
        break;
    case opLog:
        if (std::fabs(v) < kEpsilon)
            refuse(op, "IsZero()", "log(0) is undefined");
        if (v < kEpsilon)
            refuse(op, "value <= 0", "log(<=0) is undefined");
        break;
    case opLngamma:
        // Zero is refused here along with the negative values, since 0 is below kEpsilon.
        if (v < kEpsilon)
            refuse(op, "value < 0", "lngamma(<0) is undefined");
        break;
    case opSqrt:
        // The second condition lets zero through: for 0 the first holds but fabs(0) is below
        // kEpsilon, so sqrt(0) folds to 0. For -4 both hold and the call throws.
        if (v < kEpsilon && std::fabs(v) >= kEpsilon)
            refuse(op, "value < 0", "sqrt(<0) is complex, can't do");
        break;
    default: break;
    }
}

// Computes the function on a plain number. It tests no domain itself, so build calls checkDomain
// first. A code without a case gives the value back unchanged.
double foldValue(int32_t code, double v)
{
    switch (code) {
    case opSin: return std::sin(v);
    case opCos: return std::cos(v);
    case opTan: return std::tan(v);
    case opAsin: return std::asin(v);
    case opAcos: return std::acos(v);
    case opAtan: return std::atan(v);
    case opSinh: return std::sinh(v);
    case opCosh: return std::cosh(v);
    case opTanh: return std::tanh(v);
    case opAsinh: return std::asinh(v);
    case opAcosh: return std::acosh(v);
    case opAtanh: return std::atanh(v);
    case opLog2: return std::log2(v);
    case opLog10: return std::log10(v);
    case opLog: return std::log(v);
    case opLngamma: return std::lgamma(v);
    case opGamma: return std::exp(std::lgamma(v));
    case opExp: return std::exp(v);
    case opErf: return std::erf(v);
    case opErfc: return std::erfc(v);
    case opSqrt: return std::sqrt(v);
    case opCbrt: return std::cbrt(v);
    case opBesselJ0: return ::j0(v);
    case opBesselJ1: return ::j1(v);
    case opBesselY0: return ::y0(v);
    case opBesselY1: return ::y1(v);
    // Zero of either sign gives 0, not 1.
    case opSign: return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
    // Halves go upward, unlike the half-to-even default of std::rint: 2.5 gives 3 and -2.5 gives
    // -2.
    case opRint: return std::floor(v + 0.5);
    case opAbs: return std::fabs(v);
    default: return v;
    }
}

// Shared worker of the builders. With link set, the result holds the caller's node itself, so
// later edits through either handle are seen by both; without it, the argument is deep-copied
// first.
Expression build(int32_t code, Expression a, bool link, const char* name)
{
    // The name serves error reports only: "Sqrt" becomes "SqrtLink" when linking, which tells
    // which variant refused the value.
    const std::string op = std::string(name) + (link ? "Link" : "");
    if (a->isConstantLeaf()) {
        const double v = a->GetValue();
        // Runs before any node is written, so a refused argument is left as it was.
        checkDomain(code, v, op);
        // When linking, the fold overwrites the argument's own node: after CosLink on a constant
        // 0, the caller's handle also reads 1. Callers that still need the old constant must use a
        // copying builder.
        Expression r = link ? a : a.deepCopy();
        makePlainConstant(*r, foldValue(code, v));
        return r;
    }
    Expression r;
    // The new node starts with coefficient and exponent 1, and the argument keeps its own inside
    // its node. For sin(2x) the 2 stays on the child.
    r->opCode = code;
    r->coefficient = 1.0;
    r->exponent = 1.0;
    r->nodes.push_back(link ? a : a.deepCopy());
    return r;
}

} // namespace

// The copying builders suit callers that use one argument in several places, because no two
// results share a node.
Expression Sin(Expression a) { return build(opSin, a, false, "Sin"); }
Expression Cos(Expression a) { return build(opCos, a, false, "Cos"); }
Expression Sinh(Expression a) { return build(opSinh, a, false, "Sinh"); }
Expression Cosh(Expression a) { return build(opCosh, a, false, "Cosh"); }
Expression Log(Expression a) { return build(opLog, a, false, "Log"); }
Expression Exp(Expression a) { return build(opExp, a, false, "Exp"); }
Expression Sqrt(Expression a) { return build(opSqrt, a, false, "Sqrt"); }
Expression BesselJ0(Expression a) { return build(opBesselJ0, a, false, "BesselJ0"); }
Expression BesselJ1(Expression a) { return build(opBesselJ1, a, false, "BesselJ1"); }
Expression BesselY0(Expression a) { return build(opBesselY0, a, false, "BesselY0"); }
Expression BesselY1(Expression a) { return build(opBesselY1, a, false, "BesselY1"); }
Expression Sign(Expression a) { return build(opSign, a, false, "Sign"); }

// The linking builders avoid the copy, so the argument should be handed over and not reused
// elsewhere as an independent tree.
Expression SinLink(Expression a) { return build(opSin, a, true, "Sin"); }
Expression CosLink(Expression a) { return build(opCos, a, true, "Cos"); }
Expression TanLink(Expression a) { return build(opTan, a, true, "Tan"); }
Expression AsinLink(Expression a) { return build(opAsin, a, true, "Asin"); }
Expression AcosLink(Expression a) { return build(opAcos, a, true, "Acos"); }
Expression AtanLink(Expression a) { return build(opAtan, a, true, "Atan"); }
Expression SinhLink(Expression a) { return build(opSinh, a, true, "Sinh"); }
Expression CoshLink(Expression a) { return build(opCosh, a, true, "Cosh"); }
Expression TanhLink(Expression a) { return build(opTanh, a, true, "Tanh"); }
Expression AsinhLink(Expression a) { return build(opAsinh, a, true, "Asinh"); }
Expression AcoshLink(Expression a) { return build(opAcosh, a, true, "Acosh"); }
Expression AtanhLink(Expression a) { return build(opAtanh, a, true, "Atanh"); }
Expression Log2Link(Expression a) { return build(opLog2, a, true, "Log2"); }
Expression Log10Link(Expression a) { return build(opLog10, a, true, "Log10"); }
Expression LogLink(Expression a) { return build(opLog, a, true, "Log"); }
Expression LngammaLink(Expression a) { return build(opLngamma, a, true, "Lngamma"); }
Expression GammaLink(Expression a) { return build(opGamma, a, true, "Gamma"); }
Expression ExpLink(Expression a) { return build(opExp, a, true, "Exp"); }
Expression ErfLink(Expression a) { return build(opErf, a, true, "Erf"); }
Expression ErfcLink(Expression a) { return build(opErfc, a, true, "Erfc"); }
Expression SqrtLink(Expression a) { return build(opSqrt, a, true, "Sqrt"); }
Expression CbrtLink(Expression a) { return build(opCbrt, a, true, "Cbrt"); }
Expression BesselJ0Link(Expression a) { return build(opBesselJ0, a, true, "BesselJ0"); }
Expression BesselJ1Link(Expression a) { return build(opBesselJ1, a, true, "BesselJ1"); }
Expression BesselY0Link(Expression a) { return build(opBesselY0, a, true, "BesselY0"); }
Expression BesselY1Link(Expression a) { return build(opBesselY1, a, true, "BesselY1"); }
Expression SignLink(Expression a) { return build(opSign, a, true, "Sign"); }
Expression RintLink(Expression a) { return build(opRint, a, true, "Rint"); }
Expression AbsLink(Expression a) { return build(opAbs, a, true, "Abs"); }

// Dispatches on a code known only at run time. Codes without a case, such as opSum or opCot, hand
// the argument back unwrapped.
Expression functionLink(int32_t opCode, Expression a)
{
    switch (opCode) {
    // opLn has no node kind of its own here: it becomes opLog, which foldValue computes with
    // std::log.
    case opLn: return LogLink(a);
    case opSin:
    case opCos:
    case opTan:
    case opAsin:
    case opAcos:
    case opAtan:
    case opSinh:
    case opCosh:
    case opTanh:
    case opAsinh:
    case opAcosh:
    case opAtanh:
    case opLog2:
    case opLog10:
    case opLog:
    case opLngamma:
    case opGamma:
    case opExp:
    case opErf:
    case opErfc:
    case opSqrt:
    case opCbrt:
    case opBesselJ0:
    case opBesselJ1:
    case opBesselY0:
    case opBesselY1:
    case opSign:
    case opRint:
    case opAbs: {
        // Indexed directly by operator code, so the order must match OpCode: entry 7 is "Sin" and
        // entry 36 is "Abs". The empty strings hold the places of codes that do not reach this
        // line, 0 to 6 and 22. Renumbering the enum means reordering this table, and a new case
        // needs an entry.
        static const char* names[] = {"",         "",         "",      "",     "",      "",     "",         "Sin",
                                      "Cos",      "Tan",      "Asin",  "Acos", "Atan",  "Sinh", "Cosh",     "Tanh",
                                      "Asinh",    "Acosh",    "Atanh", "Log2", "Log10", "Log",  "",         "Lngamma",
                                      "Gamma",    "Exp",      "Erf",   "Erfc", "Sqrt",  "Cbrt", "BesselJ0", "BesselJ1",
                                      "BesselY0", "BesselY1", "Sign",  "Rint", "Abs"};
        return build(opCode, a, true, names[opCode]);
    }
    default: return a;
    }
}

} // namespace Ev3
