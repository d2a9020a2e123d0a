/*
 * Keeps the services needed at the end of a time step together and writes solution containers to
 * storage. The constructor derives the step size and the direct-solve flag from the parameters,
 * and storeResults stamps and stores whatever containers it is given.
 */
#include "characterization/PostProcessingManager.h"

#include "characterization/CharacterizationManager.h"
#include "storage/StorageManager.h"

namespace characterization {

using namespace fem;

// The step size is copied once, in SI units, so later changes to the parameters do not reach this
// object. With the direct flag set, timeAfterStep returns 0 for any step.
PostProcessingManager::PostProcessingManager(const std::shared_ptr<CharacterizationManager>& characterizationManager,
                                             const input::SimulationParameters& parameters,
                                             const std::shared_ptr<StorageManager>& storageManager,
                                             meshing::MeshRefinementDefinition* refinementDefinition,
                                             const boost::filesystem::path& outputDirectory)
    : characterizationManager(characterizationManager), storageManager(storageManager),
      refinementDefinition(refinementDefinition), outputDirectory(outputDirectory),
      timeStepSize(parameters.timeIntegration.oneStepTheta.dt.getValueSI()),
      direct(parameters.timeIntegration.mode == input::TimeIntegrationMode::Direct)
{
}

PostProcessingManager::~PostProcessingManager()
{
    // Storage is released before the characterization manager, the same order implicit member
    // destruction would follow.
    outputDirectory.clear();
    storageManager.reset();
    characterizationManager.reset();
}

void PostProcessingManager::storeResults(unsigned timeStepIndex,
                                         const std::vector<std::shared_ptr<storage::Container>>& containers)
{
    const auto storage = storageManager->getStorage();
    for (const auto& container : containers) {
        // Stamped before the store call, and with the step index rather than a time: step 3 is
        // stored as 3.0, whatever dt is.
        container->timeStep = static_cast<double>(timeStepIndex);
        container->iteration = 0;
        storage->store(container);
    }
}

} // namespace characterization
