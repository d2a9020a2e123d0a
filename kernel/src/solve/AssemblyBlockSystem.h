#pragma once

#include "fem/BlockData.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"
#include "solve/BlockSystem.h"

namespace core {
class Config;
} // namespace core

namespace fem {
class Discretization;
class Dof;
class TransferLawMap;
} // namespace fem

namespace solve {

// A solver block of the discretisation: its values are the block of the current solution, where
// the element terms read a point, and its system the block's global assembly there.
class AssemblyBlockSystem : public BlockSystem {
public:
    AssemblyBlockSystem(int blockIndex, const fem::SolverBlock& blockData, fem::Discretization& discretization,
                        const core::Config& config, const fem::TransferLawMap& transferLawMap);

    void evaluate(unsigned timeStep, const input::SimulationParameters& parameters, Eigen::VectorXd& x,
                  Eigen::VectorXd& negativeResidual, la::SparseMatrix& jacobian) override;
    void evaluateResidual(unsigned timeStep, const input::SimulationParameters& parameters, Eigen::VectorXd& x,
                          Eigen::VectorXd& negativeResidual) override;

    Eigen::VectorXd values() const override;
    void store(const Eigen::VectorXd& x) override;
    Containers containers() const override;
    std::string nonFiniteEntry(const la::SparseMatrix& a, const Eigen::VectorXd& b) const override;

    fem::GlobalAssembler& getAssembler() { return assembler; }

private:
    fem::Discretization& discretization;
    fem::Dof& solution;
    unsigned block;
    fem::ElLocalAssemblerFactory factory;
    fem::GlobalAssembler assembler;
};

} // namespace solve
