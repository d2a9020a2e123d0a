#pragma once

#include "expression/ev3/Expression.h"

#include <ostream>
#include <string>

namespace Ev3 {

class ExpressionNode;

// Fully bracketed infix text; numbers in the shortest form that reads back to the same double.
std::string toString(const Expression& e);
std::ostream& printNode(std::ostream& os, const ExpressionNode& node);
std::ostream& printExpression(std::ostream& os, const Expression& e);
std::ostream& printLeaf(std::ostream& os, const ExpressionNode& leaf);

std::string formatNumber(double v);
const char* operatorName(int32_t opCode);

} // namespace Ev3
