#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fem/MeshIdentifier.h"
#include "input/Enumerations.h"

namespace fem {

class Condition;
class CouplingCondition;
class DirichletCondition;
class Element;
class MaterialCondition;
class Mesh;
class NeumannCondition;
class NodeOutputCondition;
class OutputCondition;
class RobinCondition;

// Every condition of one discretisation, by kind, in input order.
class ConditionMap {
public:
    ConditionMap();
    virtual ~ConditionMap();

    std::vector<std::shared_ptr<DirichletCondition>>& getDirichletConditionList() { return dirichletConditions; }
    std::vector<std::shared_ptr<NeumannCondition>>& getNeumannConditionList() { return neumannConditions; }
    std::vector<std::shared_ptr<RobinCondition>>& getRobinConditionList() { return robinConditions; }
    std::vector<std::shared_ptr<MaterialCondition>>& getMaterialConditionList() { return materialConditions; }
    std::vector<std::shared_ptr<CouplingCondition>>& getCouplingConditionList() { return couplingConditions; }
    std::vector<std::shared_ptr<OutputCondition>>& getOutputConditionList() { return outputConditions; }
    std::vector<std::shared_ptr<NodeOutputCondition>>& getNodeOutputConditionList() { return nodeOutputConditions; }
    const std::vector<std::shared_ptr<DirichletCondition>>& getDirichletConditionList() const
    {
        return dirichletConditions;
    }
    const std::vector<std::shared_ptr<NeumannCondition>>& getNeumannConditionList() const { return neumannConditions; }
    const std::vector<std::shared_ptr<RobinCondition>>& getRobinConditionList() const { return robinConditions; }
    const std::vector<std::shared_ptr<CouplingCondition>>& getCouplingConditionList() const
    {
        return couplingConditions;
    }
    const std::vector<std::shared_ptr<OutputCondition>>& getOutputConditionList() const { return outputConditions; }
    const std::vector<std::shared_ptr<NodeOutputCondition>>& getNodeOutputConditionList() const
    {
        return nodeOutputConditions;
    }

    std::vector<std::shared_ptr<DirichletCondition>> getDirichletConditions(MeshIdentifier mesh, PdeType pde,
                                                                            SolutionQuantity quantity,
                                                                            BoundaryGeomType type) const;
    std::vector<std::shared_ptr<NeumannCondition>> getNeumannConditions(MeshIdentifier mesh, PdeType pde,
                                                                        SolutionQuantity quantity) const;
    std::vector<std::shared_ptr<RobinCondition>> getRobinConditions(MeshIdentifier mesh, PdeType pde,
                                                                    SolutionQuantity quantity) const;
    // The first metal-grid surface condition covering the element, or null.
    MaterialCondition* findMaterialCondition(const Element* element, MeshIdentifier mesh, PdeType pde,
                                             SolutionQuantity quantity) const;
    // Per element of the mesh, the position in getMaterialConditionList() of the condition that
    // findMaterialCondition gives it, or -1: one pass, for the assembly loops.
    std::vector<std::int32_t> getMaterialIndices(const Mesh& mesh, PdeType pde, SolutionQuantity quantity) const;
    std::vector<std::shared_ptr<Condition>> getAllConditions() const;
    // Logs the region names that no condition carries.
    void reportUnusedConditions(const std::vector<std::string>& names) const;

private:
    std::vector<std::shared_ptr<DirichletCondition>> dirichletConditions;
    std::vector<std::shared_ptr<NeumannCondition>> neumannConditions;
    std::vector<std::shared_ptr<RobinCondition>> robinConditions;
    std::vector<std::shared_ptr<MaterialCondition>> materialConditions;
    std::vector<std::shared_ptr<CouplingCondition>> couplingConditions;
    std::vector<std::shared_ptr<OutputCondition>> outputConditions;
    std::vector<std::shared_ptr<NodeOutputCondition>> nodeOutputConditions;
};

} // namespace fem
