/*
 * Declares the tree node that Expression handles share. A node is a constant, a variable or an
 * operation on its children, and carries a coefficient in each case. The fields are public and
 * edited in place, so code that must not disturb other holders of a node works on a deepCopy
 * first.
 */
#pragma once

#include "expression/ev3/Expression.h"
#include "expression/ev3/OpCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ev3 {

class ExpressionNode {
public:
    ExpressionNode() = default;
    ExpressionNode(const ExpressionNode&) = default; // shallow: children shared
    ExpressionNode& operator=(const ExpressionNode&) = default;
    ~ExpressionNode();

    int32_t opCode = opConstant;
    int32_t dependency = 0;
    double constant = 0.0;
    int32_t varIndex = -1;
    std::string varName;
    // A constant leaf is worth coefficient * constant^exponent; a variable leaf stands for
    // coefficient * x^exponent.
    double coefficient = 1.0;
    double exponent = 1.0;
    std::vector<Expression> nodes;

    bool isConstantLeaf() const { return opCode == opConstant; }
    bool isVariableLeaf() const { return opCode == opVariable; }
    bool isLeaf() const { return opCode == opConstant || opCode == opVariable; }

    double GetValue() const;
    double GetCoeff() const;
    double GetExponent() const;
    int32_t GetSize() const { return static_cast<int32_t>(nodes.size()); }

    bool IsZero() const;
    bool isConstantEqualTo(double x) const;
    bool isConstantLessThan(double x) const;
    bool equals(const Expression& other) const;
    bool equalsIgnoringCoefficient(const Expression& other) const;
    bool dependsOn(int32_t var) const;

    void consolidateProductCoefficients();
    void distributeCoefficientOverSum();
    void distributeCoefficientOverProduct();
    void setToZero();
    void setToOne();
    std::string getVarName() const { return varName; }

    // The returned handle shares the child, so edits through it change this tree; GetCopyOfNode
    // gives an independent subtree.
    Expression GetNode(int32_t i) const;
    // Points into the nodes vector, so adding or deleting children can invalidate it.
    Expression* GetNodePtr(int32_t i);
    Expression GetCopyOfNode(int32_t i) const;
    bool deleteNode(int32_t i);
    void addNode(const Expression& e) { nodes.push_back(e); }
    void addCopyOfNode(const Expression& e) { nodes.push_back(e.deepCopy()); }

private:
    void checkIndex(int32_t i, const char* operation, int32_t emptyCode, int32_t rangeCode) const;
};

bool isEvenInteger(double x);
bool isOddInteger(double x);

// Turn a node into a plain constant leaf of value v (coefficient 1, exponent 1, no children).
void makePlainConstant(ExpressionNode& node, double v);

} // namespace Ev3
