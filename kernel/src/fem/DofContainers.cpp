/*
 * Splits one solver block of the solution vector into separately stored pieces. The walk goes mesh
 * by mesh, then pde by pde, then quantity by quantity, and each non-empty piece becomes a
 * container tagged with those three identifiers.
 */
#include "fem/DofContainers.h"

#include <string>

#include "fem/QuantityTables.h"
#include "storage/MeshDataType.h"
#include "storage/QuantityIdentifier.h"

namespace fem {

std::vector<std::shared_ptr<storage::Container>> createBlockContainers(const Dof& dof, unsigned solverBlock)
{
    std::vector<std::shared_ptr<storage::Container>> result;
    // An index past the last solver block throws here, before any container is made.
    const Dof::SolverBlock& block = dof.getSolverBlocks().at(solverBlock);
    const Eigen::VectorXd& solution = *dof.getSolutionVector();
    for (const auto& [meshId, meshBlock] : block.meshBlocks) {
        for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks) {
            for (const Dof::SolutionQuantityBlock& q : pdeBlock.quantityBlocks) {
                if (q.start == q.end)
                    continue;
                // Neither mesh nor pde enters the name, so one quantity on two meshes gives equal
                // names; the ids passed below tell them apart.
                const std::string name = getSolutionQuantityName(q.quantity) + "_" + std::to_string(solverBlock);
                auto container = std::make_shared<storage::Container>(
                    name,
                    storage::QuantityIdentifier(storage::QUANTITY_SOLUTION, static_cast<std::int32_t>(q.quantity), 0),
                    DOF_SET, static_cast<std::int32_t>(meshId), static_cast<std::int32_t>(pde));
                // The end is exclusive: start 3 and end 7 give the four values at 3, 4, 5 and 6.
                container->fieldValues.assign(solution.data() + q.start, solution.data() + q.end);
                result.push_back(std::move(container));
            }
        }
    }
    return result;
}

} // namespace fem
