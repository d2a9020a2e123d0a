#include "fem/physics/laws/ElTransferLawMathExpr.h"

#include <omp.h>

#include <stdexcept>

#include "expression/ExpressionParserSymbolicDiff.h"

namespace fem {

ElTransferLawMathExpr::ElTransferLawMathExpr(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                                             const input::TimeIntegrationParameters& timeIntegration)
    : ElTransferLaw(subdomain, timeIntegration), subdomainName(subdomain.subdomainName)
{
    const auto& p = subdomain.mathExprParameters;
    for (const auto& parameter : p.parameters)
        requireFinite(parameter.value, "math-expression", subdomainName, parameter.parametername);
    const int threads = omp_get_max_threads();
    threadParsers.reserve(static_cast<std::size_t>(threads > 0 ? threads : 1));
    for (int t = 0; t < threads || t == 0; ++t) {
        auto parser = std::make_shared<ExpressionParserSymbolicDiff>();
        auto variable = std::make_shared<double>(0.0);
        for (const auto& parameter : p.parameters)
            parser->setConstant(parameter.parametername, parameter.value);
        parser->bindParameter(p.potentialParamName, variable.get());
        parser->parseExpression(p.mathExpression, p.potentialParamName, true);
        threadParsers.push_back({parser, variable});
    }
}

ElTransferLawMathExpr::~ElTransferLawMathExpr() = default;

const ElTransferLawMathExpr::ThreadParser& ElTransferLawMathExpr::parserOfThisThread() const
{
    const int thread = omp_get_thread_num();
    if (thread < 0 || static_cast<std::size_t>(thread) >= threadParsers.size())
        throw std::logic_error("ElTransferLawMathExpr: OpenMP thread " + std::to_string(thread) + " has no parser (" +
                               std::to_string(threadParsers.size()) +
                               " were made for the maximum thread count at construction)");
    return threadParsers[static_cast<std::size_t>(thread)];
}

double ElTransferLawMathExpr::getCurrentDensity(double voltage, double, int meshIdentifier) const
{
    const ThreadParser& entry = parserOfThisThread();
    *entry.variable = voltage;
    return sheetSign(meshIdentifier) * entry.parser->getValue();
}

double ElTransferLawMathExpr::getCurrentDensityDerivative(double voltage, int) const
{
    const ThreadParser& entry = parserOfThisThread();
    *entry.variable = voltage;
    return entry.parser->getDerivative();
}

} // namespace fem
