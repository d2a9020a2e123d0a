/*
 * Adapts a GlobalAssembler to the SystemAssembly interface. The adapter made by
 * createGlobalSystemAssembly owns the assembler and one local-assembler factory, and passes that
 * same factory into each assembly call. Callers ask either for matrix and right-hand side together
 * or for the right-hand side alone; the adapter forwards the second request to the assembler's own
 * residual routine instead of the base class fallback.
 */
#include "fem/assembly/SystemAssembly.h"

#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"

namespace fem {

void SystemAssembly::assembleResidual(unsigned timeStep, const input::SimulationParameters& parameters,
                                      Eigen::VectorXd& negativeResidual)
{
    // The fallback pays for a full matrix that is dropped on return, so a subclass with a cheaper
    // residual path should override it.
    SparseSystemMatrix matrix;
    assemble(timeStep, parameters, matrix, negativeResidual);
}

namespace {

class GlobalSystemAssembly : public SystemAssembly {
public:
    // Takes a pointer but binds the assembler to the object behind it, so transferLawMap must not
    // be null.
    GlobalSystemAssembly(int blockIndex, const SolverBlock& blockData, Discretization& discretization,
                         const core::Config& config, const TransferLawMap* transferLawMap)
        : factory(std::make_shared<ElLocalAssemblerFactory>()),
          assembler(std::make_unique<GlobalAssembler>(blockIndex, blockData, discretization, config, *transferLawMap))
    {
    }

    void assemble(unsigned timeStep, const input::SimulationParameters& parameters, SparseSystemMatrix& matrix,
                  Eigen::VectorXd& negativeResidual) override
    {
        assembler->assembleSystem(static_cast<int>(timeStep), parameters, *factory, matrix, negativeResidual);
    }
    void assembleResidual(unsigned timeStep, const input::SimulationParameters& parameters,
                          Eigen::VectorXd& negativeResidual) override
    {
        assembler->assembleResidual(static_cast<int>(timeStep), parameters, *factory, negativeResidual);
    }

private:
    std::shared_ptr<ElLocalAssemblerFactory> factory;
    std::unique_ptr<GlobalAssembler> assembler;
};

} // namespace

std::unique_ptr<SystemAssembly> createGlobalSystemAssembly(int blockIndex, const SolverBlock& blockData,
                                                           Discretization& discretization, const core::Config& config,
                                                           const TransferLawMap* transferLawMap)
{
    return std::make_unique<GlobalSystemAssembly>(blockIndex, blockData, discretization, config, transferLawMap);
}

} // namespace fem
