/*
 * Builds one block's linear system by running the global assembler's stages in a fixed order.
 * Callers hold only the SystemAssembly interface, while the assembler and the factory for its
 * element terms stay owned here. The assembled flag is the assembler's own, so both sides see the
 * same state.
 */
#include "fem/physics/solvers/SystemAssembly.h"

#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"

namespace fem {

namespace {

class GlobalSystemAssembly : public SystemAssembly {
public:
    // transferLawMap is dereferenced here, so it must not be null although it comes as a pointer.
    GlobalSystemAssembly(int blockIndex, const SolverBlock& blockData, Discretization& discretization,
                         const input::Config& config, std::shared_ptr<SparseSystemMatrix>& matrix,
                         std::shared_ptr<Eigen::VectorXd>& rightHandSide, const TransferLawMap* transferLawMap)
        : factory(std::make_shared<ElLocalAssemblerFactory>()),
          assembler(std::make_unique<GlobalAssembler>(blockIndex, blockData, discretization, config, matrix,
                                                      rightHandSide, *transferLawMap))
    {
    }

    void assemble(unsigned timeStep, const input::SimulationParameters& parameters) override
    {
        // The constrained values enter the solution first, so that the terms below are evaluated
        // at a point that already meets them.
        assembler->applyDirichletToSolution(static_cast<int>(timeStep));
        assembler->assemble(parameters, *factory);
        assembler->boundaryConditionsAssembler.assembleNeumann();
        assembler->boundaryConditionsAssembler.assembleRobin();
        // Comes last because the element, Neumann and Robin stages contribute to the same system;
        // a constrained row set earlier could be changed again by them.
        assembler->applyDirichletToSystem();
    }
    bool isAssembled() const override { return assembler->assembled; }
    void setAssembled(bool value) override { assembler->assembled = value; }

private:
    std::shared_ptr<ElLocalAssemblerFactory> factory;
    std::unique_ptr<GlobalAssembler> assembler;
};

} // namespace

std::unique_ptr<SystemAssembly> createGlobalSystemAssembly(int blockIndex, const SolverBlock& blockData,
                                                           Discretization& discretization, const input::Config& config,
                                                           std::shared_ptr<SparseSystemMatrix>& matrix,
                                                           std::shared_ptr<Eigen::VectorXd>& rightHandSide,
                                                           const TransferLawMap* transferLawMap)
{
    return std::make_unique<GlobalSystemAssembly>(blockIndex, blockData, discretization, config, matrix, rightHandSide,
                                                  transferLawMap);
}

} // namespace fem
