/*
 * Passes a solved time step on to post-processing, but only on the last mesh refinement step;
 * results of earlier refinement steps are dropped. Storing comes first, because characterize is
 * handed the storage manager.
 */
#include "fem/physics/solvers/PostProcessingHandOff.h"

#include <algorithm>

#include "fem/MeshRefinementDefinition.h"

#include "fem/characterization/CharacterizationManager.h"
#include "fem/characterization/PostProcessingManager.h"

namespace fem {

bool isLastRefinementStep(const meshing::MeshRefinementDefinition* refinement)
{
    // No definition means no refinement, so the only mesh counts as last. With
    // refinementIterations 2, steps 0 and 1 give false and step 2 gives true.
    return refinement == nullptr || refinement->stepIndex >= refinement->refinementIterations;
}

bool isLastRefinementStep(const PostProcessingManager* postProcessing)
{
    // A null manager gives false, unlike a null definition; storeAndCharacterize relies on this as
    // its null check.
    return postProcessing != nullptr && isLastRefinementStep(postProcessing->getRefinementDefinition());
}

std::string convergencePath(const PostProcessingManager* postProcessing)
{
    if (postProcessing == nullptr)
        return {};
    std::string path = postProcessing->getOutputDirectory().generic_string();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void storeAndCharacterize(PostProcessingManager* postProcessing, unsigned timeStep,
                          const std::vector<std::shared_ptr<Container>>& containers)
{
    if (!isLastRefinementStep(postProcessing))
        return;
    postProcessing->storeResults(timeStep, containers);
    postProcessing->getCharacterizationManager()->characterize(timeStep * postProcessing->getTimeStepSize(), 0.0,
                                                               postProcessing->getStorageManager());
}

} // namespace fem
