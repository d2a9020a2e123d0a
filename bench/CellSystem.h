#pragma once

// The cell of an input folder set up as the kernel sets up one step, on its cached mesh: the
// discretisation with its solver blocks and initial solution, the laws, and the first block's
// assembly. Shared by the cell and ordering benchmarks, which time what comes after.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Config.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/SolutionMap.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"
#include "fem/physics/PhysicsType.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/InputParser.h"
#include "input/SimulationParameters.h"
#include "meshing/factories/DiscretizationFactory.h"
#include "solve/InitialValues.h"

namespace bench {

// One block's global assembly at the present solution, as the block solver calls it.
struct BlockAssembly {
    fem::ElLocalAssemblerFactory factory;
    fem::GlobalAssembler assembler;
    BlockAssembly(const fem::SolverBlock& block, fem::Discretization& d, const core::Config& config,
                  const fem::TransferLawMap& laws)
        : assembler(0, block, d, config, laws)
    {
    }
    void assemble(unsigned timeStep, const input::SimulationParameters& parameters, la::SparseMatrix& matrix,
                  Eigen::VectorXd& rhs)
    {
        assembler.assembleSystem(static_cast<int>(timeStep), parameters, factory, matrix, rhs);
    }
};

struct CellSystem {
    core::Config config;
    input::SimulationParameters parameters;
    meshing::MeshRefinementDefinition refinement;
    std::unique_ptr<fem::Discretization> discretization;
    fem::SolverBlockStructurePtr structure;
    std::unique_ptr<fem::TransferLawMap> laws;
    std::unique_ptr<BlockAssembly> assembly;
    double meshingSeconds = 0; // the discretisation from the mesh cache
};

// dir holds input.json and meshcache.db; the kernel writes into dir/outName.
inline std::unique_ptr<CellSystem> setUpCell(const std::filesystem::path& dir, const std::string& outName)
{
    auto s = std::make_unique<CellSystem>();
    core::Config& config = s->config;
    config.inputFile = (dir / "input.json").string();
    config.outputDirectory = (dir / outName).string();
    config.meshCachePath = (dir / "meshcache.db").string();
    std::filesystem::create_directories(dir / outName);
    input::InputParser parser(config.inputFormat);
    s->parameters = parser.parse(config.inputFile);
    s->parameters.copyTopMeshSettingsToBottom();
    s->parameters.validate();
    if (s->parameters.topElectrode.mesh.meshSource == input::MeshSource::Geometry)
        config.meshTool = core::MeshTool::geometry;

    s->refinement.refinementIterations = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        auto factory = meshing::createDiscretizationFactory(config);
        s->discretization = factory->createDiscretization(s->parameters, s->refinement);
        s->discretization->checkMeshes();
    }
    s->meshingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    fem::Discretization& d = *s->discretization;
    const int method = static_cast<int>(s->parameters.couplingElectric.method);
    s->structure = fem::makeSolverBlockStructure(static_cast<int>(PhysicsType::ElectricTransfer), method);
    const fem::SolverBlockStructurePtr& structure = s->structure;
    d.setupSolverBlocks(structure);
    d.getLayout()->initialize(structure, *d.getMeshes());
    d.getSolutionMap()->initialize(structure, *d.getMeshes());
    solve::initializeSolution(structure, d, config, s->parameters, s->refinement);
    s->laws = std::make_unique<fem::TransferLawMap>(s->parameters);
    s->assembly = std::make_unique<BlockAssembly>(*(*structure)[0], d, config, *s->laws);
    return s;
}

} // namespace bench
