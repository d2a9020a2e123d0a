/*
 * Adds Neumann and Robin boundary terms to the system of one solver block. For each block entry it
 * fetches the conditions of that mesh, PDE type and quantity, integrates them over their two-node
 * lines with Gauss quadrature, and scatters the results by the nodes' block-local indices. Neumann
 * terms change just the right-hand side; Robin terms depend on the solution and also contribute to
 * the matrix. The right-hand side must be set beforehand, while a null matrix means that no
 * derivatives are assembled.
 */
#include "fem/assembly/BoundaryConditionsAssembler.h"

#include <cmath>

#include "fem/ConditionMap.h"
#include "fem/Dof.h"
#include "fem/Element.h"
#include "fem/Node.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/RobinCondition.h"
#include "la/SparsityPattern.h"

namespace fem {

namespace {

// |det J| of a two-node line: half its length (reference interval [-1, 1]).
double halfLength(const Element& line)
{
    // For nodes at (0, 0) and (3, 4) the length is 5 and the result 2.5.
    const auto& nodes = line.getNodes();
    return 0.5 * std::hypot(nodes[1]->getX() - nodes[0]->getX(), nodes[1]->getY() - nodes[0]->getY());
}

} // namespace

// Integrates the constant value times each shape function. The weights sum to 2, the reference
// length, so each node receives half the total: value 4 on a line of length 5 gives 4 * 2.5 = 10
// per node, 20 together.
Eigen::Vector2d neumannLineLoad(const Element& line, double scaledValue)
{
    const ShapeTable& table = ShapeTable::get(EleType::LINE2, localAssemblyDegree);
    const double detJ = halfLength(line);
    Eigen::Vector2d f;
    for (int i = 0; i < 2; ++i) {
        f(i) = 0.0;
        for (int k = 0; k < table.pointCount; ++k)
            f(i) += scaledValue * table.weights[static_cast<std::size_t>(k)] *
                    table.values[static_cast<std::size_t>(k)](i) * detJ;
    }
    return f;
}

// Integrates the solution-dependent flux and its derivative. u0 and u1 are the current nodal
// values, p0 and p1 those of the previous step; slope(i, j) is the derivative of load(i) with
// respect to current value j.
RobinLineLoad robinLineLoad(const Element& line, const RobinCondition& condition, const TimeWeights& w, double u0,
                            double u1, double p0, double p1)
{
    const ShapeTable& table = ShapeTable::get(EleType::LINE2, localAssemblyDegree);
    const double detJ = halfLength(line);
    RobinLineLoad out;
    for (int g = 0; g < table.pointCount; ++g) {
        const auto& N = table.values[static_cast<std::size_t>(g)];
        const double wg = table.weights[static_cast<std::size_t>(g)] * detJ;
        // Interpolated at the Gauss point: where both shape functions are 0.5, nodal values 1 and
        // 3 give u = 2.
        const double u = N(0) * u0 + N(1) * u1;
        double flux = w.current * condition.getValue(u);
        // With a zero weight the condition is not evaluated at the previous solution at all.
        if (w.previous != 0.0)
            flux += w.previous * condition.getValue(N(0) * p0 + N(1) * p1);
        // The previous values are fixed during the solve, so the derivative carries the current
        // weight alone.
        const double slope = w.current * condition.getDerivative(u);
        for (int i = 0; i < 2; ++i) {
            out.load(i) += N(i) * wg * flux;
            for (int j = 0; j < 2; ++j)
                out.slope(i, j) += N(i) * wg * N(j) * slope;
        }
    }
    return out;
}

BoundaryConditionsAssembler::BoundaryConditionsAssembler(int blockIndex, const SolverBlock& groups,
                                                         std::shared_ptr<SolutionMap> solutionMap,
                                                         std::shared_ptr<ConditionMap> conditionMap)
    : blockIndex(blockIndex), groups(groups), solutionMap(std::move(solutionMap)), conditionMap(std::move(conditionMap))
{
}

BoundaryConditionsAssembler::~BoundaryConditionsAssembler() = default;

// Without a time integration set, the default TimeWeights apply.
TimeWeights BoundaryConditionsAssembler::weightsOf(SolutionQuantity quantity) const
{
    return timeIntegration ? timeWeightsOf(*timeIntegration, quantity) : TimeWeights{};
}

void BoundaryConditionsAssembler::addToMatrix(int row, int column, double value)
{
    // The pattern gives the position in the value array directly, which avoids a search in the
    // matrix, but its positions hold just for a matrix of the same shape.
    if (pattern && pattern->sameShape(*matrix)) {
        const int slot = pattern->find(row, column);
        if (slot >= 0) {
            matrix->valuePtr()[slot] += value;
            return;
        }
    }
    // An entry outside the pattern is inserted here, which can leave the matrix uncompressed;
    // assembleRobin therefore compresses it at the end.
    matrix->coeffRef(row, column) += value;
}

void BoundaryConditionsAssembler::assembleNeumann()
{
    for (const BlockDataGroup& group : groups)
        for (const BlockData& b : group)
            for (const auto& condition :
                 conditionMap->getNeumannConditions(b.meshIdentifier, b.pdeType, b.solutionQuantity))
                assembleNeumannCondition(b.pdeType, b.solutionQuantity, *condition);
    if (matrix)
        matrix->makeCompressed();
}

void BoundaryConditionsAssembler::assembleRobin()
{
    // Several conditions on the same entry add up, since every contribution is accumulated.
    for (const BlockDataGroup& group : groups)
        for (const BlockData& b : group)
            for (const auto& condition :
                 conditionMap->getRobinConditions(b.meshIdentifier, b.pdeType, b.solutionQuantity))
                assembleRobinCondition(b.meshIdentifier, b.pdeType, b.solutionQuantity, *condition);
    if (matrix)
        matrix->makeCompressed();
}

void BoundaryConditionsAssembler::assembleNeumannCondition(PdeType p, SolutionQuantity q,
                                                           const NeumannCondition& condition)
{
    if (!condition.isScalar())
        return;
    const double g = condition.getValueSI();
    if (g == 0.0)
        return;
    // The flux is the same at both time levels.
    const TimeWeights w = weightsOf(q);
    // With weights 0.5 and 0.5 the scale is g itself.
    const double scale = g * (w.current + w.previous);
    for (const Element* e : condition.getEntities()) {
        if (e->getType() != EleType::LINE2)
            continue;
        const Eigen::Vector2d f = neumannLineLoad(*e, scale);
        // Adds to what is there, so a node shared by two lines collects both halves. Index [0] is
        // the single unknown of a scalar quantity.
        for (int i = 0; i < 2; ++i)
            (*rhs)[e->getNodes()[static_cast<std::size_t>(i)]->getDofIndices(p, q)[0]] += f(i);
    }
}

void BoundaryConditionsAssembler::assembleRobinCondition(MeshIdentifier m, PdeType p, SolutionQuantity q,
                                                         const RobinCondition& condition)
{
    const Dof& current = *solutionMap->getSecondSolution();
    const Dof& previous = *solutionMap->getFirstSolution();
    const auto& currentBlock = current.findSolutionQuantityBlock(static_cast<unsigned>(blockIndex), m, p, q);
    const auto& previousBlock = previous.findSolutionQuantityBlock(static_cast<unsigned>(blockIndex), m, p, q);
    // Shifts the pointer so that a block-local index can be used directly. With start 100 and
    // localOffset 20, index 23 reads entry 103. Each time level uses the offsets of its own Dof.
    const double* cur = current.getSolutionVector()->data() + currentBlock.start - currentBlock.localOffset;
    const double* prev = previous.getSolutionVector()->data() + previousBlock.start - previousBlock.localOffset;
    const TimeWeights w = weightsOf(q);
    for (const Element* e : condition.getEntities()) {
        if (e->getType() != EleType::LINE2)
            continue;
        const int k[2] = {e->getNodes()[0]->getDofIndices(p, q)[0], e->getNodes()[1]->getDofIndices(p, q)[0]};
        const RobinLineLoad r = robinLineLoad(*e, condition, w, cur[k[0]], cur[k[1]], prev[k[0]], prev[k[1]]);
        for (int i = 0; i < 2; ++i) {
            (*rhs)[k[i]] += r.load(i);
            // The slope enters with a minus sign because the right-hand side is the negative
            // residual, while the matrix holds the derivative of the residual itself.
            if (matrix)
                for (int j = 0; j < 2; ++j)
                    addToMatrix(k[i], k[j], -r.slope(i, j));
        }
    }
}

} // namespace fem
