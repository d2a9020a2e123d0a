/*
 * Explains in the user's terms why a block's linear system cannot be solved. DiagnosedSolver wraps
 * another solver: both of its solve calls pass through diagnosed, which first refuses a device
 * with no held potential, then scans for non-finite entries, and only then lets the inner solver
 * run. If that solver reports a singular system, the likely cause is appended to its message. The
 * texts are built by mapping matrix rows back to mesh, quantity and node through the solver
 * blocks, and by checking which conditions hold a potential. The floating check is cached after
 * the first well-shaped system.
 */
#include "fem/assembly/SystemDiagnosis.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/Mesh.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/RobinCondition.h"

namespace fem {

namespace {

// No potential, current or flux of a device comes near this; a value beyond it is an input
// slip (1e308 for 1e3) whose products overflow in the assembly.
constexpr double implausibleMagnitude = 1e100;

// Other meshes are named by their number, so a message can still tell them apart.
std::string electrodeName(MeshIdentifier mesh)
{
    switch (mesh) {
    case MeshIdentifier::TopElectrode: return "the top electrode";
    case MeshIdentifier::BottomElectrode: return "the bottom electrode";
    default: return "mesh " + std::to_string(static_cast<int>(mesh));
    }
}

std::string quantityName(SolutionQuantity quantity)
{
    return quantity == SolutionQuantity::Temperature ? "temperature" : "potential";
}

// One name stays as it is, two give "A and B", three give "A, B and C". singularSystemCause
// searches the result for " and " to choose its plural wording, so the separator must not change
// alone.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ")) + names[i];
    return text;
}

// The electric potential fields of the block (of every block for a negative index), by mesh.
std::vector<MeshIdentifier> potentialMeshes(const Discretization& discretization, int blockIndex)
{
    std::vector<MeshIdentifier> meshes;
    const auto& dof = discretization.getSolutionMap()->getSecondSolution();
    // The block count is cast to int so that a negative index passes this test and means every
    // block. Compared as unsigned, -1 would become a huge number and the function would return no
    // meshes.
    if (!dof || blockIndex >= static_cast<int>(dof->getSolverBlocks().size()))
        return meshes;
    for (std::size_t b = 0; b < dof->getSolverBlocks().size(); ++b) {
        if (blockIndex >= 0 && b != static_cast<std::size_t>(blockIndex))
            continue;
        for (const auto& [mesh, meshBlock] : dof->getSolverBlocks()[b].meshBlocks) {
            const auto pde = meshBlock.pdeBlocks.find(PdeType::ElectricTransfer);
            if (pde == meshBlock.pdeBlocks.end())
                continue;
            // A mesh is listed once even if its potential appears in several blocks.
            // floatingDeviceCause relies on this, because it counts the entries to tell one sheet
            // from two.
            for (const auto& q : pde->second.quantityBlocks)
                if (q.quantity == SolutionQuantity::Potential &&
                    std::find(meshes.begin(), meshes.end(), mesh) == meshes.end())
                    meshes.push_back(mesh);
        }
    }
    return meshes;
}

// A condition counts only if it has entities, since one that matched nothing in the mesh holds
// nothing. Neumann conditions are left out because a prescribed flux leaves the potential free by
// a constant.
bool potentialIsHeld(const ConditionMap& conditions, MeshIdentifier mesh)
{
    const auto pde = PdeType::ElectricTransfer;
    const auto potential = SolutionQuantity::Potential;
    // This list covers the whole device, so mesh, equation and quantity are compared here; the
    // Robin lookup below takes them as arguments.
    for (const auto& c : conditions.getDirichletConditionList())
        if (c->getMeshIdentifier() == static_cast<int>(mesh) && c->getPdeType() == static_cast<int>(pde) &&
            c->getSolutionQuantity() == static_cast<int>(potential) && !c->getEntities().empty())
            return true;
    for (const auto& c : conditions.getRobinConditions(mesh, pde, potential))
        if (!c->getEntities().empty())
            return true;
    return false;
}

// Result of locate, which writes it only on success; after a false return it still holds what the
// caller had in it.
struct Unknown {
    MeshIdentifier mesh = MeshIdentifier::TopElectrode;
    SolutionQuantity quantity = SolutionQuantity::Potential;
    long node = -1;
};

// The field and node of a block-local unknown.
bool locate(const Discretization& discretization, int blockIndex, long local, Unknown& out)
{
    const auto& dof = discretization.getSolutionMap()->getSecondSolution();
    if (!dof || blockIndex < 0 || static_cast<std::size_t>(blockIndex) >= dof->getSolverBlocks().size())
        return false;
    for (const auto& [mesh, meshBlock] : dof->getSolverBlocks()[static_cast<std::size_t>(blockIndex)].meshBlocks)
        for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks)
            for (const auto& q : pdeBlock.quantityBlocks) {
                // The block-local range starts at localOffset and is as long as the span from
                // start to end. With localOffset 100, start 300 and end 350 it holds the unknowns
                // 100 to 149.
                const long first = q.localOffset;
                const long count = static_cast<long>(q.end) - static_cast<long>(q.start);
                if (local < first || local >= first + count)
                    continue;
                const auto meshes = discretization.getMeshes();
                long dimension = 1;
                // Without a positive dimension for the quantity, one unknown per node is assumed,
                // which also keeps the division below away from zero.
                if (meshes && meshes->count(mesh)) {
                    const auto& dims = meshes->at(mesh)->getQuantityDimensions();
                    const auto d = dims.find(q.quantity);
                    if (d != dims.end() && d->second > 0)
                        dimension = static_cast<long>(d->second);
                }
                // Integer division drops the component within the node: local 107 in a field
                // starting at 100 with dimension 2 gives 7 / 2 = node 3. The number counts nodes
                // from the start of this field.
                out = {mesh, q.quantity, (local - first) / dimension};
                return true;
            }
    return false;
}

// Falls back to the bare row number when the row belongs to no field of the block, so the message
// is still usable.
std::string where(const Discretization& discretization, int blockIndex, long row)
{
    Unknown u;
    if (!locate(discretization, blockIndex, row, u))
        return "row " + std::to_string(row);
    return "row " + std::to_string(row) + ": " + quantityName(u.quantity) + " of " + electrodeName(u.mesh) +
           " at node " + std::to_string(u.node);
}

// A stream prints 1e308 as "1e+308", where std::to_string would write out all its digits.
std::string formatted(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// A boundary value out of all proportion, or empty.
std::string implausibleBoundaryValue(const ConditionMap& conditions)
{
    // The finite test is needed beside the limit because a comparison with NaN is false and would
    // let it through. Dirichlet values are checked before Neumann values, and the first hit is the
    // one reported.
    for (const auto& c : conditions.getDirichletConditionList()) {
        const double v = c->getValueSI();
        if (!std::isfinite(v) || std::abs(v) > implausibleMagnitude)
            return "the Dirichlet value " + formatted(v) + " of condition '" + c->getIdentifier() + "' on " +
                   electrodeName(static_cast<MeshIdentifier>(c->getMeshIdentifier()));
    }
    for (const auto& c : conditions.getNeumannConditionList()) {
        const double v = c->getValueSI();
        if (!std::isfinite(v) || std::abs(v) > implausibleMagnitude)
            return "the Neumann value " + formatted(v) + " of condition '" + c->getIdentifier() + "' on " +
                   electrodeName(static_cast<MeshIdentifier>(c->getMeshIdentifier()));
    }
    return {};
}

} // namespace

std::string electrodesWithoutFixedPotential(const Discretization& discretization, int blockIndex)
{
    const auto conditions = discretization.getConditionMap();
    std::vector<std::string> floating;
    if (!conditions)
        return {};
    for (const MeshIdentifier mesh : potentialMeshes(discretization, blockIndex))
        if (!potentialIsHeld(*conditions, mesh))
            floating.push_back(electrodeName(mesh));
    return joined(floating);
}

// One held sheet is enough to return empty, because the coupling then ties the other sheet to it.
// The index -1 makes the search span all blocks, so sheets solved in different blocks are still
// judged as one device.
std::string floatingDeviceCause(const Discretization& discretization)
{
    const auto conditions = discretization.getConditionMap();
    const auto meshes = potentialMeshes(discretization, -1);
    if (!conditions || meshes.size() < 2)
        return {};
    for (const MeshIdentifier mesh : meshes)
        if (potentialIsHeld(*conditions, mesh))
            return {};
    return singularSystemCause(discretization, -1);
}

std::string singularSystemCause(const Discretization& discretization, int blockIndex)
{
    const std::string floating = electrodesWithoutFixedPotential(discretization, blockIndex);
    // With each potential held, the remaining suspect is scale. In double precision 1e17 + 1 is
    // still 1e17, so one huge term can erase the terms that made the matrix regular.
    if (floating.empty())
        return "the system is singular although every electrode has a contact: look for an input far out of "
               "range (the time step dt, rSquare, a coupling law's parameter), beside which the other terms fall "
               "below rounding";
    const bool several = floating.find(" and ") != std::string::npos;
    return "the system is singular: no Dirichlet contact fixes the potential of " + floating +
           (several ? " (check the contacts' boundary names)" : " (check its contacts' boundary names)");
}

// The matrix is searched first and the right-hand side only if the matrix is finite. An
// implausible boundary value, where there is one, is named as the source ahead of any element
// term, since its products can overflow anywhere in the system.
std::string describeNonFiniteEntry(const Discretization& discretization, int blockIndex,
                                   const la::SparseMatrix& a, const Eigen::VectorXd& b)
{
    long badRow = -1, badColumn = -1;
    // The walk goes column by column and stops at the first hit, so the reported entry is the one
    // in the lowest column, not necessarily in the lowest row.
    for (int column = 0; column < a.outerSize() && badRow < 0; ++column)
        for (la::SparseMatrix::InnerIterator it(a, column); it; ++it)
            if (!std::isfinite(it.value())) {
                badRow = it.row();
                badColumn = it.col();
                break;
            }
    long badRhsRow = -1;
    for (long row = 0; row < b.size() && badRow < 0 && badRhsRow < 0; ++row)
        if (!std::isfinite(b[row]))
            badRhsRow = row;
    if (badRow < 0 && badRhsRow < 0)
        return {};
    const auto conditions = discretization.getConditionMap();
    const std::string boundary = conditions ? implausibleBoundaryValue(*conditions) : std::string();
    if (badRow >= 0) {
        Unknown own;
        std::string source = boundary;
        if (source.empty() && locate(discretization, blockIndex, badRow, own)) {
            // The coupling law and the capacitive term are the only ones that reach into the other
            // field: a non-finite entry there anywhere points at them, none at the sheet term.
            bool coupling = false;
            // The whole matrix is walked again because the first bad entry may lie within one
            // field although the coupling produced it. If the coupling adds infinity to both
            // top/top and top/bottom, the first pass can stop at top/top, and only the cross entry
            // gives the coupling away. This costs time only once a system has already failed.
            for (int column = 0; column < a.outerSize() && !coupling; ++column) {
                Unknown columnField;
                if (!locate(discretization, blockIndex, column, columnField))
                    continue;
                for (la::SparseMatrix::InnerIterator it(a, column); it; ++it) {
                    Unknown rowField;
                    if (!std::isfinite(it.value()) && locate(discretization, blockIndex, it.row(), rowField) &&
                        (rowField.mesh != columnField.mesh || rowField.quantity != columnField.quantity)) {
                        coupling = true;
                        break;
                    }
                }
            }
            // With a single potential field the coupling has no second field to reach into, so a
            // bad coupling derivative looks just like a bad sheet term. The text then names both.
            const bool oneField = potentialMeshes(discretization, blockIndex).size() < 2;
            if (coupling)
                source = "the coupling between the electrodes (the coupling law's derivative, or the capacitive "
                         "term in a transient run)";
            else if (own.quantity == SolutionQuantity::Temperature)
                source = "the thermal sheet term of " + electrodeName(own.mesh) +
                         " (its thermal sheet conductance 1/rThermal, from 'thermalTransfer.rThermal', times the time "
                         "step dt in a transient run)";
            else
                source = "the sheet term of " + electrodeName(own.mesh) +
                         " (its sheet conductance 1/rSquare, or conductivity times thickness, times the time step dt "
                         "in a transient run" +
                         (oneField ? std::string(", or the coupling law's derivative)") : std::string(")"));
        }
        // Reached when no boundary value stands out and the row maps to no field of the block.
        if (source.empty())
            source = "an element term";
        return "the assembled system holds a non-finite entry (matrix " + where(discretization, blockIndex, badRow) +
               ", column " + std::to_string(badColumn) + "); it comes from " + source + ": a parameter is out of range";
    }
    // The matrix is finite here, so conductances and derivatives are too; what is left are the
    // currents evaluated at the present potentials, or a boundary value.
    const std::string source =
        boundary.empty() ? "the coupling law's current or the sheet currents at the present potentials" : boundary;
    return "the assembled system holds a non-finite entry (right-hand side " +
           where(discretization, blockIndex, badRhsRow) + "); it comes from " + source +
           ": a parameter is out of range";
}

// An index outside the blocks gives false. The second solution must already exist, as only the
// index is checked here.
bool blockHasTemperature(const Discretization& discretization, int blockIndex)
{
    const auto& blocks = discretization.getSolutionMap()->getSecondSolution()->getSolverBlocks();
    if (blockIndex < 0 || static_cast<std::size_t>(blockIndex) >= blocks.size())
        return false;
    for (const auto& [mesh, meshBlock] : blocks[static_cast<std::size_t>(blockIndex)].meshBlocks)
        for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks)
            for (const auto& q : pdeBlock.quantityBlocks)
                if (q.quantity == SolutionQuantity::Temperature)
                    return true;
    return false;
}

// Takes over the inner solver but keeps only a reference to the discretization, which must
// therefore outlive this object.
DiagnosedSolver::DiagnosedSolver(std::unique_ptr<la::LinearSolver> solver_, const Discretization& discretization_,
                                 int blockIndex_)
    : solver(std::move(solver_)), discretization(discretization_), blockIndex(blockIndex_)
{
}

// Shared by solve and solveRecurring, which differ only in the inner call they pass in. The checks
// run before that call, so a refused system never reaches the factorisation.
template <class Solve>
Eigen::VectorXd DiagnosedSolver::diagnosed(const la::SparseMatrix& a, const Eigen::VectorXd& b, Solve&& solve)
{
    // A system of the wrong shape is the solver's to refuse, before any of this.
    if (a.rows() == a.cols() && a.rows() != 0 && b.size() == a.rows()) {
        // Two sheets that nothing holds give a singular system, consistent enough that a
        // factorisation may pass it with a tiny pivot and hand Newton an arbitrary common potential.
        if (!floatingChecked) {
            // The flag is set after the cause is computed, so an exception in between leaves the
            // check to be repeated at the next solve. Once set, conditions changed later are not
            // seen.
            floatingCause = floatingDeviceCause(discretization);
            floatingChecked = true;
        }
        // The stored cause is tested on each solve, so a floating device is refused again on later
        // calls without searching the conditions anew.
        if (!floatingCause.empty())
            throw std::runtime_error("SuiteSparse solver: " + floatingCause);
        // Overflowed entries would surface as a zero pivot; say what they are instead.
        if (const std::string nonFinite = describeNonFiniteEntry(discretization, blockIndex, a, b); !nonFinite.empty())
            throw std::runtime_error("SuiteSparse solver: " + nonFinite);
    }
    // Only the singular case is translated; other exceptions of the inner solver pass through
    // unchanged. The new exception is a plain runtime_error, so code further out cannot catch it
    // as SingularSystemError.
    try {
        return solve();
    } catch (const la::SingularSystemError& e) {
        throw std::runtime_error(std::string(e.what()) + " - " + singularSystemCause(discretization, blockIndex));
    }
}

Eigen::VectorXd DiagnosedSolver::solve(const la::SparseMatrix& a, const Eigen::VectorXd& b)
{
    return diagnosed(a, b, [&] { return solver->solve(a, b); });
}

Eigen::VectorXd DiagnosedSolver::solveRecurring(const la::SparseMatrix& a, const Eigen::VectorXd& b)
{
    return diagnosed(a, b, [&] { return solver->solveRecurring(a, b); });
}

} // namespace fem
