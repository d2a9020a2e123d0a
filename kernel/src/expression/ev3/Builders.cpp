/*
 * Builds Ev3 expression trees and folds them on the way: like terms merge, constants are computed
 * and common factors cancel before a new operator node is made. The operators and the Link
 * functions at the end call the same workers and differ in the link flag, which chooses between
 * deep copies and the operands' own nodes. The workers lean on each other: difference() adds a
 * negated operand, and product() uses power() for squares. Their tests run from special to
 * general, so a later branch relies on what earlier ones have already returned.
 */
#include "expression/ev3/Builders.h"

#include "expression/ev3/ErrDivideByZero.h"
#include "expression/ev3/ExpressionNode.h"

#include <cmath>

namespace Ev3 {
namespace {

// With link set the result shares x's node, so a later write to its coefficient, exponent or
// factors changes the operand as well.
Expression cp(const Expression& x, bool link) { return link ? x : x.deepCopy(); }

// Folding drops a term only when it is exactly zero: a coefficient below the comparison
// tolerance (a saturation current of 1e-60) is small, not absent, and its derivative counts.
bool isExactZeroConstant(const Expression& x) { return x->isConstantLeaf() && x->GetValue() == 0.0; }
// A zero coefficient wipes out a node of any kind, so both forms of zero count here.
bool isZeroOperand(const Expression& x) { return x->GetCoeff() == 0.0 || isExactZeroConstant(x); }
bool isZeroConstant(const Expression& x) { return isExactZeroConstant(x); }
bool isOne(const Expression& x) { return x->isConstantEqualTo(1.0); }
bool bothConstants(const Expression& a, const Expression& b) { return a->isConstantLeaf() && b->isConstantLeaf(); }

// Adopts the handles as given, without a copy; the workers apply cp() beforehand. The coefficient
// starts at one, and fraction() overwrites it with the quotient it has pulled out.
Expression newOperator(int32_t op, const Expression& a, const Expression& b)
{
    Expression r;
    r->opCode = op;
    r->coefficient = 1.0;
    r->exponent = 1.0;
    r->nodes.push_back(a);
    r->nodes.push_back(b);
    return r;
}

Expression constantWithCoefficient(double value, double coefficient)
{
    Expression r(value);
    r->coefficient = coefficient;
    return r;
}

Expression negate(Expression a, bool link)
{
    const double v = a->GetValue();
    Expression r = cp(a, link);
    // A constant carries its sign in its value, any other node in its coefficient: 5 becomes -5,
    // and 3*x becomes -3*x.
    if (r->isConstantLeaf())
        makePlainConstant(*r, -v);
    else
        r->coefficient = -r->GetCoeff();
    return r;
}

Expression sum(Expression a, Expression b, bool link)
{
    if (isZeroOperand(a))
        return cp(b, link);
    if (isZeroOperand(b))
        return cp(a, link);
    // Like terms join by coefficient: 2*x + 3*x gives 5*x, while 2*x + (-2)*x cancels and gives a
    // default Expression, which stands for zero. Two constants are left to the next branch, which
    // adds their values.
    if (a->equalsIgnoringCoefficient(b) && !bothConstants(a, b)) {
        a->coefficient = a->GetCoeff() + b->GetCoeff();
        if (a->coefficient != 0.0)
            return cp(a, link);
        return Expression();
    }
    if (bothConstants(a, b)) {
        const double v = b->GetValue() + a->GetValue();
        Expression r = cp(a, link);
        makePlainConstant(*r, v);
        return r;
    }
    if (a->opCode == opSum && b->opCode != opSum) {
        Expression r = cp(a, link);
        // b is compared with single terms, so the sum's own coefficient has to move into them
        // first: 2*(x + 1) + x becomes 2*x + 2 + x and then 3*x + 2.
        r->distributeCoefficientOverSum();
        const double cr = r->GetCoeff();
        bool matched = false;
        for (auto& term : r->nodes) {
            // In (x + 2) + 3 the term x is skipped and 2 becomes 5.
            if (b->isConstantLeaf()) {
                if (!term->isConstantLeaf())
                    continue;
                const double v = b->GetValue() / cr + term->GetValue();
                makePlainConstant(*term, v);
            } else if (b->isVariableLeaf()) {
                // Index and exponent must both agree, so x^2 + x keeps two terms.
                if (!term->isVariableLeaf() || term->varIndex != b->varIndex || term->GetExponent() != b->GetExponent())
                    continue;
                term->coefficient = b->GetCoeff() / cr + term->GetCoeff();
            } else {
                if (!term->equals(b))
                    continue;
                term->coefficient = b->GetCoeff() + term->GetCoeff();
            }
            // The search ends at the first match; going on could add b a second time.
            matched = true;
            break;
        }
        if (!matched)
            r->nodes.push_back(cp(b, link));
        return r;
    }
    if (a->opCode == opSum && b->opCode == opSum) {
        // The loop adds b's terms alone, so b's coefficient must be inside them first. (x + 1) +
        // (x + 2) grows to 2*x + 1 and ends as 2*x + 3.
        b->distributeCoefficientOverSum();
        Expression r = cp(a, link);
        const std::vector<Expression> terms = b->nodes;
        for (const auto& term : terms)
            r = sum(r, term, link);
        return r;
    }
    // Swapped so that the sum stands on the left, where the branch for a sum and a single term
    // takes it.
    if (b->opCode == opSum)
        return sum(cp(b, link), a, link);
    return newOperator(opSum, cp(a, link), cp(b, link));
}

// Forms a + (-b), so like terms cancel through sum(): 5*x - 2*x becomes 5*x + (-2)*x and then 3*x.
Expression difference(Expression a, Expression b, bool link)
{
    if (isZeroConstant(a))
        return negate(b, link);
    if (isZeroConstant(b))
        return cp(a, link);
    return sum(a, negate(b, link), link);
}

// Declared ahead because product() needs it to square equal factors.
Expression power(Expression a, Expression b, bool link);

Expression product(Expression a, Expression b, bool link)
{
    if (isZeroOperand(a) || isZeroOperand(b))
        return Expression();
    if (isOne(a))
        return b;
    if (isOne(b))
        return a;
    // For (2*x)*(3*x) the coefficients are set aside, power() squares the bare x and the result
    // takes 6. They are read first because t is a's own node when link is set, and its coefficient
    // is reset to one.
    if (a->equalsIgnoringCoefficient(b) && !bothConstants(a, b)) {
        const double ca = a->GetCoeff();
        const double cb = b->GetCoeff();
        Expression t = cp(a, link);
        t->coefficient = 1.0;
        Expression r = power(t, Expression(2.0), false);
        r->coefficient = ca * cb;
        return r;
    }
    if (bothConstants(a, b)) {
        const double v = b->GetValue() * a->GetValue();
        Expression r = cp(a, link);
        makePlainConstant(*r, v);
        return r;
    }
    // Powers of one variable add their exponents: 2*x^2 times 3*x gives 6*x^3.
    if (a->isVariableLeaf() && b->isVariableLeaf() && a->varIndex == b->varIndex) {
        Expression r = cp(a, link);
        r->coefficient = a->GetCoeff() * b->GetCoeff();
        r->exponent = a->GetExponent() + b->GetExponent();
        return r;
    }
    // The constant goes into the coefficient and from there into the terms of a sum: (x + 2) times
    // 3 gives 3*x + 6, whose terms can still merge with later ones.
    if (b->isConstantLeaf()) {
        const double v = b->GetValue();
        Expression r = cp(a, link);
        r->coefficient = r->GetCoeff() * v;
        r->distributeCoefficientOverSum();
        return r;
    }
    if (a->isConstantLeaf()) {
        const double v = a->GetValue();
        Expression r = cp(b, link);
        r->coefficient = r->GetCoeff() * v;
        r->distributeCoefficientOverSum();
        return r;
    }
    if (a->opCode == opProduct && b->opCode != opProduct) {
        Expression r = cp(a, link);
        if (b->isVariableLeaf()) {
            // (x*y) times x becomes x^2*y: the matching factor takes over b's exponent and
            // coefficient. Without a match b is appended as a new factor.
            for (auto& factor : r->nodes) {
                if (factor->isVariableLeaf() && factor->varIndex == b->varIndex) {
                    factor->coefficient = factor->GetCoeff() * b->GetCoeff();
                    factor->exponent = factor->GetExponent() + b->GetExponent();
                    return r;
                }
            }
        }
        r->nodes.push_back(cp(b, link));
        return r;
    }
    if (a->opCode == opProduct && b->opCode == opProduct) {
        // The loop multiplies by b's factors alone; b's own coefficient would be lost if it were
        // not moved into them first.
        b->distributeCoefficientOverProduct();
        Expression r = cp(a, link);
        const std::vector<Expression> factors = b->nodes;
        for (const auto& factor : factors)
            r = product(r, factor, link);
        return r;
    }
    if (b->opCode == opProduct)
        return product(cp(b, link), a, link);
    return newOperator(opProduct, cp(a, link), cp(b, link));
}

// Multiplies the node's coefficient by those of its direct factors and leaves the tree unchanged:
// a product with coefficient 2 and factors 3*x and 4*y gives 24.
double consolidatedCoefficient(const Expression& p)
{
    double c = p->GetCoeff();
    for (const auto& f : p->nodes)
        c *= f->GetCoeff();
    return c;
}

// A product that lost every factor stands for its coefficient alone.
void collapseEmptyProduct(Expression& p)
{
    if (p->opCode == opProduct && p->nodes.empty()) {
        const double c = p->GetCoeff();
        p->setToOne();
        p->coefficient = c;
    }
}

// Replaces a product of one factor by that factor, which takes over the coefficient: 2 times the
// single factor 3*x becomes 6*x. The factor's node is reused, not copied.
void collapseSingleFactor(Expression& p)
{
    if (p->opCode == opProduct && p->nodes.size() == 1) {
        Expression only = p->nodes[0];
        only->coefficient = only->GetCoeff() * p->GetCoeff();
        p = only;
    }
}

// Reduces a over b case by case and falls back to a plain fraction node. Where such a node is
// built, both operands are left with coefficient one and the quotient of their coefficients goes
// on the node.
Expression fraction(Expression a, Expression b, bool link)
{
    const char* op = link ? "FractionLink" : "operator/";
    // Tested before a is, so a divisor with coefficient zero throws even when the dividend is zero
    // too.
    if (b->GetCoeff() == 0.0)
        throw ErrDivideByZero(0, "Expression Building", op, "t.GetCoeff()==0", "Divisor cannot be zero");
    if (isZeroOperand(a))
        return Expression();
    if (isOne(b))
        return cp(a, link);
    // 6*x over 2*x leaves 3, held as the coefficient of a constant one.
    if (a->equalsIgnoringCoefficient(b) && !bothConstants(a, b))
        return constantWithCoefficient(1.0, a->GetCoeff() / b->GetCoeff());
    if (bothConstants(a, b)) {
        const double vb = b->GetValue();
        if (vb == 0.0)
            throw ErrDivideByZero(0, "Expression Building", op, "t.GetValue()==0", "Divisor cannot be zero");
        const double v = a->GetValue() / vb;
        Expression r = cp(a, link);
        makePlainConstant(*r, v);
        return r;
    }
    // The quotient is spread over the terms of a sum: (4*x + 2) over 2 gives 2*x + 1.
    if (b->isConstantLeaf()) {
        const double vb = b->GetValue();
        Expression r = cp(a, link);
        r->coefficient = r->GetCoeff() / vb;
        r->distributeCoefficientOverSum();
        return r;
    }
    if (a->isVariableLeaf() && b->isVariableLeaf() && a->varIndex == b->varIndex) {
        const double d = a->GetExponent() - b->GetExponent();
        const double c = a->GetCoeff() / b->GetCoeff();
        // x^5 over x^2 gives x^3. Exponents closer than kEpsilon cancel the variable, and the
        // quotient of the coefficients remains as a constant.
        if (std::fabs(d) >= kEpsilon) {
            Expression r = cp(a, link);
            r->coefficient = c;
            r->exponent = d;
            return r;
        }
        return Expression(c);
    }
    if (a->isVariableLeaf() && b->opCode == opProduct) {
        Expression n = cp(a, link);
        Expression d = cp(b, link);
        // Read before consolidation rewrites d; a zero coefficient in any direct factor makes the
        // whole divisor zero.
        const double cd0 = consolidatedCoefficient(d);
        d->consolidateProductCoefficients();
        if (cd0 == 0.0)
            throw ErrDivideByZero(22, "Expression Building", op, "t->GetCoeff()", "Divisor cannot be zero");
        if (n->GetCoeff() == 0.0)
            return Expression();
        const double ca = n->GetCoeff();
        const double cd = d->GetCoeff();
        n->coefficient = 1.0;
        d->coefficient = 1.0;
        // Cancels the variable against the first matching factor. In x^3 over x*y, e is 2: the
        // numerator becomes x^2 and the factor is dropped. In x over x^3*y, e is -2: the numerator
        // becomes one and the factor becomes x^2.
        for (size_t i = 0; i < d->nodes.size(); ++i) {
            Expression f = d->nodes[i];
            if (!f->isVariableLeaf() || f->varIndex != n->varIndex)
                continue;
            const double e = n->GetExponent() - f->GetExponent();
            if (std::fabs(e) < kEpsilon) {
                n->setToOne();
                d->deleteNode(static_cast<int32_t>(i));
            } else if (e > 0) {
                n->exponent = e;
                d->deleteNode(static_cast<int32_t>(i));
            } else {
                n->setToOne();
                f->exponent = -e;
            }
            break;
        }
        // Cancelling may have left no factor or a single one, and d should not stay a product
        // then.
        collapseEmptyProduct(d);
        collapseSingleFactor(d);
        Expression r = newOperator(opFraction, n, d);
        r->coefficient = ca / cd;
        return r;
    }
    // Mirrors the case above with the exponents subtracted the other way round: x^3*y over x gives
    // x^2*y over one, and x*y over x^3 gives y over x^2. The fraction node is kept even over one.
    if (a->opCode == opProduct && b->isVariableLeaf()) {
        Expression n = cp(a, link);
        Expression d = cp(b, link);
        n->consolidateProductCoefficients();
        if (n->isConstantLeaf())
            return Expression();
        const double ca = n->GetCoeff();
        const double cd = d->GetCoeff();
        n->coefficient = 1.0;
        d->coefficient = 1.0;
        for (size_t i = 0; i < n->nodes.size(); ++i) {
            Expression f = n->nodes[i];
            if (!f->isVariableLeaf() || f->varIndex != d->varIndex)
                continue;
            const double e = f->GetExponent() - d->GetExponent();
            if (std::fabs(e) < kEpsilon) {
                d->setToOne();
                n->deleteNode(static_cast<int32_t>(i));
            } else if (e > 0) {
                d->setToOne();
                f->exponent = e;
            } else {
                d->exponent = -e;
                n->deleteNode(static_cast<int32_t>(i));
            }
            break;
        }
        collapseEmptyProduct(n);
        collapseSingleFactor(n);
        Expression r = newOperator(opFraction, n, d);
        r->coefficient = ca / cd;
        return r;
    }
    if (a->opCode == opProduct && b->opCode == opProduct) {
        Expression n = cp(a, link);
        Expression d = cp(b, link);
        n->consolidateProductCoefficients();
        d->consolidateProductCoefficients();
        // A product that consolidates to a constant is taken as zero. The divisor is tested first,
        // so zero over zero throws.
        if (d->isConstantLeaf())
            throw ErrDivideByZero(21, "Expression Building", op, "t->GetCoeff()", "Divisor cannot be zero");
        if (n->isConstantLeaf())
            return Expression();
        const double c = n->GetCoeff() / d->GetCoeff();
        n->coefficient = 1.0;
        d->coefficient = 1.0;
        size_t i = 0;
        // Cancels equal factors one pair at a time. In x*y*z over y*w, x finds no partner, y
        // leaves both sides and z stays, which gives x*z over w. After a deletion i stands still,
        // because the next factor has moved into its place. Exponents are not subtracted here;
        // equals() must accept the two factors as they are.
        while (i < n->nodes.size()) {
            size_t l = 0;
            while (l < d->nodes.size() && !n->nodes[i]->equals(d->nodes[l]))
                ++l;
            if (l == d->nodes.size()) {
                ++i;
                continue;
            }
            n->deleteNode(static_cast<int32_t>(i));
            d->deleteNode(static_cast<int32_t>(l));
            // An emptied side becomes one and ends the search. If both run out together, d is
            // still an empty product here and the collapse below turns it into one.
            if (n->nodes.empty()) {
                n->setToOne();
                break;
            }
            if (d->nodes.empty()) {
                d->setToOne();
                break;
            }
        }
        collapseEmptyProduct(d);
        // With nothing left to divide by, the numerator is returned without a fraction node.
        if (isOne(d)) {
            n->coefficient = c;
            return n;
        }
        collapseSingleFactor(n);
        collapseSingleFactor(d);
        Expression r = newOperator(opFraction, n, d);
        r->coefficient = c;
        return r;
    }
    // Computed before the resets below, since linked n and d are the operands themselves. 2*x over
    // 4*y gives 0.5*(x/y).
    const double c = a->GetCoeff() / b->GetCoeff();
    Expression n = cp(a, link);
    Expression d = cp(b, link);
    n->coefficient = 1.0;
    d->coefficient = 1.0;
    Expression r = newOperator(opFraction, n, d);
    r->coefficient = c;
    return r;
}

Expression power(Expression a, Expression b, bool link)
{
    if (a->GetCoeff() == 0.0)
        return Expression();
    if (isZeroConstant(b))
        return Expression(1.0);
    if (b->isConstantLeaf() && std::fabs(b->GetValue() - 1.0) < kEpsilon)
        return cp(a, link);
    if (isZeroConstant(a))
        return Expression();
    if (isOne(a))
        return Expression(1.0);
    if (bothConstants(a, b)) {
        const double v = std::pow(a->GetValue(), b->GetValue());
        Expression r = cp(a, link);
        makePlainConstant(*r, v);
        return r;
    }
    if (a->isVariableLeaf() && b->isConstantLeaf()) {
        const double c = a->GetCoeff();
        const double e = a->GetExponent();
        const double v = b->GetValue();
        // Without link (2*x)^3 folds to 8*x^3. The linked form folds only a coefficient of one or
        // minus one and otherwise keeps the base under a power node.
        const bool coefficientAllowed = !link || c == 1.0 || c == -1.0;
        if (coefficientAllowed && canFoldVariablePower(c, e, v)) {
            Expression r = cp(a, link);
            r->coefficient = std::pow(c, v);
            r->exponent = e * v;
            return r;
        }
    }
    return newOperator(opPower, cp(a, link), cp(b, link));
}

} // namespace

// Tells whether (c*x^e)^b may be written as c^b * x^(e*b). Whole e and b qualify. Otherwise e must
// be one and c positive, as in (4*x)^0.5, which gives 2*x^0.5. (x^2)^0.5 is refused: at x = -3 it
// is 3, while the folded x would give -3.
bool canFoldVariablePower(double c, double e, double b)
{
    // Infinity equals its own trunc() and would otherwise pass as a whole number.
    if (!std::isfinite(b) || !std::isfinite(e))
        return false;
    const bool integerPowers = b == std::trunc(b) && e == std::trunc(e);
    return integerPowers || (e == 1.0 && c > 0.0);
}

// The operators pass link as false, so operands go through deepCopy() wherever a worker calls
// cp().
Expression operator+(Expression a, Expression b) { return sum(a, b, false); }
Expression operator-(Expression a, Expression b) { return difference(a, b, false); }
Expression operator-(Expression a) { return negate(a, false); }
Expression operator*(Expression a, Expression b) { return product(a, b, false); }
Expression operator/(Expression a, Expression b) { return fraction(a, b, false); }
Expression operator^(Expression a, Expression b) { return power(a, b, false); }

// The Link forms build on the operands' own nodes and may rewrite their coefficients, exponents
// and factors, so a caller must not count on an operand keeping its old value.
Expression SumLink(Expression a, Expression b) { return sum(a, b, true); }
Expression DifferenceLink(Expression a, Expression b) { return difference(a, b, true); }
Expression MinusLink(Expression a) { return negate(a, true); }
Expression ProductLink(Expression a, Expression b) { return product(a, b, true); }
Expression FractionLink(Expression a, Expression b) { return fraction(a, b, true); }
Expression PowerLink(Expression a, Expression b) { return power(a, b, true); }

} // namespace Ev3
