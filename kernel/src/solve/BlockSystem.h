#pragma once

#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "nls/NonlinearProblem.h"

namespace input {
class SimulationParameters;
} // namespace input

namespace storage {
class Container;
} // namespace storage

namespace solve {

using Containers = std::vector<std::shared_ptr<storage::Container>>;

// One solver block's system as its block solver sees it: the problem at a point, and where the
// block's values and their last update are kept between solves.
class BlockSystem : public nls::NonlinearProblem {
public:
    // The time step and parameters the following evaluations are made for.
    virtual void setTimeStep(unsigned /*timeStep*/, const input::SimulationParameters& /*parameters*/) {}

    // The block's present values, and the last step that led to them.
    virtual Eigen::VectorXd values() const = 0;
    virtual void store(const Eigen::VectorXd& x) = 0;
    virtual Eigen::VectorXd update() const = 0;
    virtual void storeUpdate(const Eigen::VectorXd& step) = 0;

    // The present values as result containers (none for a system that stores nothing).
    virtual Containers containers() const { return {}; }

    // The error text for a system that is not finite at the start point, where it sits.
    virtual std::string nonFiniteEntry(const nls::SparseMatrix& /*a*/, const Eigen::VectorXd& /*b*/) const
    {
        return "the assembled system holds a non-finite entry";
    }
};

} // namespace solve
