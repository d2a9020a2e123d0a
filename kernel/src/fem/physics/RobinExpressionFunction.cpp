/*
 * Evaluates a user-written flux expression and its derivative with a separate parser for each
 * OpenMP thread number. A value reaches a parser through a bound variable, so evaluation is a
 * write followed by a read, and threads sharing one parser would overwrite each other's x. The
 * constructor makes all parsers; getValue() and getDerivative() pick one by thread number.
 */
#include "fem/physics/RobinExpressionFunction.h"

#include "core/PhysicalConstants.h"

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
        parser->setConstant("eps0", constants::vacuumPermittivity);
        parser->setConstant("q", constants::elementaryCharge);
        parser->setConstant("kb", constants::boltzmann);
        parser->setConstant("c", constants::speedOfLight);
        parser->setConstant("h", constants::planck);
        parser->setConstant("emass", constants::electronMass);
        for (const auto& parameter : p.parameters)
            parser->setConstant(parameter.parametername, parameter.value);
        // The parser gets the raw address, so the shared pointer is stored beside it in
        // threadParsers to keep the double alive and in place.
        parser->bindParameter(p.solutionParamName, variable.get());
        parser->parseExpression(p.expression, p.solutionParamName, true);
        threadParsers.push_back({parser, variable});
    }
}

RobinExpressionFunction::~RobinExpressionFunction() = default;

const RobinExpressionFunction::ThreadParser& RobinExpressionFunction::parserOfThisThread() const
{
    // Outside a parallel region the number is 0, so serial code uses the first parser.
    const int thread = omp_get_thread_num();
    // The thread count can be raised after construction; a thread beyond the parsers made is
    // refused rather than reading past the end.
    if (thread < 0 || static_cast<std::size_t>(thread) >= threadParsers.size())
        throw std::logic_error("RobinExpressionFunction: OpenMP thread " + std::to_string(thread) + " has no parser (" +
                               std::to_string(threadParsers.size()) +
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
