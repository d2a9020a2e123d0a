#pragma once

#include <memory>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "input/SimulationParameters.h"
#include "storage/Container.h"

class StorageManager;

namespace meshing {
struct MeshRefinementDefinition;
}

namespace characterization {

class CharacterizationManager;

// What the solvers need when they finish a time step: where to store the solution containers,
// the characterisation to run, and the refinement state that says whether this step stores at all.
class PostProcessingManager {
public:
    PostProcessingManager(const std::shared_ptr<CharacterizationManager>& characterizationManager,
                          const input::SimulationParameters& parameters,
                          const std::shared_ptr<StorageManager>& storageManager,
                          meshing::MeshRefinementDefinition* refinementDefinition,
                          const boost::filesystem::path& outputDirectory);
    PostProcessingManager(const PostProcessingManager&) = delete;
    PostProcessingManager& operator=(const PostProcessingManager&) = delete;
    virtual ~PostProcessingManager();

    // Stamps every container with the time-step index (iteration 0) and stores it, in order.
    void storeResults(unsigned timeStepIndex, const std::vector<std::shared_ptr<storage::Container>>& containers);

    const std::shared_ptr<CharacterizationManager>& getCharacterizationManager() const
    {
        return characterizationManager;
    }
    const std::shared_ptr<StorageManager>& getStorageManager() const { return storageManager; }
    meshing::MeshRefinementDefinition* getRefinementDefinition() const { return refinementDefinition; }
    const boost::filesystem::path& getOutputDirectory() const { return outputDirectory; }
    // dt in seconds.
    double getTimeStepSize() const { return timeStepSize; }
    // The time of the state after time step k (from 0): (k + 1) * dt, and 0 for a direct solve.
    double timeAfterStep(unsigned timeStep) const { return direct ? 0.0 : (timeStep + 1.0) * timeStepSize; }

private:
    std::shared_ptr<CharacterizationManager> characterizationManager;
    std::shared_ptr<StorageManager> storageManager;
    meshing::MeshRefinementDefinition* refinementDefinition;
    boost::filesystem::path outputDirectory;
    double timeStepSize;
    bool direct;
};

} // namespace characterization
