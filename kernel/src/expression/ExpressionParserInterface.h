#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A law given as an expression in one solution quantity and named parameters: value and
// derivative with respect to that quantity, compiled once and evaluated many times.
class ExpressionParserInterface {
public:
    virtual ~ExpressionParserInterface();

    virtual void parseExpression(const std::string& expression, const std::string& variable, bool withDerivative) = 0;
    virtual std::vector<std::string> getParameterList() = 0;
    virtual void setParameter(const std::string& name, double value, bool isConstant) = 0;
    virtual void bindParameter(const std::string& name, double* value) = 0;
    virtual double getValue() const = 0;
    virtual double getDerivative() const = 0;
    // (value, derivative); the derivative is evaluated first.
    virtual std::pair<double, double> getValueAndDerivative() const;
};

// "epsymbolicdiff" gives an ExpressionParserSymbolicDiff; any other kind is refused.
std::shared_ptr<ExpressionParserInterface> createExpressionParser(const std::string& kind);
