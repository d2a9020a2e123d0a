/*
 * Simplifies expression trees in place by adding up like terms, cancelling equal factors in
 * fractions, folding powers of variables and replacing a sine square plus a cosine square. Both
 * public passes handle the operands before the node itself. Handles share nodes, so an edit made
 * through a local handle changes the tree, and a node that is no longer needed is replaced by
 * assigning to the reference passed in. Other holders of the same nodes see these edits too.
 */
#include "expression/ev3/Builders.h"
#include "expression/ev3/ExpressionNode.h"
#include "expression/ev3/Simplify.h"

#include <cmath>

namespace Ev3 {
namespace {

// A product that lost all its factors becomes the constant 1 carrying its coefficient.
void emptyProductToOne(Expression& p)
{
    if (p->opCode != opProduct || !p->nodes.empty())
        return;
    // Read before setToOne so that the coefficient can be put back: 3*(x) without its x becomes
    // the constant 3.
    const double c = p->GetCoeff();
    p->setToOne();
    p->coefficient = c;
}

int findEqualFactor(const Expression& product, const Expression& x)
{
    for (size_t i = 0; i < product->nodes.size(); ++i)
        if (product->nodes[i]->equals(x))
            return static_cast<int>(i);
    return -1;
}

// Walks the terms once, folding each into an earlier like term. Constants merge wherever they
// stand. For variables only the latest group of each kind is remembered, so x+3+x merges but x+y+x
// does not. Deletions happen at or after pos, which keeps the remembered positions valid.
bool mergeSum(Expression& e)
{
    bool reported = false;
    int firstConstant = -1;
    double total = 0.0;
    int g1Pos = -1;
    int32_t g1Var = 0;
    double g1Coef = 0.0;
    int gnPos = -1;
    int32_t gnVar = 0;
    double gnExp = 0.0;
    double gnCoef = 0.0;

    size_t pos = 0;
    while (pos < e->nodes.size()) {
        Expression t = e->nodes[pos];
        bool removed = false;
        if (t->isConstantLeaf()) {
            total += t->GetValue();
            if (firstConstant < 0) {
                firstConstant = static_cast<int>(pos);
                makePlainConstant(*t, total);
            } else {
                e->deleteNode(static_cast<int32_t>(pos));
                makePlainConstant(*e->nodes[static_cast<size_t>(firstConstant)], total);
                removed = true;
            }
        } else if (t->isVariableLeaf() && t->GetExponent() == 1.0) {
            // For 2x+3x the first term becomes 5x and the second is deleted. Terms that cancel
            // stay as a term with coefficient 0.
            if (g1Pos >= 0 && t->varIndex == g1Var) {
                g1Coef += t->GetCoeff();
                e->nodes[static_cast<size_t>(g1Pos)]->coefficient = g1Coef;
                e->deleteNode(static_cast<int32_t>(pos));
                removed = true;
            } else {
                g1Pos = static_cast<int>(pos);
                g1Var = t->varIndex;
                g1Coef = t->GetCoeff();
            }
        } else if (t->isVariableLeaf()) {
            // Powers of a variable have a group of their own, so in x+y^2+x the middle term does
            // not separate the two x.
            if (gnPos >= 0 && t->varIndex == gnVar && t->GetExponent() == gnExp) {
                gnCoef += t->GetCoeff();
                e->nodes[static_cast<size_t>(gnPos)]->coefficient = gnCoef;
                e->deleteNode(static_cast<int32_t>(pos));
                removed = true;
            } else {
                gnPos = static_cast<int>(pos);
                gnVar = t->varIndex;
                gnExp = t->GetExponent();
                gnCoef = t->GetCoeff();
            }
        } else {
            // An operator term ends the running variable groups.
            g1Pos = -1;
            gnPos = -1;
            double running = t->GetCoeff();
            size_t s = pos + 1;
            // Unlike variables, operator terms are compared with all later terms:
            // sin(x)+y+2*sin(x) becomes 3*sin(x)+y.
            while (s < e->nodes.size()) {
                if (e->nodes[s]->equalsIgnoringCoefficient(t)) {
                    running += e->nodes[s]->GetCoeff();
                    t->coefficient = running;
                    e->deleteNode(static_cast<int32_t>(s));
                    reported = true;
                    if (e->nodes.size() == 1) {
                        // The walk must stop here, since e no longer refers to the sum being
                        // scanned.
                        replaceByOnlyOperand(e);
                        return true;
                    }
                } else {
                    ++s;
                }
            }
        }
        // pos stays put after a removal because the next term has moved into its place.
        if (removed) {
            reported = true;
            if (e->nodes.size() == 1) {
                replaceByOnlyOperand(e);
                return true;
            }
        } else {
            ++pos;
        }
    }
    return reported;
}

bool mergeFraction(Expression& e)
{
    if (e->nodes.size() != 2)
        return false;
    Expression a = e->nodes[0];
    Expression b = e->nodes[1];
    if (a->equals(b)) {
        // The fraction's own coefficient is all that remains: 5*(x/x) becomes 5.
        e = Expression(e->GetCoeff());
        return true;
    }
    if (a->opCode == opProduct) {
        const int i = findEqualFactor(a, b);
        if (i >= 0) {
            a->deleteNode(i);
            // The product takes the place of the fraction, so it must absorb its coefficient:
            // 2*(6*(x*y)/y) becomes 12*(x).
            a->coefficient = a->GetCoeff() * e->GetCoeff();
            emptyProductToOne(a);
            e = a;
            return true;
        }
    }
    if (b->opCode == opProduct) {
        const int i = findEqualFactor(b, a);
        if (i >= 0) {
            // The fraction itself stays, with its coefficient: x/(x*y) becomes 1/(y).
            e->nodes[0] = Expression(1.0);
            b->deleteNode(i);
            emptyProductToOne(b);
            return true;
        }
    }
    if (a->opCode == opProduct && b->opCode == opProduct) {
        bool reported = false;
        size_t i = 0;
        // Cancels equal factors pairwise; i advances only when the current factor has no partner,
        // as a deletion moves the next one into its place.
        while (i < a->nodes.size()) {
            const int l = findEqualFactor(b, a->nodes[i]);
            if (l < 0) {
                ++i;
                continue;
            }
            a->deleteNode(static_cast<int32_t>(i));
            b->deleteNode(l);
            reported = true;
            // With the numerator used up, the fraction is kept: 2*(x*y)/(3*(y*x)) ends as 2/3 with
            // two constant operands.
            if (a->nodes.empty()) {
                emptyProductToOne(a);
                emptyProductToOne(b);
                break;
            }
            if (b->nodes.empty()) {
                // Only the denominator's coefficient is left to divide by: 6*(x*y)/(2*(x*z)) needs
                // z cancelled too, while 6*(x*y*z)/(2*(x*z)) becomes 3*(y).
                a->coefficient = a->GetCoeff() * e->GetCoeff() / b->GetCoeff();
                e = a;
                break;
            }
        }
        return reported;
    }
    return false;
}

} // namespace

bool MergeLikeTerms(Expression& e)
{
    if (e->isLeaf())
        return false;
    bool reported = false;
    // Iterating by reference lets a child that is replaced take its place in this node's list. The
    // operands go first so that like terms are compared in merged form.
    for (auto& child : e->nodes)
        reported |= MergeLikeTerms(child);
    switch (e->opCode) {
    case opSum: reported |= mergeSum(e); break;
    case opFraction: reported |= mergeFraction(e); break;
    case opPower:
        if (e->nodes.size() == 2 && e->nodes[0]->isVariableLeaf() && e->nodes[1]->isConstantLeaf()) {
            Expression v = e->nodes[0];
            const double n = e->nodes[1]->GetValue();
            const double c = v->GetCoeff();
            const double x = v->GetExponent();
            // Only where the folded leaf has the power's value for every argument.
            if (canFoldVariablePower(c, x, n)) {
                // Uses (c*v^x)^n = c^n * v^(x*n). With c=2, x=3, n=2 and an outer coefficient of
                // 5, the leaf gets exponent 6 and coefficient 4*5=20.
                v->exponent = x * n;
                v->coefficient = std::pow(c, n) * e->GetCoeff();
                e = v;
            }
        }
        break;
    default: break;
    }
    return reported;
}

// Replaces a*sin(u)^2 + a*cos(u)^2 inside a sum by a, and handles at most one such pair in each
// sum per call.
bool ApplyPythagoreanIdentity(Expression& e)
{
    bool reported = false;
    for (auto& child : e->nodes)
        reported |= ApplyPythagoreanIdentity(child);
    if (e->opCode != opSum || e->nodes.size() < 2)
        return reported;
    int s = -1;
    int c = -1;
    for (size_t i = 0; i < e->nodes.size(); ++i) {
        const Expression& t = e->nodes[i];
        if (t->opCode != opPower || t->nodes.size() != 2)
            continue;
        const Expression& base = t->nodes[0];
        const Expression& ex = t->nodes[1];
        // Doubles near 2 lie much further apart than kEpsilon, so only an exponent of exactly 2
        // passes.
        if (!ex->isConstantLeaf() || !(std::fabs(2.0 - ex->GetValue()) < kEpsilon))
            continue;
        // A later match overwrites an earlier one, so the last sine square and the last cosine
        // square form the candidate pair.
        if (base->opCode == opSin)
            s = static_cast<int>(i);
        if (base->opCode == opCos)
            c = static_cast<int>(i);
    }
    if (s < 0 || c < 0)
        return reported;
    const Expression sp = e->nodes[static_cast<size_t>(s)];
    const Expression cpw = e->nodes[static_cast<size_t>(c)];
    const Expression sinNode = sp->nodes[0];
    const Expression cosNode = cpw->nodes[0];
    // Both squares need the same factor, and a coefficient inside the square would be squared with
    // it, so only 1 is accepted there.
    if (sp->GetCoeff() != cpw->GetCoeff() || sinNode->GetCoeff() != 1.0 || cosNode->GetCoeff() != 1.0)
        return reported;
    if (sinNode->nodes.size() != 1 || cosNode->nodes.size() != 1 || !sinNode->nodes[0]->equals(cosNode->nodes[0]))
        return reported;
    const double a = sp->GetCoeff();
    // The higher index goes first; deleting the lower one first would shift the other term.
    e->deleteNode(std::max(s, c));
    e->deleteNode(std::min(s, c));
    if (e->nodes.empty()) {
        // The sum's coefficient multiplies the result: 2*(3*sin(u)^2+3*cos(u)^2) becomes 6.
        const double own = e->GetCoeff();
        e->setToOne();
        e->coefficient = a * own;
        return true;
    }
    bool added = false;
    for (auto& t : e->nodes) {
        if (t->isConstantLeaf()) {
            makePlainConstant(*t, t->GetValue() + a);
            added = true;
            break;
        }
    }
    if (!added)
        e->nodes.push_back(Expression(a));
    // With sin(u)^2+cos(u)^2+4 only the constant 5 is left, and the sum around it is dropped.
    if (e->nodes.size() == 1)
        replaceByOnlyOperand(e);
    return true;
}

} // namespace Ev3
