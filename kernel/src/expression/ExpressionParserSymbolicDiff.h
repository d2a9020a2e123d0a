/*
 * Declares the expression parser that pairs a compiled value with a compiled symbolic derivative.
 * Ev3 is only forward declared, so users of this header do not pull in its tree types.
 */
#pragma once

#include "expression/CompiledExpression.h"
#include "expression/ExpressionParserInterface.h"

#include <map>
#include <string>
#include <vector>

namespace Ev3 {
class InfixParser;
}

// Compiles the expression for evaluation and derives it symbolically once; afterwards every
// call is one compiled evaluation, with no symbolic work, allocation or lock.
class ExpressionParserSymbolicDiff : public ExpressionParserInterface {
public:
    ExpressionParserSymbolicDiff();
    ~ExpressionParserSymbolicDiff() override;

    void parseExpression(const std::string& expression, const std::string& variable, bool withDerivative) override;
    std::vector<std::string> getParameterList() override;
    void setParameter(const std::string& name, double value, bool isConstant) override;
    void bindParameter(const std::string& name, double* value) override;
    double getValue() const override;
    double getDerivative() const override;

    void setVariable(const std::string& name, double value);
    void setConstant(const std::string& name, double value);
    bool isConstant(const std::string& name) const;
    bool isVariable(const std::string& name) const;

    // The derivative text that parseExpression compiles.
    std::string deriveExpression(const std::string& expression, const std::string& variable);

private:
    void registerSymbols(CompiledExpression::SymbolTable& table);
    void registerBuiltinSymbols(CompiledExpression::SymbolTable& table) const;
    void registerEv3Variables(Ev3::InfixParser& parser) const;

    // Both hold addresses into variablesMap_ and of the caller's doubles. Their move-only type
    // also rules out copying this class, which would leave a copy reading the original's
    // variables.
    CompiledExpression valueExpression_;
    CompiledExpression derivativeExpression_;
    // Entries are updated in place, since compiled expressions read them by address.
    std::map<std::string, double> variablesMap_;
    std::map<std::string, double> constantsMap_;
    // The doubles belong to the caller and are never freed here.
    std::map<std::string, double*> ptrsMap_;
    // Map nodes taken out of variablesMap_ by bindParameter(); they are kept until destruction
    // because an older compiled expression may still read them.
    std::vector<std::map<std::string, double>::node_type> retiredVariables_;
};
