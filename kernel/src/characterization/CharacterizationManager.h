#pragma once

#include <memory>

#include "fem/BlockData.h"
#include "input/SimulationParameters.h"

class StorageManager;

namespace fem {

class Discretization;
class TransferLawMap;

} // namespace fem

namespace characterization {

class BaseCharacterizer;
class CharacterizationMap;

// Owns the characterisation of one simulation step: the quantity map and the characterizer.
class CharacterizationManager {
public:
    // Only physics type 0 (electric transfer) has a characterizer; any other is logged and refused.
    CharacterizationManager(int physicsType, const fem::SolverBlockStructurePtr& solverBlocks,
                            const fem::Discretization& discretization, const input::SimulationParameters& parameters,
                            fem::TransferLawMap* transferLawMap);
    CharacterizationManager(const CharacterizationManager&) = delete;
    CharacterizationManager& operator=(const CharacterizationManager&) = delete;
    virtual ~CharacterizationManager();

    // Computes the requested quantities of the current solution and stores them, stamped with time.
    void characterize(double time, double iteration, const std::shared_ptr<StorageManager>& storageManager);

    const std::shared_ptr<CharacterizationMap>& getCharacterizationMap() const { return characterizationMap; }

private:
    std::shared_ptr<CharacterizationMap> characterizationMap;
    std::shared_ptr<BaseCharacterizer> characterizer;
};

} // namespace characterization
