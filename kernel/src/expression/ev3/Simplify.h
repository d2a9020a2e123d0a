#pragma once

#include "expression/ev3/Expression.h"

namespace Ev3 {

// Rewrites the tree in place into a smaller one of the same value; true when anything changed.
bool Simplify(Expression& e);

bool ResolveDifferences(Expression& e);
bool SimplifyConstant(Expression& e);
bool FlattenProducts(Expression& e);
bool FlattenSums(Expression& e);
bool SortOperands(Expression& e);
bool MergeLikeTerms(Expression& e);
bool ApplyPythagoreanIdentity(Expression& e);

bool sumOperandBefore(const Expression& a, const Expression& b);
bool productOperandBefore(const Expression& a, const Expression& b);

// Replace the node held by e by its only operand, carrying the coefficient over.
void replaceByOnlyOperand(Expression& e);

} // namespace Ev3
