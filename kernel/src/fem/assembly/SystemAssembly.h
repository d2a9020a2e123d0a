#pragma once

#include <memory>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "fem/BlockData.h"

namespace core {
class Config;
} // namespace core

namespace input {
class SimulationParameters;
} // namespace input

namespace fem {

class Discretization;
class TransferLawMap;

using SparseSystemMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The assembly sequence of one solver block's Newton system (Dirichlet values into the
// solutions, element terms, Neumann and Robin terms, Dirichlet rows) into the caller's matrix
// and right-hand side.
class SystemAssembly {
public:
    virtual ~SystemAssembly() = default;
    // Afterwards negativeResidual is the negative residual at the present solution (0 in
    // constrained rows) and matrix its derivative.
    virtual void assemble(unsigned timeStep, const input::SimulationParameters& parameters, SparseSystemMatrix& matrix,
                          Eigen::VectorXd& negativeResidual) = 0;
    // The same negative residual alone, to the same bits. By default the whole assembly into a
    // matrix of its own.
    virtual void assembleResidual(unsigned timeStep, const input::SimulationParameters& parameters,
                                  Eigen::VectorXd& negativeResidual);
};

// The block's global assembler with its own local-assembler factory.
std::unique_ptr<SystemAssembly> createGlobalSystemAssembly(int blockIndex, const SolverBlock& blockData,
                                                           Discretization& discretization, const core::Config& config,
                                                           const TransferLawMap* transferLawMap);

} // namespace fem
