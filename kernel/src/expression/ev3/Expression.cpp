/*
 * Creates and deep-copies the tree nodes behind Expression handles. The constructors and deepCopy
 * obtain nodes through makeNode, which charges each one to the calling thread's limit, so copying
 * a large tree can throw too.
 */
#include "expression/ev3/Expression.h"

#include "expression/ev3/ErrNotPermitted.h"
#include "expression/ev3/ExpressionNode.h"

#include <utility>
#include <vector>

namespace Ev3 {
namespace {

// -1 means no limit; 0 means used up, so the next creation throws.
thread_local long long nodeBudget = -1;

std::shared_ptr<ExpressionNode> makeNode()
{
    if (nodeBudget >= 0) {
        if (nodeBudget == 0)
            throw ErrNotPermitted(26, "Expression", "Diff", "node budget", "expression too large to differentiate");
        --nodeBudget;
    }
    return std::make_shared<ExpressionNode>();
}

std::shared_ptr<ExpressionNode> makeNode(const ExpressionNode& from)
{
    std::shared_ptr<ExpressionNode> n = makeNode();
    *n = from;
    return n;
}

} // namespace

void Expression::setNodeBudget(long long nodes) { nodeBudget = nodes < 0 ? -1 : nodes; }

Expression::Expression() : node_(makeNode()) {}

Expression::Expression(double value) : node_(makeNode()) { node_->constant = value; }

Expression Expression::deepCopy() const
{
    // Iterative so that very deep trees cannot exhaust the stack.
    Expression root(makeNode(*node_));
    std::vector<ExpressionNode*> pending{root.get()};
    while (!pending.empty()) {
        ExpressionNode* n = pending.back();
        pending.pop_back();
        for (auto& child : n->nodes) {
            // A freshly copied node still shares its children with the source, so each handle is
            // replaced before that child's own children are visited.
            child = Expression(makeNode(*child.node_));
            pending.push_back(child.get());
        }
    }
    return root;
}

void Expression::SetToCopyOf(const Expression& other)
{
    // Copying first leaves the current node in place if the copy throws.
    Expression copy = other.deepCopy();
    node_ = std::move(copy.node_);
}

} // namespace Ev3
