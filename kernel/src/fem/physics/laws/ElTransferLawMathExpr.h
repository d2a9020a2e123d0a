#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fem/physics/laws/ElTransferLaw.h"

class ExpressionParserInterface;

namespace fem {

// j(V) given as a user expression in the potential parameter. Every OpenMP thread evaluates
// its own parser through its own bound variable, so no lock is taken.
class ElTransferLawMathExpr : public ElTransferLaw {
public:
    // The expression engine's std::runtime_error when the expression cannot be compiled or derived.
    ElTransferLawMathExpr(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                          const input::TimeIntegrationParameters& timeIntegration);
    ~ElTransferLawMathExpr() override;

    // voltageChange is not used: the law has no capacitive term.
    double getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const override;
    double getCurrentDensityDerivative(double voltage, int meshIdentifier) const override;

    std::size_t getNumberOfThreadParsers() const { return threadParsers.size(); }

    struct ThreadParser {
        std::shared_ptr<ExpressionParserInterface> parser;
        std::shared_ptr<double> variable;
    };

    std::string subdomainName;
    std::vector<ThreadParser> threadParsers;

private:
    // std::logic_error for a thread number beyond the table made at construction.
    const ThreadParser& parserOfThisThread() const;
};

} // namespace fem
