/*
 * Decides whether a mesh refinement is at its last step and, if so, passes the step's containers
 * on to storage and characterisation. Storing comes first, so the results are in place when
 * characterize is given the storage manager.
 */
#include "solve/PostProcessingHandOff.h"

#include <algorithm>

#include "core/PhaseTimes.h"
#include "fem/MeshRefinementDefinition.h"

#include "characterization/CharacterizationManager.h"
#include "characterization/PostProcessingManager.h"

namespace solve {

bool isLastRefinementStep(const meshing::MeshRefinementDefinition* refinement)
{
    // With refinementIterations 3, steps 0 to 2 are not the last and step 3 is. No refinement at
    // all counts as last.
    return refinement == nullptr || refinement->stepIndex >= refinement->refinementIterations;
}

bool isLastRefinementStep(const characterization::PostProcessingManager* postProcessing)
{
    return postProcessing != nullptr && isLastRefinementStep(postProcessing->getRefinementDefinition());
}

std::string convergencePath(const characterization::PostProcessingManager* postProcessing)
{
    if (postProcessing == nullptr)
        return {};
    std::string path = postProcessing->getOutputDirectory().generic_string();
    // On POSIX, generic_string treats a backslash as an ordinary character and leaves it in, hence
    // the replacement.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void storeAndCharacterize(characterization::PostProcessingManager* postProcessing, unsigned timeStep,
                          const std::vector<std::shared_ptr<Container>>& containers)
{
    if (!isLastRefinementStep(postProcessing))
        return;
    const phase::Scope timing(phase::Characterisation);
    postProcessing->storeResults(timeStep, containers);
    postProcessing->getCharacterizationManager()->characterize(postProcessing->timeAfterStep(timeStep), 0.0,
                                                               postProcessing->getStorageManager());
}

} // namespace solve
