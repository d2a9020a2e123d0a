/*
 * Builds the element matrix, right-hand side and coupling blocks of one electrode sheet, for its
 * potential or its temperature. The constructor fixes what holds for the whole block: coupling
 * flags, time weights and the start of each field in the solution vectors. bind then moves the
 * object to another element and refreshes its node offsets, sheet resistance and transfer law.
 * assembleLocalSystem gathers nodal values, evaluates the law at the Gauss points and composes the
 * terms selected by the inherited terms member. assembleCouplingMatrix comes after it, because it
 * reuses the mass matrix, the law derivatives and the Joule derivative left in the members.
 */
#include "fem/assembly/ElectrodeLocalAssembler.h"

#include <bit>
#include <cstdint>
#include <stdexcept>

#include "core/PhysicalConstants.h"
#include "core/logging/LogService.h"
#include "fem/ConditionMap.h"
#include "fem/Dof.h"
#include "fem/Element.h"
#include "fem/Node.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/laws/ThermTransferLaw.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/KeywordTables.h"
#include "input/SimulationParameters.h"

namespace fem {

namespace {

// The stack is treated as a plate capacitor, so these two constants enter only as their quotient.
constexpr double relativeStackPermittivity = 3.0;
constexpr double stackThickness = 1e-7; // m

} // namespace

// About 8.854e-12 * 3 / 1e-7 = 2.66e-4 F/m². The own matrix, the right-hand side and the coupling
// blocks take the value from here, so their capacitive terms stay consistent.
double stackCapacitancePerArea() { return constants::vacuumPermittivity * relativeStackPermittivity / stackThickness; }

// The block and the parameter groups are kept as pointers to the caller's objects, which must
// outlive this assembler. The sign is that of dV = top - bottom differentiated by the own
// potential: +1 on the top sheet, -1 on the bottom sheet.
ElectrodeLocalAssembler::ElectrodeLocalAssembler(int blockIndex, const BlockData& block, Element* element,
                                                 std::shared_ptr<SolutionMap> solutionMap,
                                                 std::shared_ptr<ConditionMap> conditionMap,
                                                 const input::ElectrodeParameters& electrode,
                                                 const input::CouplingParameters& coupling,
                                                 const input::TimeIntegrationParameters& timeIntegration,
                                                 const core::Config* config, const TransferLawMap* transferLawMap)
    : CrdLocalAssembler(element, std::move(solutionMap), std::move(conditionMap), config), blockIndex(blockIndex),
      block(&block), meshIdentifier(block.meshIdentifier),
      sign(block.meshIdentifier == MeshIdentifier::BottomElectrode ? -1.0 : 1.0),
      subdomainName(&::defaultSubdomainName), electrode(&electrode), coupling(&coupling),
      timeIntegration(&timeIntegration), couplingMethod(static_cast<int>(coupling.method)),
      transferLawMap(transferLawMap)
{
    const PdeType p = block.pdeType;
    const SolutionQuantity q = block.solutionQuantity;
    thermalCoupling = input::isElectrothermal(static_cast<input::CouplingMethod>(couplingMethod));
    hasTimeTerms = timeIntegration.mode != input::TimeIntegrationMode::Direct;
    bothElectrodes = input::solvesBothElectrodes(static_cast<input::CouplingMethod>(couplingMethod));
    // With heat coupled but a single electrode solved there is no separate bottom temperature. The
    // top value then stands in for it, and each derivative by the top temperature must also
    // include the bottom partial.
    bottomTemperatureIsTop = thermalCoupling && !bothElectrodes;
    weights = timeWeightsOf(timeIntegration, q);

    const double electricR = electrode.electricTransfer.getMaterialParameters(0).rSquare.getValueSI();
    // The default for elements without a material condition; bindMaterial returns to it at each
    // bind.
    baseSheetResistance =
        q == SolutionQuantity::Temperature ? electrode.thermalTransfer.rThermal.getValueSI() : electricR;

    // Read through the member, since the parameter of the same name was handed on to the base
    // class. The second solution is the current iterate, the first the previous time step.
    current = this->solutionMap->getSecondSolution().get();
    previous = this->solutionMap->getFirstSolution().get();
    const auto& own = current->findSolutionQuantityBlock(static_cast<unsigned>(blockIndex), meshIdentifier, p, q);
    ownStart = own.start;
    ownLocalOffset = own.localOffset;
    // The own block is looked up separately in the previous solution, so its start may differ
    // there.
    ownPreviousStart =
        previous->findSolutionQuantityBlock(static_cast<unsigned>(blockIndex), meshIdentifier, p, q).start;

    const auto pot = SolutionQuantity::Potential;
    const auto temp = SolutionQuantity::Temperature;
    const auto elec = PdeType::ElectricTransfer;
    const auto therm = PdeType::ThermalTransfer;
    // Only the potential equation with both sheets solved needs the opposite potential, for the
    // voltage across the stack. Otherwise both starts keep -1, which gatherNodal reads as a zero
    // field.
    if (p == elec && q == pot && bothElectrodes) {
        oppositeStart =
            current->getOppositeDofIndex(static_cast<unsigned>(blockIndex), meshIdentifier, p, q, ownLocalOffset);
        oppositePreviousStart =
            previous->getOppositeDofIndex(static_cast<unsigned>(blockIndex), meshIdentifier, p, q, ownLocalOffset);
    }
    // The starts found from here on come from the current solution, but computeLawLoad applies
    // them to the previous vector too. Both solutions must therefore place these fields alike.
    topPotentialStart = otherStart(MeshIdentifier::TopElectrode, elec, pot);
    if (bothElectrodes)
        bottomPotentialStart = otherStart(MeshIdentifier::BottomElectrode, elec, pot);
    // Without thermal coupling both temperature starts stay -1 and the law is evaluated with zero
    // temperatures.
    if (thermalCoupling) {
        topTemperatureStart = otherStart(MeshIdentifier::TopElectrode, therm, temp);
        bottomTemperatureStart =
            bothElectrodes ? otherStart(MeshIdentifier::BottomElectrode, therm, temp) : topTemperatureStart;
    }
    // The heat equation needs the potential of its own sheet for the Joule heating.
    if (p == therm && q == temp)
        ownPotentialStart = otherStart(meshIdentifier, elec, pot);
    (void)electricR;
    // Both calls depend on values set above: the offsets on ownLocalOffset, the material on
    // baseSheetResistance.
    bindNodeOffsets();
    bindMaterial();
}

// Resolves the field relative to node 0 of the own block, so that adding a node offset gives the
// same node in the other field. It tests no coupling flag: callers must ask only for fields that
// are solved, and leave the start at -1 for the others.
long ElectrodeLocalAssembler::otherStart(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity) const
{
    return current->getOtherSolQDofIndex(static_cast<unsigned>(blockIndex), meshIdentifier, block->pdeType,
                                         block->solutionQuantity, ownLocalOffset, mesh, pde, quantity);
}

void ElectrodeLocalAssembler::bind(Element* e)
{
    // The base class goes first, because the two binders below read the element it holds.
    CrdLocalAssembler::bind(e);
    // lawDerivativeMatrix still belongs to the former element, so no coupling block may be
    // mirrored from it until it is computed again.
    lawDerivativeFactorValid = false;
    bindNodeOffsets();
    bindMaterial();
}

// With ownLocalOffset 100, a node whose unknown has index 107 gets offset 7 and is read at start +
// 7 in every field. The casts to long come before the subtraction so that it is done in signed
// arithmetic.
void ElectrodeLocalAssembler::bindNodeOffsets()
{
    const auto& nodes = static_cast<const Element*>(element)->getNodes();
    for (int i = 0; i < n; ++i)
        nodeOffsets[static_cast<std::size_t>(i)] = static_cast<long>(nodes[static_cast<std::size_t>(i)]->getDofIndices(
                                                       block->pdeType, block->solutionQuantity)[0]) -
                                                   static_cast<long>(ownLocalOffset);
}

void ElectrodeLocalAssembler::bindMaterial()
{
    const PdeType p = block->pdeType;
    const SolutionQuantity q = block->solutionQuantity;
    const std::string* name = &::defaultSubdomainName;
    // Reset first, or an element without a condition would keep the resistance of the element
    // bound before it.
    sheetResistance = baseSheetResistance;
    const MaterialCondition* own = conditionMap->findMaterialCondition(element, meshIdentifier, p, q);
    if (own)
        sheetResistance = own->getSheetResistance();
    // The law is the stack's at this place, which a condition on either sheet may set.
    const MaterialCondition* stack =
        conditionMap->hasPairedSheets() ? conditionMap->findStackCondition(element, meshIdentifier, p, q) : own;
    if (stack)
        name = &stack->getIdentifier();
    // The law is looked up again only when the subdomain name changes, as neighbouring elements
    // often share one. The null test forces the first lookup even if the name equals the default.
    // The pointer kept here refers to the condition's own string, so the conditions must outlive
    // the assembler.
    if (!thermTransferLaw || *name != *subdomainName) {
        subdomainName = name;
        elTransferLaw = transferLawMap->getElTransferLaw(*subdomainName);
        thermTransferLaw = transferLawMap->getThermTransferLaw(*subdomainName);
    }
    // sheetResistance is the thermal one in this block, while the Joule heating needs the electric
    // one. It follows the same rule: the electrode's value unless a condition on this sheet
    // overrides it.
    if (p == PdeType::ThermalTransfer && q == SolutionQuantity::Temperature) {
        electricSheetResistance = electrode->electricTransfer.getMaterialParameters(0).rSquare.getValueSI();
        if (const MaterialCondition* c = conditionMap->findMaterialCondition(
                element, meshIdentifier, PdeType::ElectricTransfer, SolutionQuantity::Potential))
            electricSheetResistance = c->getSheetResistance();
    }
}

// Expects a pointer already moved to the start of the own block, unlike gatherNodal, which takes
// the whole vector and a start.
void ElectrodeLocalAssembler::gatherOwn(const double* values, LocalVector& out) const
{
    out.resize(n);
    for (int i = 0; i < n; ++i)
        out(i) = values[nodeOffsets[static_cast<std::size_t>(i)]];
}

// start is the global position of node 0 of the field; the element's nodes sit at the same
// positions in every field.
void ElectrodeLocalAssembler::gatherNodal(const double* values, long start, LocalVector& out) const
{
    out.resize(n);
    // A negative start marks a field that is not solved; it must be caught before it is used as an
    // index.
    if (start < 0) {
        out.setZero();
        return;
    }
    for (int i = 0; i < n; ++i)
        out(i) = values[start + nodeOffsets[static_cast<std::size_t>(i)]];
}

void ElectrodeLocalAssembler::interpolate(const double* values, GaussVector& top, GaussVector& bottom,
                                          GaussVector& tTop, GaussVector& tBottom) const
{
    // A field that is no unknown here is zero at every Gauss point: no gather, no product.
    LocalVector nodal;
    // Each Gauss value is the sum of shape value times nodal value: three nodes at 1, 2 and 3 V
    // with shape values of 1/3 give 2 V.
    auto field = [&](long start, GaussVector& out) {
        if (start < 0) {
            out.setZero(nG);
            return;
        }
        gatherNodal(values, start, nodal);
        // By hand: a library product of these few entries costs more in its dispatch than in its sums.
        out.resize(nG);
        for (int g = 0; g < nG; ++g) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += shapeValues(g, i) * nodal(i);
            out(g) = sum;
        }
    };
    field(topPotentialStart, top);
    field(bothElectrodes ? bottomPotentialStart : -1, bottom);
    field(thermalCoupling ? topTemperatureStart : -1, tTop);
    // With a single electrode this start equals the top one, so the law receives the same
    // temperature on both sides.
    field(thermalCoupling ? bottomTemperatureStart : -1, tBottom);
}

bool ElectrodeLocalAssembler::isPotential() const
{
    return block->pdeType == PdeType::ElectricTransfer && block->solutionQuantity == SolutionQuantity::Potential;
}

bool ElectrodeLocalAssembler::needsGradients() const
{
    // The fixed terms integrate the stiffness; of the state terms only the Joule heating needs gradients.
    return terms != ElementTerms::State ||
           (block->pdeType == PdeType::ThermalTransfer && block->solutionQuantity == SolutionQuantity::Temperature);
}

// The terms can be built in one go or split into fixed parts and a state part. The split lets the
// conduction and capacitance operators be formed without an iterate, while the law and the Joule
// heating follow the iterate.
void ElectrodeLocalAssembler::assembleLocalSystem(PdeType p, SolutionQuantity q)
{
    if (terms == ElementTerms::FixedCurrent || terms == ElementTerms::FixedPrevious) {
        computeStiffnessMatrix(p, q);
        if (hasTimeTerms)
            computeMassMatrix(p, q);
        composeFixed();
        // Conduction and capacitance give no Joule derivative, so the matrix of an earlier state
        // pass is cleared.
        jouleDerivativeMatrix.setZero(n, n);
        return;
    }
    if (terms == ElementTerms::State) {
        computeGaussPointValues(p, q);
        computeLawAtGaussPoints(q);
        computeLawDerivativeMatrix(q);
        computeLawLoad(q);
        // composeState assigns the right-hand side and computeJouleHeating adds to it. In the
        // reverse order the heat would be overwritten.
        composeState();
        computeJouleHeating(p, q);
        return;
    }
    // Only the potential equation has a capacitive term, so only it needs the voltage differences
    // that composeSystem reads.
    if (p == PdeType::ElectricTransfer && q == SolutionQuantity::Potential)
        computeVoltageDifferences();
    computeGaussPointValues(p, q);
    computeLawAtGaussPoints(q);
    computeStiffnessMatrix(p, q);
    if (hasTimeTerms)
        computeMassMatrix(p, q);
    computeLawDerivativeMatrix(q);
    computeLawLoad(q);
    // As in the state branch, this must come before the Joule heating, which adds to the
    // right-hand side assigned here.
    composeSystem();
    computeJouleHeating(p, q);
}

// Forms top - bottom on either sheet, so both equations see the same voltage: with 5 V on top and
// 2 V at the bottom, the top sheet computes 5 - 2 and the bottom sheet 5 - 2 as well, with own and
// opposite values swapped.
void ElectrodeLocalAssembler::computeVoltageDifferences()
{
    const double* cur = current->getSolutionVector()->data();
    const double* prev = previous->getSolutionVector()->data();
    gatherOwn(cur + ownStart, voltageDifferenceCurrent);
    gatherOwn(prev + ownPreviousStart, voltageDifferencePrevious);
    // With one electrode solved, the own potential alone serves as the voltage.
    if (!bothElectrodes)
        return;
    LocalVector otherCurrent, otherPrevious;
    gatherNodal(cur, oppositeStart, otherCurrent);
    gatherNodal(prev, oppositePreviousStart, otherPrevious);
    if (meshIdentifier == MeshIdentifier::BottomElectrode) {
        voltageDifferenceCurrent = otherCurrent - voltageDifferenceCurrent;
        voltageDifferencePrevious = otherPrevious - voltageDifferencePrevious;
    } else {
        voltageDifferenceCurrent -= otherCurrent;
        voltageDifferencePrevious -= otherPrevious;
    }
}

void ElectrodeLocalAssembler::computeGaussPointValues(PdeType, SolutionQuantity)
{
    interpolate(current->getSolutionVector()->data(), gaussPotentialTop, gaussPotentialBottom, gaussTemperatureTop,
                gaussTemperatureBottom);
}

// Needs the values from computeGaussPointValues. One evaluation per point yields the source and
// its four partials, and lawQuantity records the equation they belong to, so that lawDerivative
// does not use them for another.
void ElectrodeLocalAssembler::computeLawAtGaussPoints(SolutionQuantity q)
{
    const int m = static_cast<int>(meshIdentifier);
    for (int g = 0; g < nG; ++g)
        lawAtGauss[static_cast<std::size_t>(g)] = thermTransferLaw->evaluateWithDerivatives(
            gaussPotentialTop(g), gaussPotentialBottom(g), gaussTemperatureTop(g), gaussTemperatureBottom(g), m,
            static_cast<int>(q));
    lawQuantity = q;
}

double ElectrodeLocalAssembler::lawDerivative(int g, SolutionQuantity q, MeshIdentifier otherMesh,
                                              SolutionQuantity otherQuantity) const
{
    const int mesh = static_cast<int>(otherMesh);
    const int quantity = static_cast<int>(otherQuantity);
    if (q == lawQuantity && (mesh == 1 || mesh == 2) && (quantity == 1 || quantity == 2)) {
        // Partials ordered phiTop, phiBottom, Ttop, Tbottom.
        const auto& partials = lawAtGauss[static_cast<std::size_t>(g)].derivatives;
        // The index puts potentials before temperatures and top before bottom: quantity 2 on mesh
        // 1 gives 2 * 1 + 1 - 1 = 2, the partial by Ttop.
        double d = partials[static_cast<std::size_t>(2 * (quantity - 1) + mesh - 1)];
        // Chain rule for a shared temperature: the source depends on the top unknown through both
        // arguments, so the total derivative is the sum of the Ttop and Tbottom partials.
        if (bottomTemperatureIsTop && otherQuantity == SolutionQuantity::Temperature &&
            otherMesh == MeshIdentifier::TopElectrode)
            d += partials[3];
        return d;
    }
    const double pt = gaussPotentialTop(g), pb = gaussPotentialBottom(g);
    const double tt = gaussTemperatureTop(g), tb = gaussTemperatureBottom(g);
    const int m = static_cast<int>(meshIdentifier);
    // Reached when the stored partials belong to another equation or the identifiers fall outside
    // the stored table; the law is then evaluated directly, with the same addition for a shared
    // temperature.
    double d = thermTransferLaw->evaluateDerivateFunction(pt, pb, tt, tb, m, static_cast<int>(q),
                                                          static_cast<int>(otherMesh), static_cast<int>(otherQuantity));
    if (bottomTemperatureIsTop && otherQuantity == SolutionQuantity::Temperature &&
        otherMesh == MeshIdentifier::TopElectrode)
        d += thermTransferLaw->evaluateDerivateFunction(pt, pb, tt, tb, m, static_cast<int>(q),
                                                        static_cast<int>(MeshIdentifier::BottomElectrode),
                                                        static_cast<int>(SolutionQuantity::Temperature));
    return d;
}

void ElectrodeLocalAssembler::computeLawDerivativeMatrix(SolutionQuantity q)
{
    lawDerivativeFactor.resize(nG);
    for (int g = 0; g < nG; ++g)
        lawDerivativeFactor(g) = weight(g) * lawDerivative(g, q, meshIdentifier, q) * jacobianDeterminants(g);
    addShapeProducts(lawDerivativeFactor, lawDerivativeMatrix);
    // The factors may serve for mirroring only if they came from the stored partials.
    lawDerivativeFactorValid = q == lawQuantity;
}

// The current load takes the source values already stored by computeLawAtGaussPoints. The previous
// step has no stored values and is evaluated afresh, at the cost of one more interpolation and one
// law call per Gauss point.
void ElectrodeLocalAssembler::computeLawLoad(SolutionQuantity q)
{
    const int m = static_cast<int>(meshIdentifier);
    auto load = [&](const GaussVector& pt, const GaussVector& pb, const GaussVector& tt, const GaussVector& tb,
                    LocalVector& out) {
        out.setZero(n);
        for (int g = 0; g < nG; ++g) {
            const double f = q == SolutionQuantity::Potential
                                 ? thermTransferLaw->evaluateElectricSource(pt(g), pb(g), tt(g), tb(g), m)
                                 : thermTransferLaw->evaluateThermalSource(pt(g), pb(g), tt(g), tb(g), m);
            out.noalias() += (weight(g) * f * jacobianDeterminants(g)) * shapeValues.row(g).transpose();
        }
    };
    lawLoad.setZero(n);
    for (int g = 0; g < nG; ++g)
        lawLoad.noalias() += (weight(g) * lawAtGauss[static_cast<std::size_t>(g)].value * jacobianDeterminants(g)) *
                             shapeValues.row(g).transpose();
    // With no weight on the previous step the second evaluation is skipped, and the load is zeroed
    // so that no older value remains.
    if (weights.previous != 0.0) {
        GaussVector pt, pb, tt, tb;
        interpolate(previous->getSolutionVector()->data(), pt, pb, tt, tb);
        load(pt, pb, tt, tb, lawLoadPrevious);
    } else {
        lawLoadPrevious.setZero(n);
    }
}

// The right-hand side is the negative residual, so each term enters it with the opposite sign to
// its matrix. For example, weights of 0.5 and 0.5 with a sheet resistance of 10 scale the
// stiffness by 0.05 in the matrix and by -0.05 for each time level on the right.
void ElectrodeLocalAssembler::composeSystem()
{
    const bool potential =
        block->pdeType == PdeType::ElectricTransfer && block->solutionQuantity == SolutionQuantity::Potential;
    gatherOwn(current->getSolutionVector()->data() + ownStart, ownCurrent);
    const double w = weights.current;
    const double wPrev = weights.previous;
    const double conductance = 1.0 / sheetResistance;

    systemMatrix.noalias() = (w * conductance) * stiffnessMatrix + w * lawDerivativeMatrix;
    rhs.noalias() = -(w * conductance) * (stiffnessMatrix * ownCurrent) - w * lawLoad;
    if (wPrev != 0.0) {
        gatherOwn(previous->getSolutionVector()->data() + ownPreviousStart, ownPrevious);
        rhs.noalias() -= (wPrev * conductance) * (stiffnessMatrix * ownPrevious) + wPrev * lawLoadPrevious;
    }
    if (hasTimeTerms && potential) {
        // sign * C * M * dV with dV = top - bottom: +C*M by the own sheet's potential on either sheet.
        const double c = stackCapacitancePerArea();
        systemMatrix.noalias() += (current ? c : -c) * massMatrix;
        // The sign turns the voltage change into the charge balance of this sheet: a rising
        // voltage loads the top sheet positively and the bottom sheet negatively.
        rhs.noalias() -= (sign * c) * (massMatrix * (voltageDifferenceCurrent - voltageDifferencePrevious));
    }
}

// The system matrix holds the operator of one time level; the right-hand side is its product with
// that level's solution, formed by the caller on the global system.
void ElectrodeLocalAssembler::composeFixed()
{
    // Inside this method the name means the time level and hides the solution pointer member.
    const bool current = terms == ElementTerms::FixedCurrent;
    const double w = current ? weights.current : weights.previous;
    systemMatrix.noalias() = (w * (1.0 / sheetResistance)) * stiffnessMatrix;
    if (hasTimeTerms && isPotential()) {
        // sign * C * M * (dV - dV_previous) = C * M * (own - opposite) at each level, with opposite signs.
        const double c = stackCapacitancePerArea();
        systemMatrix.noalias() += (current ? c : -c) * massMatrix;
    }
    // No iterate is used here, so there is no load to add.
    rhs.setZero(n);
}

// The law part of composeSystem alone, with the same weights and signs. Conduction and capacitance
// must come from the fixed passes.
void ElectrodeLocalAssembler::composeState()
{
    systemMatrix.noalias() = weights.current * lawDerivativeMatrix;
    rhs.noalias() = -weights.current * lawLoad;
    if (weights.previous != 0.0)
        rhs.noalias() -= weights.previous * lawLoadPrevious;
}

void ElectrodeLocalAssembler::computeJouleHeating(PdeType p, SolutionQuantity q)
{
    // Cleared before the early return, so that other equations do not keep a derivative from an
    // earlier call.
    jouleDerivativeMatrix.setZero(n, n);
    if (p != PdeType::ThermalTransfer || q != SolutionQuantity::Temperature)
        return;
    LocalVector phi;
    gatherNodal(current->getSolutionVector()->data(), ownPotentialStart, phi);
    const double conductance = 1.0 / electricSheetResistance;
    for (int g = 0; g < nG; ++g) {
        const auto& grad = gradients[static_cast<std::size_t>(g)];
        const Eigen::Vector2d gradPhi = grad * phi;
        // The conductance is the electric one, although this is the heat equation. With a gradient
        // of (3, 4) and a resistance of 10 the heat is 25 / 10 = 2.5 per area.
        const double scale = weight(g) * jacobianDeterminants(g) * conductance;
        // Heat |grad phi|^2 / R and its derivative 2 grad N_I . grad phi / R by the nodal potentials.
        rhs.noalias() += (scale * gradPhi.squaredNorm()) * shapeValues.row(g).transpose();
        // Negative because heat is a source: it raises the right-hand side, and the matrix holds
        // the derivative of the negated right-hand side. It is a derivative by the potential, so
        // it belongs to a coupling block and not to the system matrix.
        jouleDerivativeMatrix.noalias() -=
            (2.0 * scale) * (shapeValues.row(g).transpose() * (gradPhi.transpose() * grad));
    }
}

// Gives the law's derivative by another unknown, without time weight. The factors are all computed
// even while the mirror test holds, so the full product can still be formed if one Gauss point
// breaks it.
void ElectrodeLocalAssembler::computeCouplingDerivative(LocalMatrix& coupling, SolutionQuantity q,
                                                        MeshIdentifier otherMesh, SolutionQuantity otherQuantity)
{
    GaussVector factor(nG);
    // A law of V = phiTop - phiBottom alone gives the opposite sheet the negated factors: its block
    // is then the negated own block, to the bit.
    bool mirrored = lawDerivativeFactorValid && q == lawQuantity && lawDerivativeFactor.size() == nG;
    for (int g = 0; g < nG; ++g) {
        factor(g) = weight(g) * lawDerivative(g, q, otherMesh, otherQuantity) * jacobianDeterminants(g);
        // Comparing bits is stricter than ==, which treats 0.0 and -0.0 as equal. A factor of -0.2
        // against an own 0.2 passes; a zero of the wrong sign fails and takes the full product.
        mirrored = mirrored &&
                   std::bit_cast<std::uint64_t>(factor(g)) == std::bit_cast<std::uint64_t>(-lawDerivativeFactor(g));
    }
    if (mirrored) {
        coupling.noalias() = -lawDerivativeMatrix;
        return;
    }
    addShapeProducts(factor, coupling);
}

// The capacitive term is C * M * (own - opposite), so its derivative by the opposite potential is
// -C * M, the negative of the own sheet's entry.
void ElectrodeLocalAssembler::assembleCouplingMatrix(LocalMatrix& coupling, PdeType p, SolutionQuantity q,
                                                     MeshIdentifier otherMesh, SolutionQuantity otherQuantity)
{
    const bool potential = p == PdeType::ElectricTransfer && q == SolutionQuantity::Potential;
    const bool capacitive =
        potential && hasTimeTerms && otherQuantity == SolutionQuantity::Potential && otherMesh != meshIdentifier;
    // The fixed operators hold no law terms, so only the capacitance couples the sheets here:
    // negative at the current level, positive at the previous one. The mass matrix is that of the
    // preceding assembleLocalSystem.
    if (terms == ElementTerms::FixedCurrent || terms == ElementTerms::FixedPrevious) {
        coupling.setZero(n, n);
        if (capacitive)
            coupling.noalias() +=
                (terms == ElementTerms::FixedCurrent ? -1.0 : 1.0) * stackCapacitancePerArea() * massMatrix;
        return;
    }
    computeCouplingDerivative(coupling, q, otherMesh, otherQuantity);
    // Scaled before the next two additions, because neither the capacitance nor the Joule heating
    // carries the time weight in the right-hand side.
    coupling *= weights.current;
    // In a state pass the capacitance is left out, since the fixed operators already contain it.
    if (capacitive && terms == ElementTerms::All)
        coupling.noalias() -= stackCapacitancePerArea() * massMatrix;
    // The Joule heating depends on the potential of the same sheet, so its derivative goes into
    // that one block alone.
    if (p == PdeType::ThermalTransfer && q == SolutionQuantity::Temperature &&
        otherQuantity == SolutionQuantity::Potential && otherMesh == meshIdentifier)
        coupling += jouleDerivativeMatrix;
}

std::unique_ptr<LocalAssembler>
ElLocalAssemblerFactory::create(int blockIndex, const BlockData& block, Element* element,
                                std::shared_ptr<SolutionMap> solutionMap, std::shared_ptr<ConditionMap> conditionMap,
                                const input::SimulationParameters& parameters, const core::Config* config,
                                const TransferLawMap* transferLawMap)
{
    // Stays null only on the path that throws, so the dereference below has a valid object.
    const input::ElectrodeParameters* electrode = nullptr;
    if (block.meshIdentifier == MeshIdentifier::TopElectrode)
        electrode = &parameters.topElectrode;
    else if (block.meshIdentifier == MeshIdentifier::BottomElectrode)
        electrode = &parameters.bottomElectrode;
    else {
        const std::string message = "Only top and bottom electrode meshes are supported.\n";
        logging::LogService::log(message);
        throw std::invalid_argument(message);
    }
    // The assembler keeps pointers into the parameters, so these must live as long as it does.
    return std::make_unique<ElectrodeLocalAssembler>(blockIndex, block, element, std::move(solutionMap),
                                                     std::move(conditionMap), *electrode, parameters.couplingElectric,
                                                     parameters.timeIntegration, config, transferLawMap);
}

} // namespace fem
