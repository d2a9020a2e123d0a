/*
 * Turns the solution of one block into element means, sheet currents and totals. The stack
 * quantities interpolate potentials and temperatures to the Gauss points, evaluate the transfer
 * laws there and divide the integral by the element measure; dissipation uses the element
 * stiffness matrix instead, and the flux uses the gradient at the centre. The integrate methods
 * multiply such means by the measure again to get totals. Offsets into the solution vector and the
 * laws of each subdomain are looked up once and kept, while the solution itself is fetched anew.
 * The element loops share one geometry object that is rebound for each element, so they must not
 * run concurrently on the same instance.
 */
#include "characterization/CharacterizationElLocalAssembler.h"

#include <stdexcept>

#include "fem/ConditionMap.h"
#include "fem/Dof.h"
#include "fem/Element.h"
#include "fem/Node.h"
#include "fem/ShapeTable.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/LocalAssembler.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/KeywordTables.h"

namespace characterization {

using namespace fem;

namespace {

// Sheet currents are read at the element centre.
constexpr int centreDegree = 1;

} // namespace

// couplingParameters is dereferenced here and must not be null. bothElectrodes and thermal are
// computed from the member couplingMethod, which works because the header declares couplingMethod
// before them; members are initialised in declaration order, whatever the order of this list.
CharacterizationElLocalAssembler::CharacterizationElLocalAssembler(
    unsigned solverBlockIndex, const BlockData& blockData, const std::shared_ptr<SolutionMap>& solutionMap,
    const std::shared_ptr<const input::CouplingParameters>& couplingParameters,
    const std::shared_ptr<const input::TimeIntegrationParameters>& timeIntegration, TransferLawMap* transferLawMap)
    : solverBlockIndex(solverBlockIndex), blockData(blockData), solutionMap(solutionMap),
      couplingParameters(couplingParameters), timeIntegrationParameters(timeIntegration),
      couplingMethod(static_cast<std::int32_t>(couplingParameters->method)), transferLawMap(transferLawMap),
      bothElectrodes(input::solvesBothElectrodes(static_cast<input::CouplingMethod>(couplingMethod))),
      thermal(input::isElectrothermal(static_cast<input::CouplingMethod>(couplingMethod)))
{
}

CharacterizationElLocalAssembler::~CharacterizationElLocalAssembler() = default;

// Asked of the map at each call and not stored, so values come from the solution the map holds at
// that moment.
const Dof& CharacterizationElLocalAssembler::currentSolution() const { return *solutionMap->getSecondSolution(); }

// Must run before ownValue, which uses ownBase without checking ownReady. It is const but writes
// mutable members, so even const callers change state on the first call.
void CharacterizationElLocalAssembler::prepareOwn() const
{
    if (ownReady)
        return;
    const auto& own = currentSolution().findSolutionQuantityBlock(solverBlockIndex, blockData.meshIdentifier,
                                                                  blockData.pdeType, blockData.solutionQuantity);
    // Subtracting the local offset once lets ownValue add a local unknown directly: with start 500
    // and local offset 100 the base is 400, and unknown 103 is found at 503. The casts to a signed
    // type matter because the base is negative when the offset exceeds the start.
    ownBase = static_cast<std::int64_t>(own.start) - static_cast<std::int64_t>(own.localOffset);
    ownReady = true;
}

// Finds the bases of the coupled fields so that one local unknown k of this block addresses the
// matching entry in each of them. The bases are kept after the first call, so the block layout
// must stay the same for the life of the object.
void CharacterizationElLocalAssembler::prepareUnknowns()
{
    if (unknownsReady)
        return;
    const Dof& dof = currentSolution();
    const auto& own = dof.findSolutionQuantityBlock(solverBlockIndex, blockData.meshIdentifier, blockData.pdeType,
                                                    blockData.solutionQuantity);
    // Same shift as for the own block: if the target block starts at 900 and the own local offset
    // is 100, the base is 800 and unknown 103 maps to 903. A single look-up per field is enough
    // only because the blocks number their unknowns in parallel.
    const auto base = [&](MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity) {
        // With the own local offset as k the look-up gives the target block's start.
        return static_cast<std::int64_t>(dof.getOtherSolQDofIndex(solverBlockIndex, blockData.meshIdentifier,
                                                                  blockData.pdeType, blockData.solutionQuantity,
                                                                  own.localOffset, mesh, pde, quantity)) -
               static_cast<std::int64_t>(own.localOffset);
    };
    fieldBase[0] = base(MeshIdentifier::TopElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential);
    // Entries for fields that are not solved keep their initial 0, which is no valid base.
    // getNodalUnknowns tests the same two flags before it reads them.
    if (bothElectrodes)
        fieldBase[1] = base(MeshIdentifier::BottomElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential);
    if (thermal) {
        fieldBase[2] = base(MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature);
        if (bothElectrodes)
            fieldBase[3] =
                base(MeshIdentifier::BottomElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature);
    }
    unknownsReady = true;
}

double CharacterizationElLocalAssembler::ownValue(unsigned k) const
{
    return (*currentSolution().getSolutionVector())[ownBase + k];
}

// Fields that are not solved get substitutes. Without a bottom electrode its potential is 0, so
// top minus bottom is the top potential itself, and its temperature equals the top one, so no
// temperature difference arises across the stack. Without a thermal solution both temperatures are
// 0.
std::array<double, 4> CharacterizationElLocalAssembler::getNodalUnknowns(unsigned k)
{
    prepareUnknowns();
    const Eigen::VectorXd& v = *currentSolution().getSolutionVector();
    std::array<double, 4> u{};
    u[0] = v[fieldBase[0] + k];
    u[1] = bothElectrodes ? v[fieldBase[1] + k] : 0.0;
    if (thermal) {
        u[2] = v[fieldBase[2] + k];
        u[3] = bothElectrodes ? v[fieldBase[3] + k] : u[2];
    }
    return u;
}

void CharacterizationElLocalAssembler::requireLength(const LocalValues& localValues, std::size_t length) const
{
    // The null test comes first, so a missing vector is reported as holding 0 values instead of
    // being dereferenced. A vector longer than needed is accepted.
    if (!localValues || static_cast<std::size_t>(localValues->size()) < length)
        throw std::out_of_range("characterisation result of mesh " +
                                std::to_string(static_cast<int>(blockData.meshIdentifier)) + " holds " +
                                std::to_string(localValues ? localValues->size() : 0) + " local values, " +
                                std::to_string(length) + " are needed");
}

// The cache is keyed by the condition pointer, and null is a valid key: it stands for elements
// without a stack condition, which take the default name. The returned reference survives later
// insertions, since an unordered_map does not move its elements on rehash. Laws are fetched once
// per condition, so a law replaced in the map afterwards is not picked up here.
const CharacterizationElLocalAssembler::Subdomain&
CharacterizationElLocalAssembler::subdomainOf(const Element& element, const ConditionMap& conditionMap)
{
    const MaterialCondition* condition = conditionMap.findStackCondition(&element, blockData.meshIdentifier,
                                                                         blockData.pdeType, blockData.solutionQuantity);
    const auto found = subdomains.find(condition);
    if (found != subdomains.end())
        return found->second;
    Subdomain s;
    s.name = condition ? condition->getIdentifier() : defaultSubdomainName;
    s.electric = transferLawMap->getElTransferLaw(s.name);
    s.thermal = transferLawMap->getThermTransferLaw(s.name);
    return subdomains.emplace(condition, s).first->second;
}

double CharacterizationElLocalAssembler::sheetResistance(const Element& element, const ConditionMap& conditionMap,
                                                         double electrodeValue) const
{
    // A material condition on the element overrides the sheet resistance of the electrode;
    // elements without one use the value passed in.
    const MaterialCondition* condition = conditionMap.findMaterialCondition(
        &element, blockData.meshIdentifier, blockData.pdeType, blockData.solutionQuantity);
    return condition ? condition->getSheetResistance() : electrodeValue;
}

// Common loop behind the three stack quantities. The laws are evaluated at interpolated unknowns
// rather than interpolating nodal law values, which would give a different result for a nonlinear
// law.
void CharacterizationElLocalAssembler::computeGaussPointValues(GaussQuantity quantity, const LocalValues& localValues,
                                                               const ConditionMap& conditionMap,
                                                               const ElementList& elements)
{
    requireLength(localValues, elements.size());
    Eigen::VectorXd& out = *localValues;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = *elements[i];
        const Subdomain& subdomain = subdomainOf(e, conditionMap);
        // The table reference below belongs to this binding, so nothing inside the element loop
        // may rebind geometry before the Gauss points are done.
        geometry.bind(e, localAssemblyDegree, false);
        const ShapeTable& table = geometry.shapes();
        const std::span<Node* const> nodes = e.getNodes();
        for (int g = 0; g < table.pointCount; ++g) {
            std::array<double, 4> at{};
            for (std::size_t a = 0; a < nodes.size(); ++a) {
                const double n = table.values[static_cast<std::size_t>(g)][static_cast<Eigen::Index>(a)];
                for (const std::int32_t k : nodes[a]->getDofIndices(blockData.pdeType, blockData.solutionQuantity)) {
                    // k is a local unknown of this block, yet the call returns the values of all
                    // four fields at that place, so the result is the same stack state whether the
                    // block is the top or the bottom sheet.
                    const std::array<double, 4> u = getNodalUnknowns(static_cast<unsigned>(k));
                    for (int c = 0; c < 4; ++c)
                        at[c] += n * u[c];
                }
            }
            double f = 0.0;
            switch (quantity) {
            case GaussQuantity::SourceCurrent:
                f = subdomain.thermal->evaluateElectricSource(at[0], at[1], at[2], at[3], 1);
                break;
            case GaussQuantity::SourcePower:
                // Power density is current density times the voltage across the stack: 20 A/m^2 at
                // potentials 3.5 and 0.5 gives 20 * 3 = 60 W/m^2.
                f = subdomain.thermal->evaluateElectricSource(at[0], at[1], at[2], at[3], 1) * (at[0] - at[1]);
                break;
            case GaussQuantity::Luminance: f = subdomain.electric->getLuminance(at[0] - at[1]); break;
            }
            // Adds to what the entry already holds, and the division below covers that too, so the
            // entries must be zero on entry for the result to be the element mean.
            out[static_cast<Eigen::Index>(i)] += f * geometry.weight(g) * geometry.determinant(g);
        }
        out[static_cast<Eigen::Index>(i)] /= e.computeMeasure();
    }
}

void CharacterizationElLocalAssembler::computeSourceCurrentValues(const LocalValues& localValues,
                                                                  const ConditionMap& conditionMap,
                                                                  const ElementList& elements)
{
    computeGaussPointValues(GaussQuantity::SourceCurrent, localValues, conditionMap, elements);
}

void CharacterizationElLocalAssembler::computeSourcePowerValues(const LocalValues& localValues,
                                                                const ConditionMap& conditionMap,
                                                                const ElementList& elements)
{
    computeGaussPointValues(GaussQuantity::SourcePower, localValues, conditionMap, elements);
}

void CharacterizationElLocalAssembler::computeLuminanceValues(const LocalValues& localValues,
                                                              const ConditionMap& conditionMap,
                                                              const ElementList& elements)
{
    computeGaussPointValues(GaussQuantity::Luminance, localValues, conditionMap, elements);
}

// Requires prepareOwn to have run, because ownValue reads through ownBase. The result is added to
// value and not yet divided by the element measure; the caller does that.
void CharacterizationElLocalAssembler::addElementEnergy(const Element& element, double resistance, double& value)
{
    // The element's unknowns in (node, local unknown) order, the order of the stiffness rows.
    LocalVector u(maxElementNodes);
    Eigen::Index rows = 0;
    for (const Node* node : element.getNodes())
        for (const std::int32_t dof : node->getDofIndices(blockData.pdeType, blockData.solutionQuantity)) {
            // Checked before the write, so an element that exactly fills the vector passes and one
            // more unknown throws instead of writing past its end.
            if (rows == maxElementNodes)
                throw std::logic_error("element has more unknowns than an element stiffness matrix holds");
            u[rows++] = ownValue(static_cast<unsigned>(dof));
        }
    u.conservativeResize(rows);
    // K 1 = 0: less the element mean, u K u is the same, without the cancellation that leaves
    // rounding noise of either sign where the potential is large against its variation.
    if (rows > 0)
        u.array() -= u.mean();

    // Generic because the stored matrix and the one built below have different types. The size
    // check precedes any addition, so value is untouched when it throws. Example: K = [1 -1; -1
    // 1], u = (0.1, -0.1) and resistance 20 give K u = (0.2, -0.2), u K u = 0.04 and a
    // contribution of 0.002.
    const auto energy = [&](const auto& k) {
        if (k.rows() != rows || k.cols() != rows)
            throw std::logic_error("element stiffness matrix does not match the unknowns of its nodes");
        for (Eigen::Index r = 0; r < rows; ++r) {
            double ku = 0.0;
            for (Eigen::Index c = 0; c < rows; ++c)
                ku += k(r, c) * u[c];
            value += u[r] * ku / resistance;
        }
    };
    // With stored stiffness matrices the assembly's own is used.
    if (const Eigen::MatrixXd* cached = element.getCachedStiffnessMatrix()) {
        // Only the size of the stored matrix is checked, not its row order, which must follow the
        // nodes and their unknowns as u does. It must also be free of the resistance, which is
        // divided out in energy.
        energy(*cached);
        return;
    }

    // Maps each row to the node whose shape gradient it uses; nodes with 1, 2 and 1 unknowns give
    // 0, 1, 1, 2. The loops visit the same unknowns as the count above, so row stays within the
    // limit already checked.
    std::array<int, maxElementNodes> nodeOfRow{};
    Eigen::Index row = 0;
    const std::span<Node* const> nodes = element.getNodes();
    for (std::size_t a = 0; a < nodes.size(); ++a)
        for (std::size_t c = 0; c < nodes[a]->getDofIndices(blockData.pdeType, blockData.solutionQuantity).size(); ++c)
            nodeOfRow[static_cast<std::size_t>(row++)] = static_cast<int>(a);
    geometry.bind(element, localAssemblyDegree);
    LocalMatrix k = LocalMatrix::Zero(rows, rows);
    for (int q = 0; q < geometry.pointCount(); ++q) {
        const ShapeGradients& g = geometry.gradients(q);
        const double scale = geometry.weight(q) * geometry.determinant(q);
        for (Eigen::Index r = 0; r < rows; ++r)
            for (Eigen::Index c = 0; c < rows; ++c)
                k(r, c) +=
                    g.col(nodeOfRow[static_cast<std::size_t>(r)]).dot(g.col(nodeOfRow[static_cast<std::size_t>(c)])) *
                    scale;
    }
    energy(k);
}

void CharacterizationElLocalAssembler::computeDissipationValues(
    const std::shared_ptr<const input::ElectrodeParameters>& electrodeParameters, const ConditionMap& conditionMap,
    const LocalValues& localValues, const ElementList& elements)
{
    const double rSquare = electrodeParameters->electricTransfer.getMaterialParameters(0).rSquare.getValueSI();
    requireLength(localValues, elements.size());
    // ownValue needs the base; with no elements nothing is read, so the block look-up is skipped.
    if (!elements.empty())
        prepareOwn();
    Eigen::VectorXd& out = *localValues;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = *elements[i];
        const double r = sheetResistance(e, conditionMap, rSquare);
        // Adds into the entry, so as with the stack quantities the vector must be zero on entry to
        // yield a mean.
        addElementEnergy(e, r, out[static_cast<Eigen::Index>(i)]);
        out[static_cast<Eigen::Index>(i)] /= e.computeMeasure();
    }
}

// Unlike the element means, the entries are overwritten, so their previous content does not
// matter. The vector needs two values per element.
void CharacterizationElLocalAssembler::computeFluxCurrentValues(
    const std::shared_ptr<const input::ElectrodeParameters>& electrodeParameters, const ConditionMap& conditionMap,
    const LocalValues& localValues, const ElementList& elements)
{
    const double rSquare = electrodeParameters->electricTransfer.getMaterialParameters(0).rSquare.getValueSI();
    requireLength(localValues, 2 * elements.size());
    if (!elements.empty())
        prepareOwn();
    Eigen::VectorXd& out = *localValues;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = *elements[i];
        const double r = sheetResistance(e, conditionMap, rSquare);
        geometry.bind(e, centreDegree);
        // Only the first point of the centre rule is read, so each element gets a single gradient.
        const ShapeGradients& g = geometry.gradients(0);
        Eigen::Vector2d gradient = Eigen::Vector2d::Zero();
        const std::span<Node* const> nodes = e.getNodes();
        for (std::size_t a = 0; a < nodes.size(); ++a)
            for (const std::int32_t k : nodes[a]->getDofIndices(blockData.pdeType, blockData.solutionQuantity))
                gradient += ownValue(static_cast<unsigned>(k)) * g.col(static_cast<Eigen::Index>(a));
        // The minus sign makes current run towards lower potential: a rise of 4 V/m along x with
        // resistance 20 gives -0.2 A/m.
        out[static_cast<Eigen::Index>(2 * i)] = -gradient.x() / r;
        out[static_cast<Eigen::Index>(2 * i + 1)] = -gradient.y() / r;
    }
}

// Expects one mean per element; the two-per-element layout of the flux currents does not fit,
// although the length check would accept it.
double CharacterizationElLocalAssembler::integrateTotal(const LocalValues& localValues,
                                                        const ElementList& elements) const
{
    requireLength(localValues, elements.size());
    double s = 0.0;
    double c = 0.0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const double y = elements[i]->computeMeasure() * (*localValues)[static_cast<Eigen::Index>(i)] - c;
        const double t = s + y;
        // c is what rounding added beyond y, and the next term is corrected by it. With s = 1e16
        // and y = 1 the sum stays at 1e16 and c becomes -1, so a following term of 1 enters as 2
        // and is kept. Compiler options that let floating-point sums be reassociated would reduce
        // c to zero and lose the correction.
        c = (t - s) - y;
        s = t;
    }
    return s;
}

void CharacterizationElLocalAssembler::integratePerSubdomain(const LocalValues& localValues,
                                                             const ConditionMap& conditionMap,
                                                             const ElementList& elements,
                                                             ValuesPerSubdomain& valuesPerSubdomain) const
{
    // Cleared before the length check, so the map is left empty when that check throws.
    valuesPerSubdomain.clear();
    requireLength(localValues, elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = *elements[i];
        const MaterialCondition* condition = conditionMap.findStackCondition(
            &e, blockData.meshIdentifier, blockData.pdeType, blockData.solutionQuantity);
        // Same naming rule as subdomainOf, so the keys agree with the names used to fetch the
        // laws. Conditions sharing an identifier are summed together: areas 2 and 3 with means 10
        // and 20 give 20 + 60 = 80. A new key starts from 0, and subdomains without elements do
        // not appear.
        const std::string& name = condition ? condition->getIdentifier() : defaultSubdomainName;
        valuesPerSubdomain[name] += e.computeMeasure() * (*localValues)[static_cast<Eigen::Index>(i)];
    }
}

} // namespace characterization
