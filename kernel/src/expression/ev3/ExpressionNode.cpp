/*
 * Implements evaluation, comparison, in-place rewriting and child access for expression tree
 * nodes. A node's coefficient is kept apart from its operation, and the rewriting methods move it
 * between a sum or product and its children. They change child nodes directly, so every handle
 * sharing such a child sees the change. Zero and equality tests against a number allow a
 * tolerance, while comparison of two trees is exact.
 */
#include "expression/ev3/ExpressionNode.h"

#include "expression/ev3/ErrNotPermitted.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace Ev3 {

ExpressionNode::~ExpressionNode()
{
    // Release the subtree iteratively: a recursive release of a long chain would overflow the stack.
    if (nodes.empty())
        return;
    std::vector<Expression> pending = std::move(nodes);
    nodes.clear();
    while (!pending.empty()) {
        Expression e = std::move(pending.back());
        pending.pop_back();
        // A use count of 1 means this handle is the last owner, so its children are moved to the
        // work list first. The node then dies with no children and its destructor returns at once.
        // A node still shared elsewhere only loses one reference.
        if (e.get() != nullptr && e.useCount() == 1 && !e->nodes.empty()) {
            for (auto& child : e->nodes)
                pending.push_back(std::move(child));
            e->nodes.clear();
        }
    }
}

// The coefficient stays outside the power: constant 2, exponent 2 and coefficient 3 give 12, not
// 36. For a node that is not a constant this returns the raw constant field, so callers should
// check the operation first.
double ExpressionNode::GetValue() const
{
    if (opCode != opConstant)
        return constant;
    const double e = exponent;
    if (e == 1.0)
        return coefficient * constant;
    if (e == 2.0)
        return constant * coefficient * constant;
    return std::pow(constant, e) * coefficient;
}

double ExpressionNode::GetCoeff() const { return coefficient; }

double ExpressionNode::GetExponent() const { return exponent; }

bool ExpressionNode::IsZero() const { return opCode == opConstant && std::fabs(GetValue()) < kEpsilon; }

bool ExpressionNode::isConstantEqualTo(double x) const
{
    return opCode == opConstant && std::fabs(x - GetValue()) < kEpsilon;
}

// The bound is x + kEpsilon, so a constant equal to x also passes.
bool ExpressionNode::isConstantLessThan(double x) const { return opCode == opConstant && GetValue() < x + kEpsilon; }

bool ExpressionNode::equals(const Expression& other) const
{
    const ExpressionNode& b = *other;
    // Constants compare by value, however it is split: 2*3 equals 1*6.
    if (opCode == opConstant && b.opCode == opConstant)
        return GetValue() == b.GetValue();
    return equalsIgnoringCoefficient(other) && GetCoeff() == b.GetCoeff();
}

bool ExpressionNode::equalsIgnoringCoefficient(const Expression& other) const
{
    const ExpressionNode& b = *other;
    if (isLeaf() && b.isLeaf()) {
        if (opCode != b.opCode)
            return false;
        // Any two constants match here, whatever their values.
        if (opCode == opConstant)
            return true;
        return varIndex == b.varIndex && GetExponent() == b.GetExponent();
    }
    if (isLeaf() != b.isLeaf())
        return false;
    if (opCode != b.opCode || nodes.size() != b.nodes.size() || GetExponent() != b.GetExponent())
        return false;
    // Only the top coefficient is ignored; children must match in order, coefficients included.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i]->equals(b.nodes[i]))
            return false;
    return true;
}

bool ExpressionNode::dependsOn(int32_t var) const
{
    if (opCode == opVariable)
        return varIndex == var;
    if (opCode == opConstant)
        return false;
    for (const auto& child : nodes)
        if (child->dependsOn(var))
            return true;
    return false;
}

void ExpressionNode::consolidateProductCoefficients()
{
    if (opCode != opProduct)
        return;
    double c = GetCoeff();
    for (auto& child : nodes) {
        // Gathers the factors' coefficients into the product: 2*(3*x)*(4*y) becomes 24*(x*y). A
        // zero total turns the whole node into the constant 0.
        c *= child->GetCoeff();
        child->coefficient = 1.0;
    }
    if (c == 0.0)
        setToZero();
    else
        coefficient = c;
}

void ExpressionNode::distributeCoefficientOverSum()
{
    if (opCode != opSum)
        return;
    const double c = GetCoeff();
    if (c == 1.0)
        return;
    coefficient = 1.0;
    for (auto& child : nodes) {
        child->coefficient = child->GetCoeff() * c;
        // A nested sum passes its scaled coefficient further down, and other nodes return at once.
        // So 2*(x + 3*(y + z)) becomes 2*x + (6*y + 6*z).
        child->distributeCoefficientOverSum();
    }
}

void ExpressionNode::distributeCoefficientOverProduct()
{
    if (opCode != opProduct || nodes.empty())
        return;
    const double c = GetCoeff();
    if (c == 1.0)
        return;
    coefficient = 1.0;
    // Only one factor may take the coefficient; scaling all n of them would multiply the product
    // by c^n.
    nodes[0]->coefficient = nodes[0]->GetCoeff() * c;
}

// varIndex, varName and dependency keep their old values.
void ExpressionNode::setToZero()
{
    nodes.clear();
    opCode = opConstant;
    constant = 0.0;
    coefficient = 1.0;
    exponent = 1.0;
}

void ExpressionNode::setToOne()
{
    setToZero();
    constant = 1.0;
}

void ExpressionNode::checkIndex(int32_t i, const char* operation, int32_t emptyCode, int32_t rangeCode) const
{
    if (nodes.empty())
        throw ErrNotPermitted(emptyCode, "Tree", operation, "nodes.size()==0", "vector of nodes is empty");
    if (i < 0 || static_cast<size_t>(i) >= nodes.size())
        throw ErrNotPermitted(rangeCode, "Tree", operation, "i>=nodes.size()", "not enough nodes in vector");
}

Expression ExpressionNode::GetNode(int32_t i) const
{
    checkIndex(i, "GetNode", 30, 32);
    return nodes[static_cast<size_t>(i)];
}

Expression* ExpressionNode::GetNodePtr(int32_t i)
{
    checkIndex(i, "GetNodePtr", 33, 34);
    return &nodes[static_cast<size_t>(i)];
}

Expression ExpressionNode::GetCopyOfNode(int32_t i) const
{
    checkIndex(i, "GetCopyOfNode", 31, 35);
    return nodes[static_cast<size_t>(i)].deepCopy();
}

bool ExpressionNode::deleteNode(int32_t i)
{
    // Unlike the getters, a bad index is reported by the return value and not by an exception.
    if (i < 0 || static_cast<size_t>(i) >= nodes.size())
        return false;
    nodes.erase(nodes.begin() + i);
    return true;
}

bool isEvenInteger(double x)
{
    const double a = std::fabs(x);
    const double r = std::round(a);
    // The negated comparison also rejects NaN and infinities, whose difference is NaN. A value
    // such as 4.000000001 is within the tolerance and counts as 4.
    if (!(std::fabs(a - r) < 1e-8))
        return false;
    return std::fmod(std::round(x), 2.0) == 0.0;
}

bool isOddInteger(double x)
{
    const double a = std::fabs(x);
    const double r = std::round(a);
    if (!(std::fabs(a - r) < 1e-8))
        return false;
    // A negative odd value leaves the remainder -1 and so does not count as odd.
    return std::fmod(std::round(x), 2.0) == 1.0;
}

void makePlainConstant(ExpressionNode& node, double v)
{
    node.setToZero();
    node.constant = v;
}

} // namespace Ev3
