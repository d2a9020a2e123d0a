/*
 * Folds constants from the leaves upwards: operands are simplified before their node, so a
 * constant made below can be folded further up in the same pass. Sums lose zeros, products lose
 * ones or collapse on a zero, and fractions, powers and a chosen set of functions of constants
 * become one constant. A zero denominator or an argument that is not permitted throws, and the
 * operands already folded by then stay folded.
 */
#include "expression/ev3/ErrDivideByZero.h"
#include "expression/ev3/ErrNotPermitted.h"
#include "expression/ev3/ExpressionNode.h"
#include "expression/ev3/Printer.h"
#include "expression/ev3/Simplify.h"

#include <cmath>

namespace Ev3 {
namespace {

// Replace e by a plain constant of value v that keeps e's coefficient.
void replaceByConstant(Expression& e, double v)
{
    // Read before e is overwritten. v leaves the coefficient out: 2*(6/3) becomes the constant 2
    // with coefficient 2.
    const double c = e->GetCoeff();
    Expression r(v);
    r->coefficient = c;
    e = r;
}

bool foldsFunction(int32_t op)
{
    switch (op) {
    case opSin:
    case opCos:
    case opTan:
    case opSinh:
    case opCosh:
    case opTanh:
    case opLog:
    case opExp:
    case opSqrt:
    case opCot:
    case opCoth: return true;
    default: return false;
    }
}

double fold(int32_t op, double v)
{
    switch (op) {
    case opSin: return std::sin(v);
    case opCos: return std::cos(v);
    case opTan: return std::tan(v);
    case opSinh: return std::sinh(v);
    case opCosh: return std::cosh(v);
    case opTanh: return std::tanh(v);
    case opLog: return std::log(v);
    case opExp: return std::exp(v);
    case opSqrt: return std::sqrt(v);
    case opCot: return 1.0 / std::tan(v);
    // Reached by opCoth alone, because foldsFunction screens the operator first. An operator added
    // there without a case here would be computed as coth.
    default: return 1.0 / std::tanh(v);
    }
}

} // namespace

bool SimplifyConstant(Expression& e)
{
    // This test and the next come before the operands are visited, so a subtree that is about to
    // vanish is not evaluated and cannot throw.
    if (e->GetExponent() == 0.0) {
        replaceByConstant(e, 1.0);
        return true;
    }
    if (e->GetCoeff() == 0.0) {
        e = Expression();
        return true;
    }
    bool reported = false;
    for (auto& child : e->nodes)
        reported |= SimplifyConstant(child);

    switch (e->opCode) {
    case opSum: {
        size_t j = 0;
        while (j < e->nodes.size()) {
            const Expression& t = e->nodes[j];
            if (t->isConstantLeaf() && t->GetValue() == 0.0) {
                e->deleteNode(static_cast<int32_t>(j));
                reported = true;
                // Operands go one at a time, so 0+0 stops here with the second zero taking the
                // place of the sum. The empty case below arises only from a sum that began with a
                // single operand. After either replacement e is no longer the sum being walked,
                // hence the break.
                if (e->nodes.size() == 1) {
                    replaceByOnlyOperand(e);
                    break;
                }
                if (e->nodes.empty()) {
                    e = Expression();
                    break;
                }
            } else {
                ++j;
            }
        }
        break;
    }
    case opProduct: {
        size_t j = 0;
        while (j < e->nodes.size()) {
            const Expression& f = e->nodes[j];
            if (f->isConstantLeaf() && f->GetValue() == 1.0) {
                e->deleteNode(static_cast<int32_t>(j));
                reported = true;
                if (e->nodes.size() == 1) {
                    replaceByOnlyOperand(e);
                    break;
                }
                if (e->nodes.empty()) {
                    // An empty product is 1, and the coefficient must survive: 5 times a lone
                    // factor 1 stays 5.
                    replaceByConstant(e, 1.0);
                    break;
                }
            } else if (f->isConstantLeaf() && f->GetValue() == 0.0) {
                // A zero factor wipes out the whole node, coefficient included. f refers into the
                // node being replaced, so it must not be used after this.
                e = Expression();
                reported = true;
                break;
            } else {
                ++j;
            }
        }
        break;
    }
    case opFraction:
        if (e->nodes.size() == 2 && e->nodes[0]->isConstantLeaf() && e->nodes[1]->isConstantLeaf()) {
            // The comparison also holds for negative zero.
            const double d = e->nodes[1]->GetValue();
            if (d == 0.0)
                throw ErrDivideByZero(23, "Expression", "SimplifyConstant", "d==0", "cannot divide by zero",
                                      toString(e));
            replaceByConstant(e, e->nodes[0]->GetValue() / d);
            reported = true;
        }
        break;
    case opPower:
        if (e->nodes.size() == 2 && e->nodes[0]->isConstantLeaf() && e->nodes[1]->isConstantLeaf()) {
            replaceByConstant(e, std::pow(e->nodes[0]->GetValue(), e->nodes[1]->GetValue()));
            reported = true;
        }
        break;
    default:
        if (foldsFunction(e->opCode) && e->nodes.size() == 1 && e->nodes[0]->isConstantLeaf()) {
            const double v = e->nodes[0]->GetValue();
            // Written as a negated comparison so that NaN, which is not greater than anything, is
            // refused together with zero and negative values.
            if (e->opCode == opLog && !(v > 0))
                throw ErrNotPermitted(24, "Expression", "SimplifyConstant", "d<=0", "log of nonpositive not allowed");
            if (e->opCode == opSqrt && !(v > 0))
                throw ErrNotPermitted(25, "Expression", "SimplifyConstant", "d<=0", "sqrt of nonpositive not allowed");
            replaceByConstant(e, fold(e->opCode, v));
            reported = true;
        }
        break;
    }
    return reported;
}

} // namespace Ev3
