/*
 * Ties the meshes, solutions, conditions and layout of a model together behind shared pointers. A
 * caller adds meshes, then passes the solver block structure to setupSolverBlocks, which numbers
 * the nodes of those meshes. The getters hand out the shared objects themselves, so changes made
 * through them are seen by every holder.
 */
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "fem/BlockData.h"
#include "fem/MeshIdentifier.h"
#include "fem/SolutionMap.h"

namespace fem {

class ConditionMap;
class DiscretizationLayout;
class Dof;
class Mesh;

// The finite-element model of one refinement step of a task.
class Discretization {
public:
    using MeshMap = std::map<MeshIdentifier, std::shared_ptr<Mesh>>;

    Discretization();
    virtual ~Discretization();

    // Keeps an earlier mesh of the same identifier.
    void addMesh(const std::shared_ptr<Mesh>& mesh);
    std::shared_ptr<Mesh> getMesh(MeshIdentifier id) const;
    std::shared_ptr<const Mesh> getMeshConst(MeshIdentifier id) const;
    std::shared_ptr<Dof>& getSolution(TimeStepIdentifier key);

    const std::shared_ptr<MeshMap>& getMeshes() const { return meshes; }
    const std::shared_ptr<SolutionMap>& getSolutionMap() const { return solutionMap; }
    std::shared_ptr<ConditionMap> getConditionMap() const { return conditionMap; }
    const std::shared_ptr<DiscretizationLayout>& getLayout() const { return layout; }

    void setupSolverBlocks(const SolverBlockStructurePtr& structure);
    void printInfo() const;
    bool checkMeshes() const;
    unsigned getBlockSolutions(std::vector<std::vector<double>>& out, const SolverBlockStructurePtr& structure) const;

private:
    // Set in the constructor and not replaced afterwards, so the methods use these four pointers
    // without null checks. Copying a Discretization copies the pointers: both objects then work on
    // the same meshes and solutions.
    std::shared_ptr<MeshMap> meshes;
    std::shared_ptr<SolutionMap> solutionMap;
    std::shared_ptr<ConditionMap> conditionMap;
    std::shared_ptr<DiscretizationLayout> layout;
};

// (b - a) / |b - a|, or the plain difference for a zero length.
std::array<double, 3> normalizedDirection(const std::array<double, 3>& a, const std::array<double, 3>& b);
std::array<double, 3> crossProduct(const std::array<double, 3>& v, const std::array<double, 3>& u);

} // namespace fem
