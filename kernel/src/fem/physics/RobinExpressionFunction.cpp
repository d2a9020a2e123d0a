#include "fem/physics/RobinExpressionFunction.h"

#include <omp.h>

#include <stdexcept>
#include <string>

#include "expression/ExpressionParserSymbolicDiff.h"

namespace fem {

RobinExpressionFunction::RobinExpressionFunction(const input::RobinConditionParameters::ExpressionParameters& p)
{
    const int threads = omp_get_max_threads();
    threadParsers.reserve(static_cast<std::size_t>(threads > 0 ? threads : 1));
    for (int t = 0; t < threads || t == 0; ++t) {
        auto parser = std::make_shared<ExpressionParserSymbolicDiff>();
        auto variable = std::make_shared<double>(0.0);
        parser->setConstant("eps0", 8.854187817e-12);
        parser->setConstant("q", 1.60217653e-19);
        parser->setConstant("kb", 1.38064852e-23);
        parser->setConstant("c", 299792458);
        parser->setConstant("h", 6.62606896e-34);
        parser->setConstant("emass", 9.1e-31);
        for (const auto& parameter : p.parameters)
            parser->setConstant(parameter.parametername, parameter.value);
        parser->bindParameter(p.solutionParamName, variable.get());
        parser->parseExpression(p.expression, p.solutionParamName, true);
        threadParsers.push_back({parser, variable});
    }
}

RobinExpressionFunction::~RobinExpressionFunction() = default;

const RobinExpressionFunction::ThreadParser& RobinExpressionFunction::parserOfThisThread() const
{
    const int thread = omp_get_thread_num();
    if (thread < 0 || static_cast<std::size_t>(thread) >= threadParsers.size())
        throw std::logic_error("RobinExpressionFunction: OpenMP thread " + std::to_string(thread) +
                               " has no parser (" + std::to_string(threadParsers.size()) +
                               " were made for the maximum thread count at construction)");
    return threadParsers[static_cast<std::size_t>(thread)];
}

double RobinExpressionFunction::getValue(double x) const
{
    const ThreadParser& entry = parserOfThisThread();
    *entry.variable = x;
    return entry.parser->getValue();
}

double RobinExpressionFunction::getDerivative(double x) const
{
    const ThreadParser& entry = parserOfThisThread();
    *entry.variable = x;
    return entry.parser->getDerivative();
}

} // namespace fem
