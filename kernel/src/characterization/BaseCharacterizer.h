#pragma once

#include <map>
#include <memory>
#include <vector>

#include "fem/BlockData.h"
#include "fem/MeshIdentifier.h"
#include "input/SimulationParameters.h"
#include "storage/Container.h"

class StorageManager;

namespace fem {

class ConditionMap;
class Discretization;
class Mesh;
class SolutionMap;

} // namespace fem

namespace characterization {

class CharacterizationMap;

// Drives the characterisation of one solve step: compute the requested quantities, turn every
// result into a container and store it.
class BaseCharacterizer {
public:
    BaseCharacterizer(const fem::SolverBlockStructurePtr& solverBlocks, const fem::Discretization& discretization,
                      const input::SimulationParameters& parameters,
                      const std::shared_ptr<CharacterizationMap>& characterizationMap);
    BaseCharacterizer(const BaseCharacterizer&) = delete;
    BaseCharacterizer& operator=(const BaseCharacterizer&) = delete;
    virtual ~BaseCharacterizer();

    virtual void run(double time, double iteration, const std::shared_ptr<StorageManager>& storageManager);
    virtual void computeQuantities() = 0;
    // One container per result, in ascending quantity order.
    virtual std::vector<std::shared_ptr<storage::Container>> collectResults(double time, double iteration);

protected:
    fem::SolverBlockStructurePtr solverBlocks;
    std::map<fem::MeshIdentifier, std::shared_ptr<fem::Mesh>> meshes;
    std::shared_ptr<fem::SolutionMap> solutionMap;
    std::shared_ptr<fem::ConditionMap> conditionMap;
    const input::SimulationParameters* parameters;
    std::shared_ptr<CharacterizationMap> characterizationMap;
};

} // namespace characterization
