#pragma once

#include <memory>

namespace input {
class RobinConditionParameters;
}

namespace fem {

// The flux of a Robin boundary as a function of the local solution value, with its derivative.
class RobinBaseFunction {
public:
    virtual ~RobinBaseFunction() = default;
    virtual double getValue(double x) const = 0;
    virtual double getDerivative(double x) const = 0;
};

// The function of the record's type; std::runtime_error for an unknown type.
std::unique_ptr<RobinBaseFunction> createRobinFunction(const input::RobinConditionParameters& parameters);

} // namespace fem
