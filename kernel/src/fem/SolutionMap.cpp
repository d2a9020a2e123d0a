/*
 * Keeps two Dof objects in a map under the keys 1 and 2. The map starts empty, so initialize has
 * to run before the getters, which throw for a missing key.
 */
#include "fem/SolutionMap.h"

#include <stdexcept>

namespace fem {

namespace {

// Returns a reference to the stored pointer, so a caller can replace the Dof itself.
std::shared_ptr<Dof>& at(std::map<TimeStepIdentifier, std::shared_ptr<Dof>>& map, TimeStepIdentifier key)
{
    const auto it = map.find(key);
    if (it == map.end())
        throw std::out_of_range("invalid map<K, T> key");
    return it->second;
}

} // namespace

SolutionMap::SolutionMap()
    : firstKey(1), secondKey(2), solutions(std::make_shared<std::map<TimeStepIdentifier, std::shared_ptr<Dof>>>())
{
}

SolutionMap::~SolutionMap() = default;

std::shared_ptr<Dof>& SolutionMap::getFirstSolution() { return at(*solutions, firstKey); }

std::shared_ptr<Dof>& SolutionMap::getSecondSolution() { return at(*solutions, secondKey); }

// Both levels get the same structure and meshes, so their vectors correspond. Calling it again
// installs new Dof objects; pointers taken earlier keep the old ones.
void SolutionMap::initialize(const SolverBlockStructurePtr& structure, const Dof::MeshMap& meshes)
{
    (*solutions)[firstKey] = std::make_shared<Dof>();
    (*solutions)[secondKey] = std::make_shared<Dof>();
    (*solutions)[firstKey]->initialize(structure, meshes);
    (*solutions)[secondKey]->initialize(structure, meshes);
}

void SolutionMap::copySecondToFirst()
{
    try {
        getFirstSolution()->setSolution(*getSecondSolution()->getSolutionVector());
    } catch (const std::exception&) {
        // Any standard exception from the lookups or from setSolution ends up as this one error.
        throw std::logic_error("invalid time step identifier, no solution found for provided time step");
    }
}

} // namespace fem
