/*
 * Checks the norm and the measure chosen in the input, then passes the vectors on to the general
 * norm function. Both checks come first because the values are afterwards cast without any test.
 */
#include "solve/BlockConvergenceNorm.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "core/logging/LogService.h"
#include "nls/ConvergenceNorm.h"

namespace solve {

namespace {

// The same text goes to the log and into the exception, so it is logged even if a caller swallows
// the exception.
[[noreturn]] void refuse(const std::string& text)
{
    logging::LogService::log(text);
    throw std::invalid_argument(text);
}

[[noreturn]] void refuseType(const char* operation)
{
    std::ostringstream s;
    s << "Error: Please specify a valid convergence type!;"
      << "In LinearSolver::" << operation << "(... " << std::endl;
    refuse(s.str());
}

} // namespace

double blockConvergenceNorm(const input::ConvergenceParameters& parameters,
                            const Eigen::Ref<const Eigen::VectorXd>& residual,
                            const Eigen::Ref<const Eigen::VectorXd>& update,
                            const Eigen::Ref<const Eigen::VectorXd>& solution)
{
    const input::ConvergenceType type = parameters.type;
    const char* operation = nullptr;
    // Besides naming the norm for the error text, operation serves as the validity flag: it stays
    // null for a value outside the four cases.
    switch (parameters.norm) {
    case input::NormType::L1: operation = "getL1Norm"; break;
    case input::NormType::L2: operation = "getL2Norm"; break;
    case input::NormType::LMax: operation = "getLMaxNorm"; break;
    case input::NormType::RMS: operation = "getRMSNorm"; break;
    }
    // The texts keep the names users have seen in their logs.
    if (operation == nullptr) {
        std::ostringstream s;
        s << "Error: Only the ConvergenceNorm::L1, L2, Lmax and RMS norms are currently supported!;"
          << "In LinearSolver::getNorm(... " << std::endl;
        refuse(s.str());
    }
    switch (type) {
    case input::ConvergenceType::AbsoluteResidual:
    case input::ConvergenceType::RelativeResidual:
    case input::ConvergenceType::AbsoluteSolutionUpdate:
    case input::ConvergenceType::RelativeSolutionUpdate: break;
    default: refuseType(operation);
    }
    // The casts carry over bare numbers, so the enumerators of the input and nls types must keep
    // matching values.
    return nls::convergenceNorm(static_cast<nls::Norm>(parameters.norm), static_cast<nls::Measure>(type), residual,
                                update, solution);
}

} // namespace solve
