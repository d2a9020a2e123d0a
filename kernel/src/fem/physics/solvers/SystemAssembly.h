#pragma once

#include <memory>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "fem/BlockData.h"

namespace input {
class Config;
class SimulationParameters;
} // namespace input

namespace fem {

class Discretization;
class TransferLawMap;

// The assembly sequence of one solver block's Newton system (Dirichlet values into the
// solutions, element terms, Neumann and Robin terms, Dirichlet rows), with the flag that tells
// a nonlinear solver the system already belongs to the present solution. The nonlinear solvers
// only see this seam, so they can be driven by a small analytic system as well.
class SystemAssembly {
public:
    virtual ~SystemAssembly() = default;
    // Afterwards the right-hand side is the negative residual at the present solution (0 in
    // constrained rows) and the matrix its derivative.
    virtual void assemble(unsigned timeStep, const input::SimulationParameters& parameters) = 0;
    virtual bool isAssembled() const = 0;
    virtual void setAssembled(bool value) = 0;
};

using SparseSystemMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The block's global assembler with its own local-assembler factory, filling matrix and rhs.
std::unique_ptr<SystemAssembly> createGlobalSystemAssembly(int blockIndex, const SolverBlock& blockData,
                                                           Discretization& discretization, const input::Config& config,
                                                           std::shared_ptr<SparseSystemMatrix>& matrix,
                                                           std::shared_ptr<Eigen::VectorXd>& rightHandSide,
                                                           const TransferLawMap* transferLawMap);

} // namespace fem
