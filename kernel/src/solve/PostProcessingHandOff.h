#pragma once

#include <memory>
#include <string>
#include <vector>

namespace meshing {
struct MeshRefinementDefinition;
}

namespace characterization {
class PostProcessingManager;
} // namespace characterization

namespace storage {
class Container;
} // namespace storage

namespace solve {

using storage::Container;

// Whether the refinement state is at the task's last mesh (only that one stores results).
bool isLastRefinementStep(const meshing::MeshRefinementDefinition* refinement);
bool isLastRefinementStep(const characterization::PostProcessingManager* postProcessing);

// The manager's output directory as a generic path with "/" separators ("" without a manager).
std::string convergencePath(const characterization::PostProcessingManager* postProcessing);

// In the last refinement step: stamps and stores the containers, then characterises at
// timeStep × dt. Nothing happens without a manager or in earlier refinement steps.
void storeAndCharacterize(characterization::PostProcessingManager* postProcessing, unsigned timeStep,
                          const std::vector<std::shared_ptr<Container>>& containers);

} // namespace solve
