/*
 * Turns the input records of both electrodes into condition objects and selects the factory that
 * builds the meshes. createDiscretization fills the condition map of a new discretization through
 * setupConditions and then hands over to generateMeshes of the derived class, which finds the
 * conditions ready to be bound. createDiscretizationFactory chooses that class by the configured
 * mesh tool; the salome one is reached through a registered function pointer, so this code needs
 * no dependency on it.
 */
#include "meshing/factories/DiscretizationFactory.h"

#include <stdexcept>
#include <string>

#include "core/Config.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/physics/CouplingCondition.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/NodeOutputCondition.h"
#include "fem/physics/OutputCondition.h"
#include "fem/physics/RobinCondition.h"
#include "fem/physics/StartupCurve.h"
#include "input/SimulationParameters.h"
#include "meshing/factories/GeometryMesherDiscretizationFactory.h"

namespace meshing {

std::unique_ptr<fem::Discretization>
DiscretizationFactory::createDiscretization(const input::SimulationParameters& parameters,
                                            meshing::MeshRefinementDefinition& refinement)
{
    auto discretization = std::make_unique<fem::Discretization>();
    // The qualified name calls this class's version even if a derived class overrides
    // setupConditions, while generateMeshes below is dispatched to the derived class.
    DiscretizationFactory::setupConditions(parameters, *discretization);
    generateMeshes(parameters, *discretization, refinement);
    return discretization;
}

void DiscretizationFactory::setupConditions(const input::SimulationParameters& parameters,
                                            fem::Discretization& discretization)
{
    // Both electrodes append to the same map, so in each list the records of the top electrode
    // come before those of the bottom one.
    fem::ConditionMap& conditions = *discretization.getConditionMap();
    createConditions(parameters.topElectrode.mesh.conditionParameters, parameters.timeIntegration, conditions);
    createConditions(parameters.bottomElectrode.mesh.conditionParameters, parameters.timeIntegration, conditions);
}

void DiscretizationFactory::createConditions(const input::ConditionParameters& records,
                                             const input::TimeIntegrationParameters& timeIntegration,
                                             fem::ConditionMap& conditions)
{
    // One curve is made per call, hence one for each electrode. It is created even when the
    // start-up curve is disabled, with the flag passed along, so the conditions receive a curve
    // object in either case.
    auto curve =
        std::make_shared<fem::StartupCurve>(timeIntegration.startupCurveEnabled, timeIntegration.startupCurve.numSteps);
    for (const auto& record : records.dirichlet) {
        conditions.getDirichletConditionList().push_back(std::make_shared<fem::DirichletCondition>(record, curve));
    }
    for (const auto& record : records.neumann) {
        conditions.getNeumannConditionList().push_back(std::make_shared<fem::NeumannCondition>(record, curve));
    }
    for (const auto& record : records.robin) {
        conditions.getRobinConditionList().push_back(std::make_shared<fem::RobinCondition>(record));
    }
    for (const auto& record : records.material) {
        conditions.getMaterialConditionList().push_back(std::make_shared<fem::MaterialCondition>(record));
    }
    for (const auto& record : records.coupling) {
        conditions.getCouplingConditionList().push_back(std::make_shared<fem::CouplingCondition>(record));
    }
    for (const auto& record : records.output) {
        // The two node types go to a list of their own; every other output type becomes an
        // OutputCondition.
        if (record.type == input::OutputConditionType::SolutionLineNode ||
            record.type == input::OutputConditionType::SolutionVertexNode) {
            conditions.getNodeOutputConditionList().push_back(std::make_shared<fem::NodeOutputCondition>(record));
        } else {
            conditions.getOutputConditionList().push_back(std::make_shared<fem::OutputCondition>(record));
        }
    }
}

namespace {

// Constant-initialised, so a registration from any start-up initialiser finds it set up.
DiscretizationFactoryMaker salomeFactoryMaker = nullptr;

} // namespace

// A later call replaces the earlier maker. This is a plain pointer write, so registration has to
// be finished before another thread asks for a factory.
void registerSalomeDiscretizationFactory(DiscretizationFactoryMaker maker) { salomeFactoryMaker = maker; }

std::unique_ptr<DiscretizationFactory> createDiscretizationFactory(core::Config& config)
{
    // Each case returns or throws, so the throw after the switch is reached only by a value
    // outside the listed tools, for instance one cast from a number.
    switch (config.meshTool) {
    case core::MeshTool::gmsh:
        throw std::runtime_error("invalid request for gmsh discretization: this version of Vanto is built without "
                                 "gmsh support, run build with '--enable-gmsh'");
    case core::MeshTool::salome:
        if (salomeFactoryMaker != nullptr) {
            return salomeFactoryMaker();
        }
        throw std::logic_error("salome::SalomeDiscretizationFactory: the SALOME mesh import is not part of this "
                               "build yet");
    // The factory keeps a reference to config, which must therefore outlive it.
    case core::MeshTool::geometry: return std::make_unique<meshing::GeometryMesherDiscretizationFactory>(config);
    }
    throw std::invalid_argument("unsupported mesh tool type (" + std::to_string(static_cast<int>(config.meshTool)) +
                                ")");
}

} // namespace meshing
