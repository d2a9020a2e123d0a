// The boundary-condition fluxes of CharacterizationElLocalAssembler.
#include "characterization/CharacterizationElLocalAssembler.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

#include <Eigen/LU>

#include "fem/ConditionMap.h"
#include "fem/Dof.h"
#include "fem/EleLine2.h"
#include "fem/Element.h"
#include "fem/GaussRules.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/BoundaryConditionsAssembler.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/RobinCondition.h"
#include "units/CurrentUnit.h"
#include "units/PowerUnit.h"

namespace characterization {

using namespace fem;

namespace {

// Held as int because the conditions hand out their geometry, mesh and equation codes as plain
// integers.
constexpr int vertexGeometry = static_cast<int>(BoundaryGeomType::Vertex);

// Unit normal of the record's segment, pointing away from the element's first interior node.
Eigen::Vector2d outwardNormal(const BoundaryEdgeMatch& record)
{
    const Node& b0 = *record.nodesOnBoundary[0];
    const Node& b1 = *record.nodesOnBoundary[1];
    const Node& q = *record.nodesOffBoundary[0];
    // The segment direction turned by a right angle. For b0 = (0,0) and b1 = (2,0) this is (0,-2),
    // normalised to (0,-1). A segment of zero length keeps a zero normal.
    Eigen::Vector2d n(b1.getY() - b0.getY(), b0.getX() - b1.getX());
    if (n.squaredNorm() > 0.0)
        n.normalize();
    // The vector from q to b0 must not point against n. With b0 = (0,0) and q = (1,1) the product
    // is 1 and (0,-1) stays; with q = (1,-1) it is -1 and the normal flips to (0,1).
    if ((b0.getX() - q.getX()) * n.x() + (b0.getY() - q.getY()) * n.y() < 0.0)
        n = -n;
    return n;
}

// Compensated summation: compensation carries the rounding error of the last addition into the
// next one. Adding 1 to 1e16 leaves the sum unchanged but sets compensation to -1, so the next 1
// is added as 2 and arrives. Both references must start at zero and stay paired for the whole sum.
void kahanAdd(double value, double& sum, double& compensation)
{
    const double y = value - compensation;
    const double t = sum + y;
    compensation = (t - sum) - y;
    sum = t;
}

// Vertex conditions are turned away even when mesh, equation and quantity match, so they get no
// entry in the flux results.
template <class C>
bool belongsTo(const C& condition, MeshIdentifier mesh, const BlockData& block)
{
    return condition.getMeshIdentifier() == static_cast<int>(mesh) &&
           condition.getPdeType() == static_cast<int>(block.pdeType) &&
           condition.getSolutionQuantity() == static_cast<int>(block.solutionQuantity) &&
           condition.getBoundaryGeomType() != vertexGeometry;
}

// Order in which the solver writes Dirichlet values: where conditions share a node, the one
// written last holds it, and its contact is the one the node's current is booked to.
int applicationRank(const DirichletCondition& condition)
{
    // Sort key for computeDirichletReactions: the higher rank is written later and wins. A node
    // shared by a surface (1) and a line (2) goes to the line; other geometries rank 0 and lose to
    // both.
    switch (static_cast<BoundaryGeomType>(condition.getBoundaryGeomType())) {
    case BoundaryGeomType::Surface: return 1;
    case BoundaryGeomType::Line: return 2;
    default: return 0;
    }
}

} // namespace

// Books one flux per condition name and returns the sum of those that cross the boundary.
// Dirichlet contacts take theirs from the residual of the solved equations, Neumann and Robin
// conditions from their prescribed law, and unloaded inner lines from the gradient of the
// solution. For blocks that are neither electric potential nor temperature, unit is left as the
// caller passed it.
double CharacterizationElLocalAssembler::integrateBoundaryFlux(
    MeshIdentifier meshIdentifier, const std::shared_ptr<Mesh>& mesh,
    const std::shared_ptr<const input::ElectrodeParameters>& electrodeParameters,
    const std::shared_ptr<ConditionMap>& conditionMap, ValuesPerSubdomain& valuesPerSubdomain,
    std::shared_ptr<units::BaseUnit>& unit)
{
    valuesPerSubdomain.clear();
    const bool electric =
        blockData.pdeType == PdeType::ElectricTransfer && blockData.solutionQuantity == SolutionQuantity::Potential;
    const bool heat =
        blockData.pdeType == PdeType::ThermalTransfer && blockData.solutionQuantity == SolutionQuantity::Temperature;
    if (electric)
        unit = std::make_shared<units::CurrentUnit>();
    else if (heat)
        unit = std::make_shared<units::PowerUnit>();

    std::vector<const DirichletCondition*> contacts;
    // Contacts with fewer than two nodes are passed over and get no entry.
    for (const auto& condition : conditionMap->getDirichletConditionList())
        if (belongsTo(*condition, meshIdentifier, blockData) && condition->getEntities().size() > 1)
            contacts.push_back(condition.get());
    // The names in the order they were first booked, and whether each is a flux through the boundary.
    std::vector<std::pair<std::string, bool>> booked;
    // A name booked twice keeps its first place in the order but takes the later value and flag.
    // Booked as 3 by a contact and then as 5 by a Robin condition, it ends as 5 and enters the
    // total once.
    const auto book = [&](const std::string& name, double value, bool boundary) {
        valuesPerSubdomain[name] = value;
        const auto found = std::find_if(booked.begin(), booked.end(), [&](const auto& b) { return b.first == name; });
        if (found == booked.end())
            booked.emplace_back(name, boundary);
        else
            found->second = boundary;
    };
    if (!contacts.empty()) {
        const std::vector<double> reactions =
            computeDirichletReactions(contacts, *mesh, *electrodeParameters, conditionMap);
        for (std::size_t c = 0; c < contacts.size(); ++c)
            book(contacts[c]->getIdentifier(), reactions[c], true);
    }
    for (const auto& condition : conditionMap->getNeumannConditionList()) {
        if (!belongsTo(*condition, meshIdentifier, blockData) || condition->getEntities().empty())
            continue;
        // An unloaded line inside the sheet passes what the solution carries across it.
        const bool internal = condition->getValueSI() == 0.0 && isInternalLine(*condition, *mesh);
        const double value = internal ? computeLineFlux(*condition, *mesh, *electrodeParameters, *conditionMap)
                                      : computePrescribedFlux(condition.get(), nullptr);
        // Flux over an internal line stays within the sheet, so it is reported under its name but
        // kept out of the total. A contact with 2.0, a Robin edge with -0.5 and an internal line
        // with 0.8 give a total of 1.5.
        book(condition->getIdentifier(), value, !internal);
    }
    for (const auto& condition : conditionMap->getRobinConditionList())
        if (belongsTo(*condition, meshIdentifier, blockData) && !condition->getEntities().empty())
            book(condition->getIdentifier(), computePrescribedFlux(nullptr, condition.get()), true);

    // The sum walks booked, not valuesPerSubdomain, because just booked knows the boundary flag
    // and fixes the order of the additions.
    double total = 0.0;
    double compensation = 0.0;
    for (const auto& [name, boundary] : booked)
        if (boundary)
            kahanAdd(valuesPerSubdomain.at(name), total, compensation);
    return total;
}

// The sheet resistance of the material condition covering the element, or start where none does.
double CharacterizationElLocalAssembler::recordResistance(const Element& element, const ConditionMap& conditionMap,
                                                          double start) const
{
    const MaterialCondition* condition = conditionMap.findMaterialCondition(
        &element, blockData.meshIdentifier, blockData.pdeType, blockData.solutionQuantity);
    return condition ? condition->getSheetResistance() : start;
}

// Gets each contact's current as the reaction at its constrained nodes: what the element equations
// leave over there once the Neumann and Robin loads are taken off. The result has one sum per
// condition, in the order of conditions; a contact that owns none of its nodes gets zero.
std::vector<double> CharacterizationElLocalAssembler::computeDirichletReactions(
    const std::vector<const DirichletCondition*>& conditions, Mesh& mesh,
    const input::ElectrodeParameters& electrodeParameters, const std::shared_ptr<ConditionMap>& conditionMap) const
{
    // Each constrained node belongs to the contact whose value the solver writes there last.
    std::vector<std::size_t> order(conditions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort has to be stable so that among equal ranks the later condition wins. Ranks {2, 1,
    // 2} give the order 1, 0, 2, and a node shared by conditions 0 and 2 ends up with 2, since
    // later writes to owner replace earlier ones.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return applicationRank(*conditions[a]) < applicationRank(*conditions[b]);
    });
    std::unordered_map<const Node*, std::size_t> owner;
    for (const std::size_t c : order)
        for (const Node* node : conditions[c]->getEntities())
            owner[node] = c;

    // The residual of the unconstrained equations at those nodes: every element touching one,
    // less the Neumann and Robin inflow of the lines touching one. Positive where current enters.
    std::unordered_map<const Node*, double> residual;
    // Every constrained node gets its key here. The steps below look nodes up with find and never
    // insert, so this key set decides which equations are collected.
    for (const auto& [node, c] : owner)
        residual[node] = 0.0;
    const PdeType p = blockData.pdeType;
    const SolutionQuantity q = blockData.solutionQuantity;
    std::unique_ptr<ElectrodeLocalAssembler> local;
    for (const auto& e : mesh.getElements()) {
        const std::span<Node* const> nodes = e->getNodes();
        if (std::none_of(nodes.begin(), nodes.end(), [&](const Node* n) { return owner.count(n) != 0; }))
            continue;
        // One assembler serves all touching elements: it is built for the first and rebound for
        // the rest, so the local system must be assembled again after each bind.
        if (local)
            local->bind(e.get());
        else
            local = std::make_unique<ElectrodeLocalAssembler>(
                static_cast<int>(solverBlockIndex), blockData, e.get(), solutionMap, conditionMap, electrodeParameters,
                *couplingParameters, *timeIntegrationParameters, nullptr, transferLawMap);
        local->assembleLocalSystem(p, q);
        // Local row a belongs to the element's node a. Rows of unconstrained nodes are dropped, as
        // their equations are not part of a contact's reaction.
        for (std::size_t a = 0; a < nodes.size(); ++a)
            if (const auto found = residual.find(nodes[a]); found != residual.end())
                found->second -= local->getRhs()(static_cast<Eigen::Index>(a));
    }

    const TimeWeights w = timeWeightsOf(*timeIntegrationParameters, q);
    // Two-node lines with at least one constrained end; other lines cannot change the residuals
    // collected here.
    const auto touching = [&](const Element& line) {
        return line.getType() == EleType::LINE2 &&
               (residual.count(line.getNodes()[0]) != 0 || residual.count(line.getNodes()[1]) != 0);
    };
    // Takes off the load at the constrained ends only. A line with one end on a contact still
    // loses that end's share, while the other end's share belongs to a free node.
    const auto subtract = [&](const Element& line, const Eigen::Vector2d& inflow) {
        for (std::size_t i = 0; i < 2; ++i)
            if (const auto found = residual.find(line.getNodes()[i]); found != residual.end())
                found->second -= inflow(static_cast<Eigen::Index>(i));
    };
    for (const auto& condition : conditionMap->getNeumannConditions(blockData.meshIdentifier, p, q)) {
        if (!condition->isScalar() || condition->getValueSI() == 0.0)
            continue;
        // The load is brought to the same time weighting as the assembled equations. With weights
        // 0.05 and 0.05 a value of 3 becomes 0.3, and the final scale of 10 turns it back into 3.
        const double g = condition->getValueSI() * (w.current + w.previous);
        for (const Element* line : condition->getEntities())
            if (touching(*line))
                subtract(*line, neumannLineLoad(*line, g));
    }
    const auto robins = conditionMap->getRobinConditions(blockData.meshIdentifier, p, q);
    if (!robins.empty()) {
        // Comes before the ownValue calls in the loop below, as in the other methods that read the
        // current solution.
        prepareOwn();
        const Dof& previous = *solutionMap->getFirstSolution();
        const auto& block = previous.findSolutionQuantityBlock(solverBlockIndex, blockData.meshIdentifier, p, q);
        const Eigen::VectorXd& before = *previous.getSolutionVector();
        // Maps a node's degree of freedom to its place in the full previous vector. With start
        // 100, localOffset 40 and index 45 it reads entry 105. Both offsets are cast to a signed
        // type first, so a localOffset above start cannot wrap around.
        const auto previousValue = [&](const Node& node) {
            return before[static_cast<Eigen::Index>(block.start) - static_cast<Eigen::Index>(block.localOffset) +
                          node.getDofIndices(p, q)[0]];
        };
        for (const auto& condition : robins)
            for (const Element* line : condition->getEntities()) {
                if (!touching(*line))
                    continue;
                const Node& n0 = *line->getNodes()[0];
                const Node& n1 = *line->getNodes()[1];
                const double u0 = ownValue(static_cast<unsigned>(n0.getDofIndices(p, q)[0]));
                const double u1 = ownValue(static_cast<unsigned>(n1.getDofIndices(p, q)[0]));
                // The Robin load depends on the solution at both ends, now and at the previous
                // step, so all four values go in even when one end alone is constrained.
                subtract(*line,
                         robinLineLoad(*line, *condition, w, u0, u1, previousValue(n0), previousValue(n1)).load);
            }
    }

    // Over a time step the equation holds dt times the mean current of the step.
    const double scale = 1.0 / (w.current + w.previous);
    std::vector<double> sums(conditions.size(), 0.0);
    std::vector<double> compensations(conditions.size(), 0.0);
    for (std::size_t c = 0; c < conditions.size(); ++c)
        for (const Node* node : conditions[c]->getEntities())
            if (owner.at(node) == c) {
                // Each node counts for its owner alone, so contacts that share a corner do not
                // both book its current.
                kahanAdd(scale * residual.at(node), sums[c], compensations[c]);
                owner[node] = conditions.size(); // a node listed twice counts once
            }
    return sums;
}

// Integrates the solution's slope along normal, divided by resistance, over one boundary segment.
// The result is positive where the solution rises in the direction of normal. A slope of 4, a
// resistance of 2 and a weight times h of 0.5 add 1. It reads ownValue without calling prepareOwn,
// which is left to the caller, and resistance must not be zero.
double CharacterizationElLocalAssembler::computeSegmentFlux(const Element& boundaryElement, const Element& element,
                                                            double resistance, const Eigen::Vector2d& normal) const
{
    const std::vector<double>& weights = GaussRules::getWeights(boundaryElement.getType(), 1);
    const GaussRules::PointTable& points = GaussRules::getIntPoints(boundaryElement.getType(), 1);
    double f = 0.0;
    for (std::size_t q = 0; q < weights.size(); ++q) {
        const LocalPoint& p = points[q];
        Eigen::Matrix2d j;
        element.computeJacobian2D(j, p);
        Eigen::Matrix2d inverse;
        double det = 0.0;
        invertJacobian2x2(j, inverse, det);
        Eigen::MatrixXd lineJacobian;
        boundaryElement.computeJacobian(lineJacobian, p);
        // An empty line Jacobian has no determinant to take, so the weight is then used unscaled.
        const double h = lineJacobian.size() == 0 ? 1.0 : lineJacobian.partialPivLu().determinant();
        double sum = 0.0;
        const std::span<Node* const> nodes = element.getNodes();
        Eigen::Vector2d reference;
        for (std::size_t a = 0; a < nodes.size(); ++a) {
            element.getShapeFunctionGradient2D(static_cast<unsigned>(a), p, reference);
            // Jacobians here are (physical, reference): the physical gradient is J^-T times the reference one.
            const Eigen::Vector2d global = inverse.transpose() * reference;
            // Summed over the nodes, this builds the gradient of the solution projected on the
            // normal: each node's value times the normal part of its shape function gradient.
            for (const std::int32_t k : nodes[a]->getDofIndices(blockData.pdeType, blockData.solutionQuantity))
                sum += global.dot(normal) * ownValue(static_cast<unsigned>(k));
        }
        f += sum * weights[q] / resistance * h;
    }
    return f;
}

// A segment matched by two records has an element on either side and so lies inside the sheet. One
// such segment is enough to call the whole condition internal; an outer edge gives one record per
// segment and yields false.
bool CharacterizationElLocalAssembler::isInternalLine(const ElementCondition& condition, const Mesh& mesh) const
{
    std::unordered_map<const Element*, int> sides;
    for (const BoundaryEdgeMatch& record : mesh.findConditionEdgeElements(condition.getEntities()))
        if (record.boundaryElement && condition.contains(record.boundaryElement) &&
            ++sides[record.boundaryElement] >= 2)
            return true;
    return false;
}

double CharacterizationElLocalAssembler::computeLineFlux(const ElementCondition& condition, const Mesh& mesh,
                                                         const input::ElectrodeParameters& electrodeParameters,
                                                         const ConditionMap& conditionMap) const
{
    // The fallback resistance for elements without a material condition: the electric one,
    // replaced by the thermal one for a temperature block.
    double start = electrodeParameters.electricTransfer.getMaterialParameters(0).rSquare.getValueSI();
    if (blockData.pdeType == PdeType::ThermalTransfer && blockData.solutionQuantity == SolutionQuantity::Temperature)
        start = electrodeParameters.thermalTransfer.rThermal.getValueSI();
    const std::vector<BoundaryEdgeMatch> records = mesh.findConditionEdgeElements(condition.getEntities());
    prepareOwn();

    double s = 0.0;
    double c = 0.0;
    for (const BoundaryEdgeMatch& record : records) {
        // A normal needs two nodes on the segment and one off it to tell the sides apart; records
        // lacking these add nothing.
        if (!record.boundaryElement || record.nodesOnBoundary.size() < 2 || record.nodesOffBoundary.empty())
            continue;
        const Eigen::Vector2d n = outwardNormal(record);
        // Looked up per record, since neighbouring elements along the line may carry different
        // materials.
        const double r = recordResistance(*record.element, conditionMap, start);
        kahanAdd(computeSegmentFlux(*record.boundaryElement, *record.element, r, n), s, c);
    }
    return s;
}

// Integrates the condition's own law along its lines. One pointer must be set: neumann decides if
// both are, and robin is dereferenced when neumann is null.
double CharacterizationElLocalAssembler::computePrescribedFlux(const NeumannCondition* neumann,
                                                               const RobinCondition* robin) const
{
    const ElementCondition& condition =
        neumann ? static_cast<const ElementCondition&>(*neumann) : static_cast<const ElementCondition&>(*robin);
    const std::vector<double>& weights = GaussRules::getWeights(EleType::LINE2, 4);
    const GaussRules::PointTable& points = GaussRules::getIntPoints(EleType::LINE2, 4);
    // A Neumann value does not depend on the solution, so just the Robin case has to prepare it.
    if (robin && !condition.getEntities().empty())
        prepareOwn();
    double s = 0.0;
    double c = 0.0;
    for (const Element* line : condition.getEntities()) {
        // The weights and points above were fetched for two-node lines and do not fit other
        // element types.
        if (line->getType() != EleType::LINE2)
            continue;
        double e = 0.0;
        for (std::size_t g = 0; g < weights.size(); ++g) {
            Eigen::Matrix2d j;
            line->computeJacobian2D(j, points[g]);
            const double d = line->getDimension() == 2 ? j(0, 0) * j(1, 1) - j(0, 1) * j(1, 0)
                                                       : line->computeJacobianDeterminantLU(points[g]);
            double q = 0.0;
            if (neumann) {
                q = neumann->getValueSI();
            } else {
                // The solution at the Gauss point, interpolated from the line's nodes. Shape
                // values 0.25 and 0.75 with nodal values 2 and 6 give u = 5, at which the Robin
                // law is then evaluated.
                double u = 0.0;
                const std::span<Node* const> nodes = line->getNodes();
                for (std::size_t i = 0; i < nodes.size(); ++i) {
                    const double n = line->getShapeFunction(static_cast<unsigned>(i), points[g]);
                    for (const std::int32_t k : nodes[i]->getDofIndices(blockData.pdeType, blockData.solutionQuantity))
                        u += n * ownValue(static_cast<unsigned>(k));
                }
                q = robin->getValue(u);
            }
            e += q * weights[g] * d;
        }
        // The few Gauss points of a line are added plainly; compensation is used across lines,
        // where many small terms pile up.
        kahanAdd(e, s, c);
    }
    return s;
}

} // namespace characterization
