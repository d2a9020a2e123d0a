/*
 * Declares the builders that put a one-argument function on top of an expression, in two families
 * that differ in ownership. The copying family deep-copies its argument, so the caller's tree
 * stays independent of the result. The linking family reuses the argument's node and, if that node
 * is a constant, overwrites it with the function's value. Both families fold constants at once and
 * throw ErrNotPermitted when a tested domain is violated. functionLink picks a linking builder by
 * code and returns the argument itself for codes it does not handle.
 */
#pragma once

#include "expression/ev3/Expression.h"

#include <cstdint>

namespace Ev3 {

// Copying function builders (differentiation).
Expression Sin(Expression a);
Expression Cos(Expression a);
Expression Sinh(Expression a);
Expression Cosh(Expression a);
Expression Log(Expression a);
Expression Exp(Expression a);
Expression Sqrt(Expression a);
Expression BesselJ0(Expression a);
Expression BesselJ1(Expression a);
Expression BesselY0(Expression a);
Expression BesselY1(Expression a);
Expression Sign(Expression a);

// Linking function builders (text parser).
Expression SinLink(Expression a);
Expression CosLink(Expression a);
Expression TanLink(Expression a);
Expression AsinLink(Expression a);
Expression AcosLink(Expression a);
Expression AtanLink(Expression a);
Expression SinhLink(Expression a);
Expression CoshLink(Expression a);
Expression TanhLink(Expression a);
Expression AsinhLink(Expression a);
Expression AcoshLink(Expression a);
Expression AtanhLink(Expression a);
Expression Log2Link(Expression a);
Expression Log10Link(Expression a);
Expression LogLink(Expression a);
Expression LngammaLink(Expression a);
Expression GammaLink(Expression a);
Expression ExpLink(Expression a);
Expression ErfLink(Expression a);
Expression ErfcLink(Expression a);
Expression SqrtLink(Expression a);
Expression CbrtLink(Expression a);
Expression BesselJ0Link(Expression a);
Expression BesselJ1Link(Expression a);
Expression BesselY0Link(Expression a);
Expression BesselY1Link(Expression a);
Expression SignLink(Expression a);
Expression RintLink(Expression a);
Expression AbsLink(Expression a);

// The linking builder for an operator code, as the parser uses it.
Expression functionLink(int32_t opCode, Expression a);

} // namespace Ev3
