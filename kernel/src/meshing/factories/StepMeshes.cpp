#include "meshing/factories/StepMeshes.h"

#include <algorithm>
#include <mutex>

#include "fem/Discretization.h"
#include "fem/Mesh.h"

namespace meshing {

namespace {

// What a lent entry needs to be kept again; it does not hold the meshes, so that a step that
// fails and never gives its discretisation back frees them with it.
struct Lent {
    std::string key;
    std::weak_ptr<fem::Mesh> top, bottom;
    MeshDefinition regions;
    std::vector<std::pair<double, double>> nodeCoordinates;
};

struct Registry {
    std::mutex mutex;
    std::unique_ptr<StepMeshes> kept;
    std::vector<Lent> lent;
};

// Never destroyed: the meshes kept after a run's last step go with the process, not through
// millions of destructor calls at its exit.
Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

std::shared_ptr<fem::Mesh> meshOf(const fem::Discretization& discretization, fem::MeshIdentifier id)
{
    const auto& meshes = *discretization.getMeshes();
    const auto it = meshes.find(id);
    return it == meshes.end() ? nullptr : it->second;
}

} // namespace

std::unique_ptr<StepMeshes> takeStepMeshes(const std::string& key)
{
    std::unique_ptr<StepMeshes> taken;
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        taken = std::move(r.kept);
    }
    if (taken && taken->key == key)
        return taken;
    return nullptr; // the others are freed here, outside the lock
}

void lendStepMeshes(std::unique_ptr<StepMeshes> meshes)
{
    if (!meshes)
        return;
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.lent.erase(std::remove_if(r.lent.begin(), r.lent.end(),
                                [](const Lent& l) { return l.top.expired() && l.bottom.expired(); }),
                 r.lent.end());
    r.lent.push_back({std::move(meshes->key), meshes->top, meshes->bottom, std::move(meshes->regions),
                      std::move(meshes->nodeCoordinates)});
}

void keepStepMeshes(const fem::Discretization& discretization)
{
    const auto top = meshOf(discretization, fem::TopElectrode);
    const auto bottom = meshOf(discretization, fem::BottomElectrode);
    if (!top && !bottom)
        return;
    std::unique_ptr<StepMeshes> previous;
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        const auto it = std::find_if(r.lent.begin(), r.lent.end(),
                                     [&](const Lent& l) { return l.top.lock() == top && l.bottom.lock() == bottom; });
        if (it == r.lent.end())
            return;
        auto meshes = std::make_unique<StepMeshes>();
        meshes->key = std::move(it->key);
        meshes->top = top;
        meshes->bottom = bottom;
        meshes->regions = std::move(it->regions);
        meshes->nodeCoordinates = std::move(it->nodeCoordinates);
        r.lent.erase(it);
        previous = std::move(r.kept);
        r.kept = std::move(meshes);
    }
}

void dropStepMeshes()
{
    std::unique_ptr<StepMeshes> previous;
    std::vector<Lent> before;
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    previous = std::move(r.kept);
    before.swap(r.lent);
}

} // namespace meshing
