#pragma once

#include <cstdint>
#include <memory>

namespace Ev3 {

class ExpressionNode;

// Counted shared handle to one tree node. Copying a handle shares the node, so an
// in-place change made through one handle is seen by every sharer.
class Expression {
public:
    Expression();
    explicit Expression(double value);

    ExpressionNode* operator->() const { return node_.get(); }
    ExpressionNode& operator*() const { return *node_; }
    ExpressionNode* get() const { return node_.get(); }
    bool sharesNodeWith(const Expression& other) const { return node_ == other.node_; }
    long useCount() const { return node_.use_count(); }

    // Replace the held node by a deep copy of other's tree.
    void SetToCopyOf(const Expression& other);
    Expression deepCopy() const;

    // Limits the nodes this thread may create until cleared (a negative limit clears it); past
    // the limit node creation throws ErrNotPermitted, so a huge derivation ends instead of running on.
    static void setNodeBudget(long long nodes);

    // Symbolic derivative with respect to the variable numbered var; the input is not changed.
    static Expression Diff(const Expression& expression, int32_t var);

private:
    explicit Expression(std::shared_ptr<ExpressionNode> node) : node_(std::move(node)) {}
    friend class ExpressionNode;

    std::shared_ptr<ExpressionNode> node_;
};

// Diff followed by Simplify, used for every operand derivative.
Expression DiffSimplified(const Expression& expression, int32_t var);

} // namespace Ev3
