/*
 * Gives access to two time levels of the solution through fixed keys. Call initialize first: until
 * then the map is empty, and both getters and copySecondToFirst throw.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "fem/BlockData.h"
#include "fem/Dof.h"

namespace fem {

using TimeStepIdentifier = std::int32_t;

// The previous-step (first key) and the current (second key) solution.
class SolutionMap {
public:
    SolutionMap();
    virtual ~SolutionMap();

    std::shared_ptr<Dof>& getFirstSolution();
    std::shared_ptr<Dof>& getSecondSolution();
    TimeStepIdentifier getFirstKey() const { return firstKey; }
    TimeStepIdentifier getSecondKey() const { return secondKey; }
    std::map<TimeStepIdentifier, std::shared_ptr<Dof>>& getSolutions() { return *solutions; }

    void initialize(const SolverBlockStructurePtr& structure, const Dof::MeshMap& meshes);
    void copySecondToFirst();

private:
    TimeStepIdentifier firstKey;
    TimeStepIdentifier secondKey;
    // Shared ownership means that a copied SolutionMap refers to the same map, so replacing a Dof
    // through one copy shows in the other.
    std::shared_ptr<std::map<TimeStepIdentifier, std::shared_ptr<Dof>>> solutions;
};

} // namespace fem
