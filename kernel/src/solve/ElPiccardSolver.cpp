/*
 * Solves coupled blocks by iterating over them in turn until the norm of each block lies below one
 * common tolerance. Each iteration solves all blocks, lets each sub-solver take its step and then
 * judges the norms. The iteration ends on convergence, on a diverged or non-finite block, or at
 * the iteration limit. Whatever the outcome, the last results are handed on and a convergence
 * record is left for the driver.
 */
#include "solve/ElPiccardSolver.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <set>

#include "fem/MeshRefinementDefinition.h"
#include "fem/Vocabulary.h"
#include "info/ConvergenceInfo.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"
#include "solve/NonlinearSolverFactory.h"
#include "solve/PostProcessingHandOff.h"

namespace solve {

using namespace fem;

// Builds one sub-solver per block, in the order of the structure, which is also the order of
// solving.
ElPiccardSolver::ElPiccardSolver(const SolverBlockStructurePtr& structure, const StepContext& step,
                                 characterization::PostProcessingManager* postProcessing_)
    : maxIterations(step.parameters.couplingElectric.convergenceParameters.maxIterations),
      tolerance(step.parameters.couplingElectric.convergenceParameters.tolerance), postProcessing(postProcessing_),
      refinementState(&step.refinement), runRecord(step.runRecord)
{
    // The sub-solvers only solve: storing and characterising is this driver's.
    for (std::size_t i = 0; i < structure->size(); ++i)
        subSolvers.push_back(createNonlinearSolver(static_cast<int>(i), *(*structure)[i], step.parameters, step.config,
                                                   step.discretization, step.laws));
    makeSubSolverNames(structure);
}

// Takes ready-made sub-solvers. The structure is used just for their names and needs at least as
// many blocks as there are sub-solvers, since names are looked up by sub-solver index.
ElPiccardSolver::ElPiccardSolver(const SolverBlockStructurePtr& structure, std::uint32_t maxIterations_,
                                 double tolerance_, std::vector<std::unique_ptr<solve::NonlinearSolver>> subSolvers_,
                                 characterization::PostProcessingManager* postProcessing_,
                                 meshing::MeshRefinementDefinition* refinementState_, SimulationInfo* runRecord_)
    : maxIterations(maxIterations_), tolerance(tolerance_), subSolvers(std::move(subSolvers_)),
      postProcessing(postProcessing_), refinementState(refinementState_), runRecord(runRecord_)
{
    makeSubSolverNames(structure);
}

ElPiccardSolver::~ElPiccardSolver() = default;

// Names a block by what sets it apart from the whole. With both electrodes and both quantities
// present, a block holding the top electrode's potential becomes "top potential", and one holding
// both quantities there becomes "top". If the whole structure has a single mesh, the electrode is
// left out and the name is "potential". A block that nothing sets apart gets an empty name, which
// still keeps the indices aligned.
void ElPiccardSolver::makeSubSolverNames(const SolverBlockStructurePtr& structure)
{
    names.clear();
    // The sets over all blocks must be complete before the first block is named, as each block is
    // compared with them.
    std::set<MeshIdentifier> allMeshes;
    std::set<SolutionQuantity> allQuantities;
    for (const auto& block : *structure)
        for (const auto& group : *block)
            for (const auto& d : group) {
                allMeshes.insert(d.meshIdentifier);
                allQuantities.insert(d.solutionQuantity);
            }
    for (const auto& block : *structure) {
        std::set<MeshIdentifier> meshes;
        std::set<SolutionQuantity> quantities;
        for (const auto& group : *block)
            for (const auto& d : group) {
                meshes.insert(d.meshIdentifier);
                quantities.insert(d.solutionQuantity);
            }
        std::string name;
        if (meshes.size() < 2 && meshes.size() != allMeshes.size()) {
            if (meshes.count(MeshIdentifier::TopElectrode))
                name = "top";
            else if (meshes.count(MeshIdentifier::BottomElectrode))
                name = "bottom";
        }
        if (quantities.size() < 2 && quantities.size() != allQuantities.size()) {
            if (!name.empty())
                name += " ";
            if (quantities.count(SolutionQuantity::Potential))
                name += "potential";
            else if (quantities.count(SolutionQuantity::Temperature))
                name += "temperature";
        }
        names.push_back(name);
    }
}

void ElPiccardSolver::solveTimeStep(unsigned timeStep, const input::SimulationParameters& parameters)
{
    static const char* separator = "::---------------------------------------------------------------------------::";
    ConvergenceInfo record;
    record.path = convergencePath(postProcessing);
    record.timeStep = static_cast<int>(timeStep);
    record.convergenceReached = false;
    record.majorNormLimit = tolerance;
    // The first sub-solver's tolerance stands for all of them in the record.
    record.minorNormLimit = subSolvers.empty() ? 0.0 : subSolvers.front()->tolerance;
    std::vector<NonlinearSolver::Containers> results(subSolvers.size());

    for (std::uint32_t i = 1; i <= maxIterations; ++i) {
        std::cout << separator << std::endl;
        std::cout << ":: Piccard step " << i << " of " << maxIterations << std::endl;
        bool subDiverged = false;
        for (std::size_t j = 0; j < subSolvers.size(); ++j) {
            // Overwritten in each iteration, so after the loop results holds the containers of the
            // last one.
            results[j] = subSolvers[j]->solve(timeStep, parameters);
            // Grows by one history per block and iteration: two blocks and three iterations give
            // six entries.
            record.minorNorms.push_back(subSolvers[j]->normHistory);
            // A diverged block does not stop this loop; the remaining blocks are still solved and
            // recorded before the iteration is given up.
            subDiverged = subDiverged || subSolvers[j]->diverged;
        }
        std::cout << separator << std::endl;
        // A block whose system is no longer finite leaves nothing to iterate on.
        if (subDiverged) {
            const double value = std::numeric_limits<double>::infinity();
            // Infinity stands in for the norms of this iteration, which are not computed any more.
            record.majorNorms.push_back(value);
            NonlinearSolver::printDivergence("Piccard", i, value);
            break;
        }
        for (auto& s : subSolvers)
            s->step(timeStep, parameters);
        bool allBelow = true;
        bool infinite = false;
        for (std::size_t j = 0; j < subSolvers.size(); ++j) {
            // Blocks solved later may have moved the solution since an earlier block was solved,
            // so the earlier norms are computed again. No block follows the last one, so its norm
            // is taken as it stands.
            if (j + 1 < subSolvers.size())
                subSolvers[j]->computeNorm(timeStep, parameters);
            const double value = subSolvers[j]->norm;
            if (!std::isfinite(value)) {
                std::cout << std::fixed << std::setprecision(6) << ":: Piccard step " << i << " of " << maxIterations
                          << ", "
                          << "norm is infinite, aborting" << std::endl;
                // The non-finite value is recorded before leaving, because the divergence message
                // below reads it back as the last major norm.
                record.majorNorms.push_back(value);
                infinite = true;
                break;
            }
            std::cout << std::fixed << std::setprecision(6) << ":: Piccard step " << i << " of " << maxIterations
                      << ", " << names[j] << std::scientific << " norm = " << value << ", tol = " << tolerance
                      << std::endl;
            record.majorNorms.push_back(value);
            // The comparison is strict: a norm equal to the tolerance does not count as converged.
            if (!(tolerance > value))
                allBelow = false;
        }
        std::cout << separator << std::endl;
        if (infinite) {
            record.convergenceReached = false;
            NonlinearSolver::printDivergence("Piccard", i, record.majorNorms.back());
            break;
        }
        // All blocks must pass in the same iteration, as allBelow starts afresh each time. Without
        // any sub-solver it stays true and the first iteration counts as converged.
        if (allBelow) {
            record.convergenceReached = true;
            break;
        }
    }

    // Joins the containers in block order. This also happens after divergence or when the limit is
    // reached, so convergenceReached is what tells the outcomes apart.
    NonlinearSolver::Containers joined;
    for (auto& r : results)
        joined.insert(joined.end(), r.begin(), r.end());
    storeAndCharacterize(postProcessing, timeStep, joined);
    std::cout << "::===========================================================================::" << std::endl;
    // Set in every refinement step, whereas the run record is filled in the last one only. Both
    // pointers may be null, and then nothing is added.
    lastRecord = record;
    if (refinementState != nullptr && isLastRefinementStep(refinementState) && runRecord != nullptr)
        runRecord->addConvergenceInfo(record);
}

} // namespace solve
