#pragma once

#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "la/LinearSolver.h"

namespace input {
class SimulationParameters;
} // namespace input

namespace storage {
class Container;
} // namespace storage

namespace solve {

using Containers = std::vector<std::shared_ptr<storage::Container>>;

// One solver block's system as its block solver sees it: the system at a point of a time step,
// and where the block's values are kept between solves.
class BlockSystem {
public:
    virtual ~BlockSystem() = default;

    // The block's values become x, with the constrained unknowns at their prescribed values;
    // then negativeResidual is -F(x) (0 in constrained rows) and jacobian F'(x) (identity rows for
    // constrained unknowns). x comes back as the point that was evaluated.
    virtual void evaluate(unsigned timeStep, const input::SimulationParameters& parameters, Eigen::VectorXd& x,
                          Eigen::VectorXd& negativeResidual, la::SparseMatrix& jacobian) = 0;
    // The same negative residual alone, to the same bits; by default the whole evaluation into a
    // matrix of its own. A system with a residual-only assembly overrides it.
    virtual void evaluateResidual(unsigned timeStep, const input::SimulationParameters& parameters,
                                  Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual)
    {
        la::SparseMatrix jacobian;
        evaluate(timeStep, parameters, x, negativeResidual, jacobian);
    }

    // The block's present values.
    virtual Eigen::VectorXd values() const = 0;
    virtual void store(const Eigen::VectorXd& x) = 0;

    // The present values as result containers (none for a system that stores nothing).
    virtual Containers containers() const { return {}; }

    // The error text for a system that is not finite at the start point, where it sits.
    virtual std::string nonFiniteEntry(const la::SparseMatrix& /*a*/, const Eigen::VectorXd& /*b*/) const
    {
        return "the assembled system holds a non-finite entry";
    }
};

} // namespace solve
