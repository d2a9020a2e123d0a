/*
 * Holds the default pair evaluation and the factory, through which callers get a parser without
 * naming its class.
 */
#include "expression/ExpressionParserInterface.h"

#include "expression/ExpressionParserSymbolicDiff.h"

#include <stdexcept>

ExpressionParserInterface::~ExpressionParserInterface() = default;

// Goes through the two virtual getters, so an implementation gets this for free and may override
// it to share work.
std::pair<double, double> ExpressionParserInterface::getValueAndDerivative() const
{
    const double derivative = getDerivative();
    const double value = getValue();
    return {value, derivative};
}

std::shared_ptr<ExpressionParserInterface> createExpressionParser(const std::string& kind)
{
    if (kind == "epsymbolicdiff")
        return std::make_shared<ExpressionParserSymbolicDiff>();
    throw std::runtime_error("createExpressionParser--> unknown expression parser kind '" + kind + "'");
}
