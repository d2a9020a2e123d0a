/*
 * Lets a sweep step start from the solution of an earlier, similar step and offers its own
 * converged solution to later ones. A cached entry consists of the solution values, the node
 * coordinates of the top electrode and one row per dof data block saying where its values lie.
 * Warm starting reads such an entry, brings it onto the current nodes and inserts it as the second
 * solution; storing writes the same three parts. CachedSweepStep forwards to the two free
 * functions with the cache, configuration and change requests it refers to.
 */
#include "cmd/CachedSweepStep.h"

#include <sstream>
#include <stdexcept>

#include "cmd/ChangeRequest.h"
#include "cmd/SweepStepResultCache.h"
#include "core/Config.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/Mesh.h"
#include "meshing/resample/MeshResampleHelper.h"

namespace cmd {

void warmStartFromSweepCache(SweepStepResultCache* cache, fem::Discretization& discretization,
                             const core::Config& config, const std::vector<ChangeRequest>& changeRequests)
{
    // Without a cache or with caching switched off the solution stays as it is, so the solve
    // begins from its usual start.
    if (cache == nullptr || !config.enableSweepStepCache)
        return;
    fem::Dof& dof = *discretization.getSolution(2);
    // Filled block by block below; entries that no data block covers remain zero.
    Eigen::VectorXd result = Eigen::VectorXd::Zero(dof.getSolutionVector()->size());
    std::vector<double> values;
    SweepStepResultCache::Coordinates coordinates;
    std::vector<SweepStepResultCache::DofDataBlockInfo> rows;
    // Finding no cached step is a normal outcome, not an error.
    if (!cache->findNearest(changeRequests, values, coordinates, rows))
        return;
    const unsigned n = dof.getNumberOfDofDataBlocks();
    // Rows are matched to the current data blocks by position, so the counts have to agree before
    // rows[k] is read.
    if (rows.size() != n)
        throw std::logic_error("Sweep step result from cache is incompatible!");
    const auto& top = *discretization.getMeshConst(fem::MeshIdentifier::TopElectrode);
    // A step solved on this very mesh (every sweep step meets the same mesh-cache entry) has
    // its values at these nodes already: resampling would find each node at distance zero.
    const bool sameNodes = coordinates == meshing::collectNodeCoordinates(top);
    meshing::MeshResampleHelper resampler;
    // The tree is built once from the cached nodes and then serves all blocks; it is not needed
    // when the nodes coincide.
    if (!sameNodes)
        resampler.buildSearchTree(coordinates);
    for (unsigned k = 0; k < n; ++k) {
        std::int32_t solverBlock, mesh, pde, quantity, start, size;
        dof.getDofDataBlockInfo(k, solverBlock, mesh, pde, quantity, start, size);
        const auto& row = rows[k];
        // Checked before the iterators below are formed, since a row reaching past the end of
        // values would make them invalid.
        if (!row.fitsCachedStep(values.size(), coordinates.size()))
            throw std::logic_error("Sweep step result from cache is incompatible!");
        // Cuts one block out of the cached vector: start 100 and size 50 give the values 100 to
        // 149.
        const std::vector<double> source(values.begin() + row.start, values.begin() + row.start + row.size);
        std::vector<double> resampled;
        // fitsCachedStep holds every row to one value per cached node.
        if (sameNodes)
            resampled = source;
        else
            resampler.interpolate(source, resampled, top);
        // The sign is tested first because a negative size would turn into a huge number in the
        // cast to size_t.
        if (size < 0 || static_cast<std::size_t>(size) > resampled.size())
            throw std::logic_error("Sweep step result from cache is incompatible!");
        // Reads from the cached layout but writes at the current block's own start, so the two
        // offsets may differ.
        std::copy(resampled.begin(), resampled.begin() + size, result.data() + start);
    }
    // Inserted only after all blocks have passed their checks, so an exception above leaves the
    // previous solution in place.
    dof.insertSolution(result);
}

void storeSweepStepResult(SweepStepResultCache* cache, fem::Discretization& discretization, const core::Config& config,
                          const std::vector<ChangeRequest>& changeRequests)
{
    if (cache == nullptr || !config.enableSweepStepCache)
        return;
    const fem::Dof& dof = *discretization.getSolution(2);
    const Eigen::VectorXd& solution = *dof.getSolutionVector();
    std::vector<SweepStepResultCache::DofDataBlockInfo> rows;
    // The rows record the layout of the solution vector, which warmStartFromSweepCache needs to
    // cut it into blocks again.
    for (unsigned k = 0; k < dof.getNumberOfDofDataBlocks(); ++k) {
        SweepStepResultCache::DofDataBlockInfo row;
        row.index = static_cast<std::int32_t>(k);
        dof.getDofDataBlockInfo(k, row.solverBlockIndex, row.meshIdentifier, row.pdeType, row.solutionQuantity,
                                row.start, row.size);
        rows.push_back(row);
    }
    cache->store(changeRequests, std::vector<double>(solution.data(), solution.data() + solution.size()),
                 meshing::collectNodeCoordinates(*discretization.getMeshConst(fem::MeshIdentifier::TopElectrode)),
                 rows);
}

void CachedSweepStep::warmStart(fem::Discretization& discretization)
{
    warmStartFromSweepCache(cache, discretization, config, changeRequests);
}

void CachedSweepStep::storeConverged(fem::Discretization& discretization)
{
    // Set before storing, so reachedConvergence also answers true when there is no cache or
    // caching is disabled.
    converged = true;
    storeSweepStepResult(cache, discretization, config, changeRequests);
}

std::string CachedSweepStep::changes() const
{
    std::ostringstream text;
    // The separator precedes all but the first entry, giving for example "A_B = 0.5, C_D = 2", and
    // an empty string without change requests.
    for (std::size_t i = 0; i < changeRequests.size(); ++i)
        text << (i ? ", " : "") << changeRequests[i].getExtendedId() << " = " << changeRequests[i].value;
    return text.str();
}

} // namespace cmd
