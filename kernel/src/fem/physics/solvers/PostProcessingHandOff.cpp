#include "fem/physics/solvers/PostProcessingHandOff.h"

#include <algorithm>

#include "fem/MeshRefinementDefinition.h"

#if __has_include("fem/characterization/PostProcessingManager.h")
#include "fem/characterization/CharacterizationManager.h"
#include "fem/characterization/PostProcessingManager.h"
#define VANTO_HAS_POST_PROCESSING 1
#endif

namespace fem {

bool isLastRefinementStep(const meshing::MeshRefinementDefinition* refinement)
{
    return refinement == nullptr || refinement->stepIndex >= refinement->refinementIterations;
}

#ifdef VANTO_HAS_POST_PROCESSING

bool isLastRefinementStep(const PostProcessingManager* postProcessing)
{
    return postProcessing != nullptr && isLastRefinementStep(postProcessing->refinementDefinition);
}

std::string convergencePath(const PostProcessingManager* postProcessing)
{
    if (postProcessing == nullptr)
        return {};
    std::string path = postProcessing->outputDirectory.generic_string();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void storeAndCharacterize(PostProcessingManager* postProcessing, unsigned timeStep,
                          const std::vector<std::shared_ptr<Container>>& containers)
{
    if (!isLastRefinementStep(postProcessing))
        return;
    postProcessing->storeResults(timeStep, containers);
    postProcessing->characterizationManager->characterize(timeStep * postProcessing->timeStepSize, 0.0,
                                                          postProcessing->storageManager);
}

#else

bool isLastRefinementStep(const PostProcessingManager*)
{
    return false;
}

std::string convergencePath(const PostProcessingManager*)
{
    return {};
}

void storeAndCharacterize(PostProcessingManager*, unsigned, const std::vector<std::shared_ptr<Container>>&) {}

#endif

} // namespace fem
