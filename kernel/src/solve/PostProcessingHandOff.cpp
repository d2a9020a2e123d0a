#include "solve/PostProcessingHandOff.h"

#include <algorithm>

#include "core/PhaseTimes.h"
#include "fem/MeshRefinementDefinition.h"

#include "fem/characterization/CharacterizationManager.h"
#include "fem/characterization/PostProcessingManager.h"

namespace solve {

bool isLastRefinementStep(const meshing::MeshRefinementDefinition* refinement)
{
    return refinement == nullptr || refinement->stepIndex >= refinement->refinementIterations;
}

bool isLastRefinementStep(const PostProcessingManager* postProcessing)
{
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
    const phase::Scope timing(phase::Characterisation);
    postProcessing->storeResults(timeStep, containers);
    postProcessing->getCharacterizationManager()->characterize(timeStep * postProcessing->getTimeStepSize(), 0.0,
                                                               postProcessing->getStorageManager());
}

} // namespace solve
