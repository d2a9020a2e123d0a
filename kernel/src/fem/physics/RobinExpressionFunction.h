#pragma once

#include <memory>
#include <vector>

#include "fem/physics/RobinBaseFunction.h"
#include "input/RobinConditionParameters.h"

class ExpressionParserInterface;

namespace fem {

// A flux given as a user expression in the solution value. Every OpenMP thread
// evaluates its own parser with its own bound variable, so no lock is taken.
class RobinExpressionFunction : public RobinBaseFunction {
public:
    explicit RobinExpressionFunction(const input::RobinConditionParameters::ExpressionParameters& parameters);
    ~RobinExpressionFunction() override;

    double getValue(double x) const override;
    double getDerivative(double x) const override;

    std::size_t getNumberOfThreadParsers() const { return threadParsers.size(); }

private:
    struct ThreadParser {
        std::shared_ptr<ExpressionParserInterface> parser;
        std::shared_ptr<double> variable;
    };

    // The entry of the calling thread; std::logic_error for a thread number beyond the table.
    const ThreadParser& parserOfThisThread() const;

    std::vector<ThreadParser> threadParsers;
};

} // namespace fem
