#pragma once

#include <memory>

namespace core {
class Config;
} // namespace core

namespace input {
class ConditionParameters;
class SimulationParameters;
class TimeIntegrationParameters;
} // namespace input

namespace meshing {
struct MeshRefinementDefinition;
}

namespace fem {
class ConditionMap;
class Discretization;
} // namespace fem

namespace meshing {

// Builds the discretisation of one refinement step: the conditions of both
// electrodes first, then the meshes, whose binders attach those conditions.
class DiscretizationFactory {
public:
    virtual ~DiscretizationFactory() = default;

    // The conditions, then the meshes; on a throw nothing is returned.
    virtual std::unique_ptr<fem::Discretization> createDiscretization(const input::SimulationParameters& parameters,
                                                                      meshing::MeshRefinementDefinition& refinement);
    virtual void generateMeshes(const input::SimulationParameters& parameters, fem::Discretization& discretization,
                                meshing::MeshRefinementDefinition& refinement) = 0;
    // Converts the records of both electrodes, enabled or not.
    virtual void setupConditions(const input::SimulationParameters& parameters, fem::Discretization& discretization);

    // One condition object per record, appended to its list; the Dirichlet and
    // Neumann conditions of this call share one start-up curve.
    static void createConditions(const input::ConditionParameters& records,
                                 const input::TimeIntegrationParameters& timeIntegration,
                                 fem::ConditionMap& conditions);
};

// The factory of the configuration's mesh tool.
std::unique_ptr<DiscretizationFactory> createDiscretizationFactory(core::Config& config);

// The salome factory lives in a layer above this one; it registers its maker
// here before main, and createDiscretizationFactory calls it for the salome tool.
using DiscretizationFactoryMaker = std::unique_ptr<DiscretizationFactory> (*)();
void registerSalomeDiscretizationFactory(DiscretizationFactoryMaker maker);

} // namespace meshing
