/*
 * Turns the current solution into a wanted element size for each node of the top electrode mesh.
 * estimate() averages element sizes onto the nodes, optionally gathers assembled residuals,
 * computes one nodal indicator vector per block entry, and lets combineErrors() merge them into a
 * divisor for the sizes. The indicators read the solution held by the discretization, which
 * computeResidualError() replaces for a moment and then puts back.
 */
#include "fem/ErrorEstimator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/Element.h"
#include "fem/GaussRules.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"
#include "fem/physics/SolverBlockStructure.h"
#include "input/SimulationParameters.h"
#include "units/LengthUnit.h"

namespace fem {

namespace {

// Mean over the counted entries; an entry without count keeps its fallback.
void averageOrKeep(ErrorEstimator::Vector& sum, const ErrorEstimator::Vector& count,
                   const ErrorEstimator::Vector& fallback)
{
    for (Eigen::Index k = 0; k < sum.size(); ++k)
        sum[k] = count[k] > 0 ? sum[k] / count[k] : fallback[k];
}

void clampUnit(ErrorEstimator::Vector& e)
{
    for (double& x : e) {
        // The NaN test must be explicit, because comparisons with NaN are false and it would pass
        // both bounds; such an entry counts as full error, 1.
        if (std::isnan(x) || x > 1.0)
            x = 1.0;
        if (x < 0.0)
            x = 0.0;
    }
}

int quantilePosition(std::size_t n, double p)
{
    const double product = static_cast<double>(static_cast<unsigned>(n - 1)) * p;
    const int k = static_cast<int>(product);
    return std::clamp(k, 0, static_cast<int>(n) - 1);
}

} // namespace

ErrorEstimator::ErrorEstimator(const input::SimulationParameters& parameters, const core::Config& config,
                               const TransferLawMap& transferLawMap, Discretization& discretization)
    : parameters(parameters), config(config), transferLawMap(transferLawMap), discretization(discretization)
{
}

void ErrorEstimator::estimate(std::vector<double>& targetSizes)
{
    const auto structure = makeSolverBlockStructure(0, static_cast<int>(parameters.couplingElectric.method));
    std::size_t m = 0;
    for (const auto& block : *structure)
        for (const auto& group : *block)
            m += group.size();
    const auto n =
        static_cast<Eigen::Index>(discretization.getMeshConst(MeshIdentifier::TopElectrode)->getNodes().size());
    std::vector<Vector> errors(m, Vector::Zero(n)), residuals(m, Vector::Zero(n));
    Vector size = Vector::Zero(n);
    computeNodalElementSize(size);
    if (parameters.topElectrode.mesh.meshRefinementParameters.useResiduum)
        computeResidualError(size, residuals);
    std::size_t k = 0;
    for (unsigned j = 0; j < structure->size(); ++j)
        for (const auto& group : *(*structure)[j])
            for (const BlockData& b : group)
                computeNodalError(j, b.meshIdentifier, b.pdeType, b.solutionQuantity, errors[k++]);
    Vector factor;
    combineErrors(factor, errors, residuals);
    targetSizes.resize(static_cast<std::size_t>(factor.size()));
    // A factor of 1 keeps the present size and a larger one divides it: size 0.6 with factor 3
    // asks for 0.2.
    for (Eigen::Index i = 0; i < factor.size(); ++i)
        targetSizes[static_cast<std::size_t>(i)] = size[i] / factor[i];
}

// Each element adds its mean edge length to its nodes, and the node takes the mean: elements of
// 0.2 and 0.4 meeting at a node give 0.3.
void ErrorEstimator::computeNodalElementSize(Vector& size)
{
    const auto mesh = discretization.getMeshConst(MeshIdentifier::TopElectrode);
    Vector count = Vector::Zero(size.size());
    size.setZero();
    for (const auto& e : mesh->getElements()) {
        const double d = e->getMeanEdgeLength();
        for (const Node* node : static_cast<const Element&>(*e).getNodes()) {
            size[node->getIndex()] += d;
            count[node->getIndex()] += 1;
        }
    }
    // A node without elements keeps the largest size the mesher accepts.
    const Vector hmax = Vector::Constant(
        size.size(), parameters.topElectrode.mesh.hmax *
                         units::LengthUnit().getConverter().toSI(1.0, parameters.topElectrode.mesh.meshLengthUnit));
    averageOrKeep(size, count, hmax);
    // The fallback was converted to SI above so that this one division suits averaged and kept
    // entries alike.
    size /= units::LengthUnit().getConverter().toSI(1.0, parameters.topElectrode.mesh.meshLengthUnit);
}

// Takes the absolute right-hand side of each solver block as residual and scales it by the nodal
// element size; size must therefore match the length of each quantity's range.
void ErrorEstimator::computeResidualError(const Vector& size, std::vector<Vector>& residualErrors)
{
    const auto structure = makeSolverBlockStructure(0, static_cast<int>(parameters.couplingElectric.method));
    ElLocalAssemblerFactory factory;
    const int lastStep = static_cast<int>(parameters.timeIntegration.maxTimeSteps) - 1;
    Dof& dof = *discretization.getSolution(discretization.getSolutionMap()->getSecondKey());
    std::size_t k = 0;
    for (unsigned j = 0; j < structure->size(); ++j) {
        la::SparseMatrix matrix;
        Eigen::VectorXd rhs;
        GlobalAssembler assembler(static_cast<int>(j), *(*structure)[j], discretization, config, transferLawMap);
        assembler.assembleSystem(lastStep, parameters, factory, matrix, rhs);
        const Eigen::VectorXd absolute = rhs.cwiseAbs();
        const Eigen::VectorXd saved = *dof.getSolutionVector();
        Eigen::VectorXd borrowed = saved;
        // The residual is placed at the block's own offset in a full-length vector, so the ranges
        // from findSolutionQuantityBlock() cut out the right quantity.
        borrowed.segment(dof.getSolverBlocks()[j].start, absolute.size()) = absolute;
        dof.setSolution(borrowed);
        for (const auto& group : *(*structure)[j])
            for (const BlockData& b : group) {
                const auto& q = dof.findSolutionQuantityBlock(j, b.meshIdentifier, b.pdeType, b.solutionQuantity);
                residualErrors[k] = dof.getSolutionVector()->segment(q.start, q.end - q.start).cwiseProduct(size);
                ++k;
            }
        // Restored from the copy inside the loop, so that the next block is assembled with the
        // true solution in place and not with residuals.
        dof.setSolution(saved);
    }
}

// Spreads each element's indicator to its nodes and averages there; a node without elements gets
// 0. The node indices of the given mesh must stay below the size of error.
void ErrorEstimator::computeNodalError(unsigned j, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                                       Vector& error)
{
    Vector count = Vector::Zero(error.size());
    error.setZero();
    for (const auto& e : discretization.getMeshConst(mesh)->getElements()) {
        const double value = e->getDimension() == 2 ? computeElementError2D(*e, j, mesh, pde, quantity)
                                                    : computeElementError(*e, j, mesh, pde, quantity);
        for (const Node* node : static_cast<const Element&>(*e).getNodes()) {
            error[node->getIndex()] += value;
            count[node->getIndex()] += 1;
        }
    }
    averageOrKeep(error, count, Vector::Zero(error.size()));
}

// Takes the gradient at the single point of the degree 1 rule for the whole element, sums the
// squared normal part times squared length over 24 along the edges, and returns the root. Corners
// (0,0), (1,0), (0,1) with gradient (1,0) give edge terms 1/24, 0 and 1/24, so about 0.289.
double ErrorEstimator::computeElementError2D(const Element& element, unsigned j, MeshIdentifier mesh, PdeType pde,
                                             SolutionQuantity quantity)
{
    const Dof& dof = *discretization.getSolution(discretization.getSolutionMap()->getSecondKey());
    const auto& block = dof.findSolutionQuantityBlock(j, mesh, pde, quantity);
    const LocalPoint p = GaussRules::getIntPoints(element.getType(), 1)[0];
    Eigen::Matrix2d jacobian, inverse;
    double det = 0.0;
    element.computeJacobian2D(jacobian, p);
    invertJacobian2x2(jacobian, inverse, det);
    const auto& nodes = element.getNodes();
    Eigen::Vector2d g = Eigen::Vector2d::Zero();
    for (unsigned k = 0; k < nodes.size(); ++k) {
        Eigen::Vector2d reference;
        element.getShapeFunctionGradient2D(k, p, reference);
        const Eigen::Vector2d gradient = inverse.transpose() * reference;
        // start - localOffset shifts the node's index to its place in the whole solution: start
        // 100, localOffset 20 and i 25 give 105. Several components of a quantity add into one
        // gradient.
        for (const std::int32_t i : nodes[k]->getDofIndices(pde, quantity))
            g += (*dof.getSolutionVector())[block.start - block.localOffset + i] * gradient;
    }
    double sum = 0.0;
    const std::size_t n = nodes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Node* a = nodes[(i + n - 1) % n];
        const Node* b = nodes[i];
        const Eigen::Vector2d delta(b->getX() - a->getX(), b->getY() - a->getY());
        Eigen::Vector2d normal(delta.y(), -delta.x());
        // An edge between coincident nodes keeps a zero normal and adds nothing, where a division
        // would give NaN.
        if (delta.squaredNorm() > 0)
            normal /= delta.norm();
        const double length = delta.norm();
        sum += std::pow(g.dot(normal), 2) * length * length / 24.0;
    }
    return std::sqrt(sum);
}

double ErrorEstimator::computeElementError(const Element& element, unsigned j, MeshIdentifier mesh, PdeType pde,
                                           SolutionQuantity quantity)
{
    // Planar elements are the only ones the meshers make; the same indicator serves.
    return computeElementError2D(element, j, mesh, pde, quantity);
}

void ErrorEstimator::combineErrors(Vector& factor, std::vector<Vector>& errors, std::vector<Vector>& residuals)
{
    if (errors.empty())
        throw std::runtime_error("Internal error: Empty error vector in ErrorEstimator::combineErrors");
    const auto n = errors.front().size();
    const auto& r = parameters.topElectrode.mesh.meshRefinementParameters;
    const char* lengthMessage =
        "Internal error: Number of dofs should be equal for all solutions in ErrorEstimator::combineErrors!";
    for (Vector& e : errors) {
        if (e.size() != n)
            throw std::runtime_error(lengthMessage);
        // Work on a copy, since nth_element() reorders its input and e must stay in node order.
        std::vector<double> work(e.data(), e.data() + n);
        const int k0 = quantilePosition(static_cast<std::size_t>(n), r.mapToZeroPercentile);
        std::nth_element(work.begin(), work.begin() + k0, work.end());
        const double q0 = work[static_cast<std::size_t>(k0)];
        const int k1 = quantilePosition(static_cast<std::size_t>(n), r.mapToOnePercentile);
        std::nth_element(work.begin(), work.begin() + k1, work.end());
        const double q1 = work[static_cast<std::size_t>(k1)];
        if (q1 == q0) {
            // No spread: only entries above the quantile ask for refinement.
            for (double& x : e)
                x = x > q0 ? 1.0 : 0.0;
        } else {
            // The quantiles map to 0 and 1 and the rest linearly: with q0 = 1 and q1 = 3, a value
            // of 2 becomes 0.5, and 5 becomes 2, clamped to 1.
            e = (e.array() - q0) / (q1 - q0);
            clampUnit(e);
        }
    }
    if (r.useResiduum)
        for (Vector& e : residuals) {
            if (e.size() != n)
                throw std::runtime_error(lengthMessage);
            const double largest = n > 0 ? e.maxCoeff() : 0.0;
            // The cutoff maps to 0 and the largest residual to 1: cutoff 0.1 and largest 0.5 turn
            // 0.3 into 0.5. If nothing exceeds the cutoff, the vector asks for no refinement.
            if (r.residuumCutoffValue < largest) {
                e = (e.array() - r.residuumCutoffValue) / (largest - r.residuumCutoffValue);
                clampUnit(e);
            } else {
                e.setZero();
            }
        }
    const int method = static_cast<int>(r.combinationMethod);
    if (method != 0 && method != 1)
        throw std::runtime_error("Unknown combination method in ErrorEstimator::combineErrors!");
    // Method 0 takes the maximum and starts from 0; method 1 multiplies the complements 1 - e and
    // starts from 1. Errors 0.5 and 0.5 give 0.5 by the first and 1 - 0.25 = 0.75 by the second.
    factor = method == 0 ? Vector::Zero(n) : Vector::Ones(n);
    auto combine = [&](const Vector& e) {
        if (method == 0)
            factor = factor.cwiseMax(e);
        else
            factor = factor.cwiseProduct((1.0 - e.array()).matrix());
    };
    for (const Vector& e : errors)
        combine(e);
    if (r.useResiduum)
        for (const Vector& e : residuals)
            combine(e);
    if (method == 1)
        factor = (1.0 - factor.array()).matrix();
    // Maps 0 to 1 and 1 to meshRefinementFactor: a factor of 3 and a combined error of 0.5 give 2.
    factor = (1.0 + (r.meshRefinementFactor - 1.0) * factor.array()).matrix();
}

} // namespace fem
