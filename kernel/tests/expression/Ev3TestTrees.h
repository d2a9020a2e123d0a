/*
 * Builds expression trees for the tests in one nested call, giving each new node its operator,
 * coefficient and, for leaves, exponent.
 */
#pragma once

#include "expression/ev3/ExpressionNode.h"

#include <initializer_list>
#include <string>

// Small tree makers for the tests: x is variable 1, y 2, z 3, w 4.
namespace ev3test {

inline Ev3::Expression var(int index, double coefficient = 1.0, double exponent = 1.0)
{
    static const char* names[] = {"?", "x", "y", "z", "w"};
    Ev3::Expression e;
    e->opCode = Ev3::opVariable;
    e->varIndex = index;
    // The "?" entry lets index 1 select "x"; an index outside 1 to 4 is named "v".
    e->varName = index >= 1 && index <= 4 ? names[index] : "v";
    e->coefficient = coefficient;
    e->exponent = exponent;
    return e;
}

inline Ev3::Expression cst(double v, double coefficient = 1.0, double exponent = 1.0)
{
    Ev3::Expression e(v);
    e->coefficient = coefficient;
    e->exponent = exponent;
    return e;
}

inline Ev3::Expression op(int code, std::initializer_list<Ev3::Expression> children, double coefficient = 1.0)
{
    Ev3::Expression e;
    e->opCode = code;
    e->coefficient = coefficient;
    // Copying an Expression shares its node, so a child stays reachable through the caller's
    // handle.
    for (const auto& c : children)
        e->nodes.push_back(c);
    return e;
}

} // namespace ev3test
