#pragma once

#include "expression/ev3/Expression.h"

namespace Ev3 {

// Copying builders: the result holds deep copies of the operands (used by differentiation).
Expression operator+(Expression a, Expression b);
Expression operator-(Expression a, Expression b);
Expression operator-(Expression a);
Expression operator*(Expression a, Expression b);
Expression operator/(Expression a, Expression b);
Expression operator^(Expression a, Expression b);

// Linking builders: the result reuses the operand nodes (used by the text parser).
Expression SumLink(Expression a, Expression b);
Expression DifferenceLink(Expression a, Expression b);
Expression MinusLink(Expression a);
Expression ProductLink(Expression a, Expression b);
Expression FractionLink(Expression a, Expression b);
Expression PowerLink(Expression a, Expression b);

// Whether (c*x^e)^b may be written as c^b*x^(e*b) for every real x where the left side is defined.
bool canFoldVariablePower(double c, double e, double b);

} // namespace Ev3
