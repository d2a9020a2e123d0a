/*
 * Builds the symbolic derivative of an expression tree by recursing over its operation nodes. Diff
 * works on a private copy, settles terms without the variable and single variable leaves directly,
 * and otherwise applies the rule for the node's operation. Operand derivatives go through
 * DiffSimplified, which calls Diff again and simplifies the result before the parent rule tests it
 * for zero. The rules leave out the node's own coefficient, which is multiplied in once at the
 * end. Operations without a rule throw ErrNotPermitted, and a constant zero divisor throws
 * ErrDivideByZero.
 */
#include "expression/ev3/Builders.h"
#include "expression/ev3/ErrDivideByZero.h"
#include "expression/ev3/ErrNotPermitted.h"
#include "expression/ev3/ExpressionNode.h"
#include "expression/ev3/FunctionBuilders.h"
#include "expression/ev3/Printer.h"
#include "expression/ev3/Simplify.h"

#include <iostream>
#include <string>

namespace Ev3 {
namespace {

[[noreturn]] void diffError(int32_t code, const char* condition, const std::string& description)
{
    throw ErrNotPermitted(code, "Expression", "Diff", condition, description);
}

// Several functions share one code (17 serves sin, asin, sinh and asinh), so the name in the
// description is what tells them apart.
void requireOne(const ExpressionNode& n, int32_t code, const char* name)
{
    if (n.GetSize() != 1)
        diffError(code, "GetSize() != 1", std::string(name) + " must have exactly 1 operand");
}

Expression num(double v) { return Expression(v); }

} // namespace

Expression DiffSimplified(const Expression& expression, int32_t var)
{
    Expression r = Expression::Diff(expression, var);
    Simplify(r);
    return r;
}

Expression Expression::Diff(const Expression& expression, int32_t v)
{
    // The copy lets the variable case below edit the node in place without changing the caller's
    // tree. Since each recursive call copies its subtree again, deep trees use up the node budget
    // faster than their size suggests.
    Expression N = expression.deepCopy();
    if (!N->dependsOn(v))
        return Expression();
    if (N->isVariableLeaf()) {
        const double e = N->GetExponent();
        const double c = N->GetCoeff();
        // dependsOn looks only at the variable index, so a leaf with exponent 0 still gets here
        // and must yield zero.
        if (e == 0.0)
            return Expression();
        if (e == 1.0)
            return Expression(c);
        // Power rule on the leaf itself: 3*x^2 has c = 3 and e = 2, and becomes 6*x^1.
        N->exponent = e - 1.0;
        N->coefficient = c * e;
        return N;
    }
    if (N->GetSize() == 0)
        diffError(10, "GetSize() == 0", "non-leaf node can't have size 0");

    const double c = N->GetCoeff();
    auto D = [v](const Expression& f) { return DiffSimplified(f, v); };
    auto copy = [&N](int32_t i) { return N->GetCopyOfNode(i); };
    // The node itself with coefficient 1, for rules whose result contains the original function.
    // With the coefficient left in, 3*tan(x) would square the 3 inside tan^2 and then be
    // multiplied by 3 again at the end.
    auto tStar = [&N]() {
        Expression t = N.deepCopy();
        t->coefficient = 1.0;
        return t;
    };
    const int32_t n = N->GetSize();
    Expression R;

    switch (N->opCode) {
    case opSum:
    case opDifference: {
        // A difference may have more than two operands: the first is the starting value and each
        // later one is subtracted, as in a - b - c.
        R = D(N->nodes[0]);
        for (int32_t i = 1; i < n; ++i) {
            Expression di = D(N->nodes[static_cast<size_t>(i)]);
            if (di->IsZero())
                continue;
            R = N->opCode == opSum ? R + di : R - di;
        }
        break;
    }
    case opProduct: {
        if (n == 1)
            std::cerr << "Expression::Diff: warning: product with 1 operand "
                      << "should not occur" << std::endl;
        // Product rule for n factors: one term per factor, made of its derivative times the other
        // factors. The first factor's term starts the sum; terms with a zero derivative are
        // skipped to keep the tree small.
        R = D(N->nodes[0]);
        if (!R->IsZero())
            for (int32_t m = 1; m < n; ++m)
                R = R * copy(m);
        for (int32_t l = 1; l < n; ++l) {
            Expression t = D(N->nodes[static_cast<size_t>(l)]);
            if (t->IsZero())
                continue;
            for (int32_t m = 0; m < n; ++m)
                if (m != l)
                    t = t * N->GetNode(m);
            R = R + t.deepCopy();
        }
        break;
    }
    case opFraction: {
        if (n != 2)
            diffError(11, "GetSize() != 2", "fraction must have exactly 2 operands");
        if (N->nodes[1]->IsZero())
            throw ErrDivideByZero(20, "Expression", "Diff", "GetNode(1)->IsZero()", "cannot divide by zero",
                                  toString(N->nodes[1]));
        R = D(N->nodes[0]);
        if (!R->IsZero())
            R = R / copy(1);
        Expression t2 = D(N->nodes[1]);
        // With a constant divisor f'/g is already the whole answer. The break leaves only the
        // switch, so the coefficient is still applied.
        if (t2->IsZero())
            break;
        // Second half of the quotient rule, written as f'/g - f*g'/g^2. For 1/x at x = 2 this
        // gives 0 - 1/4.
        Expression t = N->GetNode(0) * t2;
        Expression s = copy(1) ^ num(2.0);
        R = R - (t.deepCopy() / s);
        break;
    }
    case opPower: {
        if (n != 2)
            diffError(12, "GetSize() != 2", "power must have exactly 2 operands");
        const Expression f1 = N->nodes[1];
        if (f1->IsZero()) {
            R = Expression();
        } else if (f1->isConstantEqualTo(1.0)) {
            R = D(N->nodes[0]);
        } else if (f1->isConstantEqualTo(2.0)) {
            R = D(N->nodes[0]) * copy(0);
            R->coefficient = R->GetCoeff() * 2.0;
        } else if (f1->isConstantLeaf()) {
            Expression p = copy(0) ^ copy(1);
            Expression second = p->GetNode(1);
            // k must be read before the exponent leaf is reset, because GetValue includes the
            // leaf's coefficient. A leaf with coefficient 2 and constant 1.5 gives k = 3; without
            // the reset, storing k - 1 = 2 would make the exponent 2*2 = 4. second shares its node
            // with p, so p sees the change; this relies on operator^ returning a node whose second
            // child is the exponent.
            const double k = second->GetValue();
            makePlainConstant(*second, k);
            p->coefficient = p->GetCoeff() * k;
            second->constant = k - 1.0;
            R = D(N->nodes[0]) * p;
        } else {
            // General case with a non-constant exponent: (f^g)' = (ln(f)*g' + f'*g/f) * f^g. A
            // variable base with an exponent free of the variable also lands here when that
            // exponent is not a plain constant leaf.
            R = (Log(copy(0)) * D(N->nodes[1])) + ((D(N->nodes[0]) * copy(1)) / copy(0));
            R = R * tStar();
        }
        break;
    }
    case opMinus:
        if (n != 1)
            diffError(13, "GetSize() != 1", "unary minus must have exactly 1 operand");
        R = D(N->nodes[0]);
        R->coefficient = -R->GetCoeff();
        break;
    case opSin:
        requireOne(*N, 17, "sin");
        R = D(N->nodes[0]) * Cos(copy(0));
        break;
    case opCos:
        requireOne(*N, 18, "cos");
        R = (-D(N->nodes[0])) * Sin(copy(0));
        break;
    case opTan:
        requireOne(*N, 19, "tan");
        R = ((tStar() ^ num(2.0)) + num(1.0)) * D(N->nodes[0]);
        break;
    case opAsin:
        requireOne(*N, 17, "asin");
        R = D(N->nodes[0]) / Sqrt(num(1.0) - (copy(0) ^ num(2.0)));
        break;
    case opAcos:
        requireOne(*N, 18, "acos");
        // Same as asin with the sign reversed; the sign is put on the operand derivative.
        R = (-D(N->nodes[0])) / Sqrt(num(1.0) - (copy(0) ^ num(2.0)));
        break;
    case opAtan:
        requireOne(*N, 19, "atan");
        R = D(N->nodes[0]) / ((copy(0) ^ num(2.0)) + num(1.0));
        break;
    case opSinh:
        requireOne(*N, 17, "sinh");
        R = D(N->nodes[0]) * Cosh(copy(0));
        break;
    case opCosh:
        requireOne(*N, 18, "cosh");
        R = D(N->nodes[0]) * Sinh(copy(0));
        break;
    case opTanh:
        requireOne(*N, 19, "tanh");
        R = (num(1.0) - (tStar() ^ num(2.0))) * D(N->nodes[0]);
        break;
    case opAsinh:
        requireOne(*N, 17, "asinh");
        R = D(N->nodes[0]) / Sqrt(num(1.0) + (copy(0) ^ num(2.0)));
        break;
    case opAcosh:
        requireOne(*N, 18, "acosh");
        R = D(N->nodes[0]) / Sqrt((copy(0) ^ num(2.0)) - num(1.0));
        break;
    case opAtanh:
        requireOne(*N, 19, "atanh");
        R = D(N->nodes[0]) / (num(1.0) - (copy(0) ^ num(2.0)));
        break;
    case opLog2:
        requireOne(*N, 14, "log2");
        R = D(N->nodes[0]) / (num(0.6931471805599453) * copy(0));
        break;
    case opLog10:
        requireOne(*N, 14, "log10");
        R = D(N->nodes[0]) / (num(2.302585092994046) * copy(0));
        break;
    case opLog:
    case opLn:
        requireOne(*N, 14, "log (ln)");
        R = D(N->nodes[0]) / copy(0);
        break;
    case opExp:
        requireOne(*N, 16, "exp");
        R = D(N->nodes[0]) * Exp(copy(0));
        break;
    case opErf:
        requireOne(*N, 16, "erf");
        R = (num(1.1283791670955126) * D(N->nodes[0])) * Exp(-(copy(0) ^ num(2.0)));
        break;
    case opErfc:
        requireOne(*N, 16, "erfc");
        R = (num(-1.1283791670955126) * D(N->nodes[0])) * Exp(-(copy(0) ^ num(2.0)));
        break;
    case opSqrt:
        requireOne(*N, 19, "sqrt");
        R = (num(0.5) * D(N->nodes[0])) / Sqrt(copy(0));
        break;
    case opCbrt:
        requireOne(*N, 16, "cbrt");
        // Equals f'/(3*f^(2/3)); at f = 8 the power is 4, so the factor on f' is 1/12.
        R = (num(0.3333333333333333) * D(N->nodes[0])) / (copy(0) ^ num(0.6666666666666666));
        break;
    case opBesselJ0:
        requireOne(*N, 16, "besselJ0");
        R = (-D(N->nodes[0])) * BesselJ1(copy(0));
        break;
    case opBesselJ1: {
        requireOne(*N, 16, "besselJ1");
        Expression g = copy(0);
        R = D(N->nodes[0]) * (BesselJ0(g) - (BesselJ1(g) / g));
        break;
    }
    case opBesselY0:
        requireOne(*N, 16, "besselY0");
        R = (-D(N->nodes[0])) * BesselY1(copy(0));
        break;
    case opBesselY1: {
        requireOne(*N, 16, "besselY1");
        Expression g = copy(0);
        R = D(N->nodes[0]) * (BesselY0(g) - (BesselY1(g) / g));
        break;
    }
    case opSign:
    case opRint:
        requireOne(*N, 16, "sign (rint)");
        // Both functions are piecewise constant, so the derivative is taken as zero everywhere,
        // including at the jumps.
        R = Expression();
        break;
    case opAbs:
        requireOne(*N, 16, "abs");
        R = D(N->nodes[0]) * Sign(copy(0));
        break;
    default: diffError(16, "not implemented", "The derivative of the function is not implemented.");
    }
    // Applies the node's own coefficient for all the cases above. For 3*sin(2*x) the rule gives
    // 2*cos(2*x), and this step makes it 6*cos(2*x). A new case must therefore not include c
    // itself.
    R->coefficient = R->GetCoeff() * c;
    return R;
}

} // namespace Ev3
