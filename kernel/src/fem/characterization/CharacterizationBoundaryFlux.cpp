// The boundary-condition fluxes of CharacterizationElLocalAssembler.
#include "fem/characterization/CharacterizationElLocalAssembler.h"

#include <stdexcept>
#include <unordered_map>

#include <Eigen/LU>

#include "fem/ConditionMap.h"
#include "fem/EleLine2.h"
#include "fem/Element.h"
#include "fem/GaussRules.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/RobinCondition.h"
#include "units/CurrentUnit.h"
#include "units/PowerUnit.h"

namespace fem {

namespace {

constexpr int vertexGeometry = static_cast<int>(BoundaryGeomType::Vertex);

// Unit normal of the record's segment, pointing away from the element's first interior node.
Eigen::Vector2d outwardNormal(const BoundaryEdgeMatch& record)
{
    // For b0 = (0,0), b1 = (1,0) and an interior node (0.5,1) the first guess is (0,-1). Its
    // product with b0 - q is 1, so it stays; with the interior node at (0.5,-1) the product is -1
    // and the normal flips to (0,1). Coincident boundary nodes leave a zero normal, and the
    // segment then adds no flux.
    const Node& b0 = *record.nodesOnBoundary[0];
    const Node& b1 = *record.nodesOnBoundary[1];
    const Node& q = *record.nodesOffBoundary[0];
    Eigen::Vector2d n(b1.getY() - b0.getY(), b0.getX() - b1.getX());
    if (n.squaredNorm() > 0.0)
        n.normalize();
    if ((b0.getX() - q.getX()) * n.x() + (b0.getY() - q.getY()) * n.y() < 0.0)
        n = -n;
    return n;
}

// Carries the rounding error of each addition into the next one. Adding 1 to 1e16 leaves the sum
// unchanged but stores a compensation of -1; the next 1 is then added as 2 and gives 1e16 + 2. The
// order of operations matters: simplified algebraically, the compensation would be zero.
void kahanAdd(double value, double& sum, double& compensation)
{
    const double y = value - compensation;
    const double t = sum + y;
    compensation = (t - sum) - y;
    sum = t;
}

// Vertex conditions are excluded because a single point has no length to integrate a flux over.
template <class C>
bool belongsTo(const C& condition, MeshIdentifier mesh, const BlockData& block)
{
    return condition.getMeshIdentifier() == static_cast<int>(mesh) &&
           condition.getPdeType() == static_cast<int>(block.pdeType) &&
           condition.getSolutionQuantity() == static_cast<int>(block.solutionQuantity) &&
           condition.getBoundaryGeomType() != vertexGeometry;
}

} // namespace

// Fills one value per condition, keyed by its identifier, in the order Dirichlet, Neumann, Robin;
// a later condition with the same identifier replaces the earlier value. For a Dirichlet condition
// the flux has to be recovered from the solution's gradient, while Neumann and Robin conditions
// state it themselves.
void CharacterizationElLocalAssembler::integrateBoundaryFlux(
    MeshIdentifier meshIdentifier, const std::shared_ptr<Mesh>& mesh,
    const std::shared_ptr<const input::ElectrodeParameters>& electrodeParameters, const ConditionMap& conditionMap,
    ValuesPerSubdomain& valuesPerSubdomain, std::shared_ptr<units::BaseUnit>& unit)
{
    valuesPerSubdomain.clear();
    const bool electric =
        blockData.pdeType == PdeType::ElectricTransfer && blockData.solutionQuantity == SolutionQuantity::Potential;
    const bool heat =
        blockData.pdeType == PdeType::ThermalTransfer && blockData.solutionQuantity == SolutionQuantity::Temperature;
    // For any other pairing of equation and quantity the caller's unit is left as it was.
    if (electric)
        unit = std::make_shared<units::CurrentUnit>();
    else if (heat)
        unit = std::make_shared<units::PowerUnit>();

    // At least two entities are required here, since the flux is taken over edges and an edge
    // needs two nodes.
    for (const auto& condition : conditionMap.getDirichletConditionList())
        if (belongsTo(*condition, meshIdentifier, blockData) && condition->getEntities().size() > 1)
            valuesPerSubdomain[condition->getIdentifier()] =
                computeDirichletFlux(*condition, *mesh, *electrodeParameters, conditionMap);
    for (const auto& condition : conditionMap.getNeumannConditionList()) {
        if (!belongsTo(*condition, meshIdentifier, blockData) || condition->getEntities().empty())
            continue;
        // An unloaded line inside the sheet passes what the solution carries across it.
        const double value = condition->getValueSI() == 0.0 && isInternalLine(*condition, *mesh)
                                 ? computeLineFlux(*condition, *mesh, *electrodeParameters, conditionMap)
                                 : computePrescribedFlux(condition.get(), nullptr);
        valuesPerSubdomain[condition->getIdentifier()] = value;
    }
    for (const auto& condition : conditionMap.getRobinConditionList())
        if (belongsTo(*condition, meshIdentifier, blockData) && !condition->getEntities().empty())
            valuesPerSubdomain[condition->getIdentifier()] = computePrescribedFlux(nullptr, condition.get());
}

// A material condition found for the element overrides the electrode's base resistance, so
// neighbouring records along one contact can use different values.
double CharacterizationElLocalAssembler::recordResistance(const Element& element, const ConditionMap& conditionMap,
                                                          double start) const
{
    const MaterialCondition* condition = conditionMap.findMaterialCondition(
        &element, blockData.meshIdentifier, blockData.pdeType, blockData.solutionQuantity);
    return condition ? condition->getSheetResistance() : start;
}

double CharacterizationElLocalAssembler::computeDirichletFlux(const DirichletCondition& condition, const Mesh& mesh,
                                                              const input::ElectrodeParameters& electrodeParameters,
                                                              const ConditionMap& conditionMap) const
{
    // The first material's rSquare is the base value; a thermal block replaces it with rThermal,
    // so that the same gradient formula gives heat flow instead of current.
    double start = electrodeParameters.electricTransfer.getMaterialParameters(0).rSquare.getValueSI();
    if (blockData.pdeType == PdeType::ThermalTransfer && blockData.solutionQuantity == SolutionQuantity::Temperature)
        start = electrodeParameters.thermalTransfer.rThermal.getValueSI();
    const std::vector<BoundaryEdgeMatch> records = mesh.findBoundaryEdgeElements(condition.getEntities());
    // Must come before the loop, because computeSegmentFlux reads the solution through ownValue
    // and does not prepare it itself.
    prepareOwn();

    double s = 0.0;
    double c = 0.0;
    for (const BoundaryEdgeMatch& record : records) {
        // Both node lists are indexed without further checks in outwardNormal, so an incomplete
        // record stops the evaluation here. computeLineFlux skips such records instead.
        if (record.nodesOffBoundary.empty())
            throw std::runtime_error("Non-boundary nodes list must not be empty!");
        if (record.nodesOnBoundary.size() < 2)
            throw std::runtime_error("Boundary nodes list must contain at least 2 elements!");
        const Eigen::Vector2d n = outwardNormal(record);
        const double r = recordResistance(*record.element, conditionMap, start);
        double f = 0.0;
        if (record.boundaryElement) {
            f = computeSegmentFlux(*record.boundaryElement, *record.element, r, n);
        } else {
            // Where the mesh stores no line element for this edge, a temporary one is built from
            // the two boundary nodes, so both cases go through the same integration.
            const EleLine2 segment(2, {record.nodesOnBoundary[0], record.nodesOnBoundary[1]});
            f = computeSegmentFlux(segment, *record.element, r, n);
        }
        kahanAdd(f, s, c);
    }
    return s;
}

// Integrates the solution's gradient along the normal, divided by the sheet resistance. Geometry
// and weights come from the boundary element, the gradient from the adjoining sheet element. The
// result is positive where the solution rises in the direction of the normal. The resistance must
// not be zero.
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
        // An empty line Jacobian means there is no length to scale by, so the factor is 1.
        const double h = lineJacobian.size() == 0 ? 1.0 : lineJacobian.partialPivLu().determinant();
        double sum = 0.0;
        const std::span<Node* const> nodes = element.getNodes();
        Eigen::Vector2d reference;
        for (std::size_t a = 0; a < nodes.size(); ++a) {
            element.getShapeFunctionGradient2D(static_cast<unsigned>(a), p, reference);
            // Jacobians here are (physical, reference): the physical gradient is J^-T times the reference one.
            const Eigen::Vector2d global = inverse.transpose() * reference;
            // A node without an unknown for this equation and quantity has no indices and adds
            // nothing.
            for (const std::int32_t k : nodes[a]->getDofIndices(blockData.pdeType, blockData.solutionQuantity))
                sum += global.dot(normal) * ownValue(static_cast<unsigned>(k));
        }
        // With sum = 2, weight 2, resistance 10 and h = 0.25 this point adds 2 * 2 / 10 * 0.25 =
        // 0.1.
        f += sum * weights[q] / resistance * h;
    }
    return f;
}

// Counts how many edge records share the same line element of the condition. A line on the outer
// rim has a sheet element on one side and stops at 1; a second record means there is sheet on both
// sides. One such element is enough to call the whole condition internal.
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
    double start = electrodeParameters.electricTransfer.getMaterialParameters(0).rSquare.getValueSI();
    if (blockData.pdeType == PdeType::ThermalTransfer && blockData.solutionQuantity == SolutionQuantity::Temperature)
        start = electrodeParameters.thermalTransfer.rThermal.getValueSI();
    const std::vector<BoundaryEdgeMatch> records = mesh.findConditionEdgeElements(condition.getEntities());
    prepareOwn();

    double s = 0.0;
    double c = 0.0;
    for (const BoundaryEdgeMatch& record : records) {
        // A record without a stored line element, or with too few nodes to form a normal, is
        // passed over.
        if (!record.boundaryElement || record.nodesOnBoundary.size() < 2 || record.nodesOffBoundary.empty())
            continue;
        const Eigen::Vector2d n = outwardNormal(record);
        const double r = recordResistance(*record.element, conditionMap, start);
        kahanAdd(computeSegmentFlux(*record.boundaryElement, *record.element, r, n), s, c);
    }
    return s;
}

// Integrates a given flux density along the condition's lines. Exactly one of the two pointers is
// meant to be set: Neumann wins if both are, and the Robin pointer is dereferenced if Neumann is
// null.
double CharacterizationElLocalAssembler::computePrescribedFlux(const NeumannCondition* neumann,
                                                               const RobinCondition* robin) const
{
    const ElementCondition& condition =
        neumann ? static_cast<const ElementCondition&>(*neumann) : static_cast<const ElementCondition&>(*robin);
    const std::vector<double>& weights = GaussRules::getWeights(EleType::LINE2, 4);
    const GaussRules::PointTable& points = GaussRules::getIntPoints(EleType::LINE2, 4);
    // Only a Robin flux depends on the solution, so a Neumann condition does not need the values
    // prepared.
    if (robin && !condition.getEntities().empty())
        prepareOwn();
    double s = 0.0;
    double c = 0.0;
    for (const Element* line : condition.getEntities()) {
        // The weights and points above belong to two-node lines, so elements of another type
        // cannot be integrated with them and are skipped.
        if (line->getType() != EleType::LINE2)
            continue;
        double e = 0.0;
        for (std::size_t g = 0; g < weights.size(); ++g) {
            Eigen::Matrix2d j;
            line->computeJacobian2D(j, points[g]);
            // The determinant scales the reference line to its real length. For a constant flux of
            // 3 and weights times d adding up to 0.5, the line contributes 1.5.
            const double d = line->getDimension() == 2 ? j(0, 0) * j(1, 1) - j(0, 1) * j(1, 0)
                                                       : line->computeJacobianDeterminantLU(points[g]);
            double q = 0.0;
            if (neumann) {
                q = neumann->getValueSI();
            } else {
                // The solution is interpolated to the Gauss point before the Robin law is applied,
                // as the law's flux varies along the line. Halfway between nodal values 1 and 3
                // the shape functions are 0.5 each, so u is 2.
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
        // Points within a line are added plainly; the compensated sum is used across lines, where
        // many small contributions build up.
        kahanAdd(e, s, c);
    }
    return s;
}

} // namespace fem
