#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "fem/MeshIdentifier.h"
#include "fem/Vocabulary.h"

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
    // Handing the list out for changes drops the element-to-material tables.
    std::vector<std::shared_ptr<MaterialCondition>>& getMaterialConditionList()
    {
        materialTables.invalidate();
        return materialConditions;
    }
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

    std::vector<std::shared_ptr<DirichletCondition>>
    getDirichletConditions(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity, BoundaryGeomType type) const;
    std::vector<std::shared_ptr<NeumannCondition>> getNeumannConditions(MeshIdentifier mesh, PdeType pde,
                                                                        SolutionQuantity quantity) const;
    std::vector<std::shared_ptr<RobinCondition>> getRobinConditions(MeshIdentifier mesh, PdeType pde,
                                                                    SolutionQuantity quantity) const;
    // The first metal-grid surface condition covering the element, or null. One hash look-up in a
    // table built at the first call after the conditions were bound or changed.
    MaterialCondition* findMaterialCondition(const Element* element, MeshIdentifier mesh, PdeType pde,
                                             SolutionQuantity quantity) const;
    // The condition whose subdomain sets the stack's coupling law at the element: the sheet's own
    // (as findMaterialCondition), else the one the opposite sheet has at the same place once
    // pairSheets has paired them, or null. The sheet resistance stays the sheet's own.
    MaterialCondition* findStackCondition(const Element* element, MeshIdentifier mesh, PdeType pde,
                                          SolutionQuantity quantity) const;
    // Where both sheets come from one mesh (element e of one over element e of the other, node by
    // node), pairs their elements: one stack, one law per place. A material condition on either
    // sheet then sets the law there for both; two conditions of different names at one place are
    // refused (std::invalid_argument naming both). Sheets meshed apart stay unpaired.
    void pairSheets(const Mesh& top, const Mesh& bottom);
    // Whether findStackCondition can differ from findMaterialCondition.
    bool hasPairedSheets() const { return !oppositeElements.empty(); }
    // Per element of the mesh, the position in getMaterialConditionList() of the condition that
    // findMaterialCondition gives it, or -1: one pass, for the assembly loops.
    std::vector<std::int32_t> getMaterialIndices(const Mesh& mesh, PdeType pde, SolutionQuantity quantity) const;
    std::vector<std::shared_ptr<Condition>> getAllConditions() const;
    // Logs the region names that no condition carries.
    void reportUnusedConditions(const std::vector<std::string>& names) const;
    // Warns of every condition of the mesh whose name is none of the mesh's regions: such a
    // condition binds nothing, and a sheet it was meant to contact floats.
    void reportUnmatchedConditions(int meshIdentifier, const std::string& electrode,
                                   const std::vector<std::string>& regions);
    // Whether a Dirichlet, Neumann or Robin condition of the mesh's electric potential holds a node
    // or line: a sheet without one lets no current in or out.
    bool hasElectricContact(int meshIdentifier) const;
    // Logs "warning: " + text and keeps the text for the console.
    void warn(const std::string& text);
    const std::vector<std::string>& getWarnings() const { return warnings; }

private:
    // Per (mesh, PDE, quantity), the position of each covered element's material condition. Built
    // lazily and safe to read from several threads. Entities bound anywhere make the tables stale;
    // a stale table stays allocated, as a reader may still hold it, until the list is handed out
    // for changes, which no reader may overlap.
    class MaterialTables {
    public:
        using Table = std::unordered_map<const Element*, std::int32_t>;

        MaterialTables() = default;
        // A copy builds its own tables.
        MaterialTables(const MaterialTables&) {}
        MaterialTables& operator=(const MaterialTables&)
        {
            invalidate();
            return *this;
        }

        void invalidate();
        // Null for a key outside the enumerations. The stack table adds to the sheet's own table the
        // places that only the opposite sheet's conditions cover.
        const Table* get(const ConditionMap& map, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                         bool stack = false) const;

    private:
        struct Entry {
            std::uint64_t bindings;
            Table table;
            Table stack;
        };
        static constexpr std::size_t axis = 3;

        mutable std::array<std::atomic<const Entry*>, axis * axis * axis> slots{};
        mutable std::vector<std::unique_ptr<Entry>> built;
        mutable std::mutex building;
    };

    std::int32_t findMaterialIndex(const Element* element, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                   bool stack = false) const;

    std::vector<std::shared_ptr<DirichletCondition>> dirichletConditions;
    std::vector<std::shared_ptr<NeumannCondition>> neumannConditions;
    std::vector<std::shared_ptr<RobinCondition>> robinConditions;
    std::vector<std::shared_ptr<MaterialCondition>> materialConditions;
    std::vector<std::shared_ptr<CouplingCondition>> couplingConditions;
    std::vector<std::shared_ptr<OutputCondition>> outputConditions;
    std::vector<std::shared_ptr<NodeOutputCondition>> nodeOutputConditions;
    std::vector<std::string> warnings;
    MaterialTables materialTables;
    // Each element of a paired sheet to the element at the same place of the other sheet.
    std::unordered_map<const Element*, const Element*> oppositeElements;
};

} // namespace fem
