#pragma once

#include <memory>

#include "fem/assembly/AssemblyProblem.h"
#include "fem/assembly/SystemAssembly.h"
#include "solve/BlockSystem.h"

namespace fem {
class Discretization;
} // namespace fem

namespace solve {

// A solver block of the discretisation: its values are the block of the current solution, its
// update the block of the update vector, and its system the block's global assembly there.
class AssemblyBlockSystem : public BlockSystem {
public:
    AssemblyBlockSystem(std::unique_ptr<fem::SystemAssembly> assembly, fem::Discretization& discretization,
                        unsigned block);

    void setTimeStep(unsigned timeStep, const input::SimulationParameters& parameters) override;
    void evaluate(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian) override;
    void evaluateAt(const Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual, nls::SparseMatrix& jacobian) override;
    void evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual) override;
    void returnTo(const Eigen::VectorXd& x) override;

    Eigen::VectorXd values() const override;
    void store(const Eigen::VectorXd& x) override;
    Eigen::VectorXd update() const override;
    void storeUpdate(const Eigen::VectorXd& step) override;
    Containers containers() const override;
    std::string nonFiniteEntry(const nls::SparseMatrix& a, const Eigen::VectorXd& b) const override;

private:
    std::unique_ptr<fem::SystemAssembly> assembly;
    fem::Discretization& discretization;
    unsigned block;
    fem::AssemblyProblem problem;
};

} // namespace solve
