/*
 * Runs the characterisation of a solve step. The manager creates the quantity map and shares it
 * with the electric characterizer, which looks up its results there. characterize() therefore
 * fills the map with fresh results, runs the characterizer and then empties the map again.
 */
#include "characterization/CharacterizationManager.h"

#include <stdexcept>
#include <string>

#include "characterization/CharacterizationMap.h"
#include "characterization/ElCharacterizer.h"
#include "core/logging/LogService.h"
#include "fem/Discretization.h"
#include "fem/physics/PhysicsType.h"

namespace characterization {

using namespace fem;

// The map is built before the physics type is checked, but a refused type throws, so no half-built
// manager is left behind.
CharacterizationManager::CharacterizationManager(int physicsType, const SolverBlockStructurePtr& solverBlocks,
                                                 const Discretization& discretization,
                                                 const input::SimulationParameters& parameters,
                                                 TransferLawMap* transferLawMap)
    : characterizationMap(std::make_shared<CharacterizationMap>(discretization.getLayout(),
                                                                parameters.characterizations.characterizations))
{
    if (physicsType != static_cast<int>(PhysicsType::ElectricTransfer)) {
        const std::string message = "Error: Only characterizer for PhysicsType::ElectricTransfer is considered!;\n";
        logging::LogService::log(message);
        throw std::invalid_argument(message);
    }
    characterizer = std::make_shared<ElCharacterizer>(solverBlocks, discretization, parameters, characterizationMap,
                                                      transferLawMap);
}

CharacterizationManager::~CharacterizationManager()
{
    characterizer.reset();
    characterizationMap.reset();
}

void CharacterizationManager::characterize(double time, double iteration,
                                           const std::shared_ptr<StorageManager>& storageManager)
{
    // Must come before run(): the characterizer skips a quantity that has no result in the map.
    characterizationMap->init();
    if (characterizer)
        characterizer->run(time, iteration, storageManager);
    // Results do not outlive the call in this map; getResults() then returns an empty one.
    characterizationMap->clearResults();
}

} // namespace characterization
