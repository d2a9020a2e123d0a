/*
 * Simplifies an expression tree by repeating a fixed sequence of passes until a cycle reports no
 * change. A pass may put another node in place of the one it was given, which is why the tree is
 * handed on by reference. Differences are turned into sums before the sum passes run, so that
 * flattening, sorting and merging can treat both alike.
 */
#include "expression/ev3/Simplify.h"

#include "expression/ev3/ExpressionNode.h"

#include <algorithm>

namespace Ev3 {

void replaceByOnlyOperand(Expression& e)
{
    // Held in a local because assigning e lets go of the node whose operand list contains it. The
    // coefficients multiply: 2 on the node and 3 on the operand leave 6.
    Expression only = e->nodes[0];
    only->coefficient = only->GetCoeff() * e->GetCoeff();
    e = only;
}

bool Simplify(Expression& e)
{
    // Every reported change shrinks the tree, so the loop ends; the cap only guards against
    // a value such as NaN defeating that argument.
    constexpr int kMaxCycles = 100000;
    bool changed = false;
    for (int cycle = 0; cycle < kMaxCycles; ++cycle) {
        // These two calls do not feed the change flag, so a cycle in which nothing else acts ends
        // the loop.
        e->consolidateProductCoefficients();
        e->distributeCoefficientOverSum();
        bool c = false;
        c |= ResolveDifferences(e);
        c |= SimplifyConstant(e);
        c |= FlattenProducts(e);
        c |= SimplifyConstant(e);
        c |= ResolveDifferences(e);
        c |= FlattenSums(e);
        // Runs after flattening, so that operands lifted out of nested sums are ordered with the
        // rest. It leaves the flag alone, since a new order is not a smaller tree.
        SortOperands(e);
        c |= MergeLikeTerms(e);
        c |= ApplyPythagoreanIdentity(e);
        if (!c)
            return changed;
        changed = true;
    }
    return changed;
}

bool ResolveDifferences(Expression& e)
{
    if (e->isLeaf())
        return false;
    bool reported = false;
    if ((e->opCode == opSum || e->opCode == opDifference) && e->GetSize() == 1) {
        ResolveDifferences(e->nodes[0]);
        replaceByOnlyOperand(e);
        reported = true;
    }
    if (e->opCode == opDifference) {
        // a - 3*b becomes a + (-3)*b: the first operand keeps its sign and each later one is
        // negated. The tree keeps its size, so this is not reported.
        e->opCode = opSum;
        for (size_t i = 1; i < e->nodes.size(); ++i)
            e->nodes[i]->coefficient = -e->nodes[i]->GetCoeff();
    } else if (e->opCode == opMinus && e->GetSize() == 1) {
        const double d = e->GetExponent();
        const double c = e->GetCoeff();
        // An even exponent cancels the minus sign and an odd one moves it into the coefficient.
        // With any other exponent the sign cannot be taken out of the power, so the node stays.
        const bool even = isEvenInteger(d);
        const bool odd = isOddInteger(d);
        if (even || odd) {
            Expression only = e->nodes[0];
            const double k = only->GetCoeff() * c;
            only->coefficient = even ? k : -k;
            only->exponent = only->GetExponent() * d;
            e = only;
            reported = true;
        }
    }
    return reported;
}

bool FlattenProducts(Expression& e)
{
    bool reported = false;
    if (e->opCode == opProduct) {
        for (size_t j = 0; j < e->nodes.size(); ++j) {
            reported |= FlattenProducts(e->nodes[j]);
            if (e->nodes[j]->opCode == opProduct) {
                // Keeps the nested product within reach once its slot is deleted, as its
                // coefficient is still to be multiplied in: 2 outside and 3 inside leave 6.
                Expression inner = e->nodes[j];
                for (const auto& f : inner->nodes)
                    e->nodes.push_back(f);
                e->deleteNode(static_cast<int32_t>(j));
                e->coefficient = e->GetCoeff() * inner->GetCoeff();
                reported = true;
            }
        }
        if (e->nodes.size() == 1) {
            replaceByOnlyOperand(e);
            reported = true;
        }
    } else if (!e->isLeaf()) {
        for (auto& child : e->nodes)
            reported |= FlattenProducts(child);
    }
    e->consolidateProductCoefficients();
    return reported;
}

bool FlattenSums(Expression& e)
{
    if (e->opCode != opSum)
        return false;
    bool reported = false;
    size_t j = 0;
    // j stays put after a splice because the next operand slides into its slot, while the lifted
    // terms go to the end and are visited in turn. x + 2*(y + 3*z) becomes x + 2*y + 6*z.
    while (j < e->nodes.size()) {
        reported |= FlattenSums(e->nodes[j]);
        if (e->nodes[j]->opCode == opSum) {
            Expression inner = e->nodes[j];
            const double g = inner->GetCoeff();
            for (const auto& t : inner->nodes) {
                t->coefficient = t->GetCoeff() * g;
                e->nodes.push_back(t);
            }
            e->deleteNode(static_cast<int32_t>(j));
            reported = true;
            if (e->nodes.size() == 1) {
                replaceByOnlyOperand(e);
                return true;
            }
        } else {
            ++j;
        }
    }
    return reported;
}

// Constants come first, then variables with exponent 1, then other powers by rising exponent, then
// compound operands; equal exponents go by variable index. So y^2, x, 5, x^-1 sorts to 5, x, x^-1,
// y^2.
bool sumOperandBefore(const Expression& a, const Expression& b)
{
    if (a->isConstantLeaf() && !b->isConstantLeaf())
        return true;
    if (a->isVariableLeaf() && b->isVariableLeaf()) {
        const double ea = a->GetExponent();
        const double eb = b->GetExponent();
        if (ea == 1.0 && eb != 1.0)
            return true;
        if ((ea == 1.0) == (eb == 1.0) && ea < eb)
            return true;
        if (ea == eb && a->varIndex < b->varIndex)
            return true;
        return false;
    }
    return a->isLeaf() && !b->isLeaf();
}

// Unlike in sums, exponent 1 has no special place here: x, y^-1 sorts to y^-1, x.
bool productOperandBefore(const Expression& a, const Expression& b)
{
    if (a->isConstantLeaf() && !b->isConstantLeaf())
        return true;
    if (a->isVariableLeaf() && b->isVariableLeaf()) {
        const double ea = a->GetExponent();
        const double eb = b->GetExponent();
        if (ea < eb)
            return true;
        if (ea == eb && a->varIndex < b->varIndex)
            return true;
        return false;
    }
    return a->isLeaf() && !b->isLeaf();
}

bool SortOperands(Expression& e)
{
    if (e->isLeaf() || e->nodes.size() < 2)
        return false;
    if (e->opCode != opSum && e->opCode != opProduct)
        return false;
    for (auto& child : e->nodes)
        SortOperands(child);
    // The sort is stable, so operands the comparison cannot separate, such as two compound ones,
    // keep their order from cycle to cycle.
    if (e->opCode == opSum)
        std::stable_sort(e->nodes.begin(), e->nodes.end(), sumOperandBefore);
    else
        std::stable_sort(e->nodes.begin(), e->nodes.end(), productOperandBefore);
    return false;
}

} // namespace Ev3
