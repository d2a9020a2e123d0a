/*
 * Computes the requested electrode quantities block by block and stores them in the shared
 * characterization map. computeQuantities() builds a local assembler for each solver block, and
 * the compute methods look up their result, let the assembler fill it and attach totals and units.
 * A quantity that was not requested has no result and is skipped. Total power is derived last,
 * from results that other blocks have filled, so the order inside computeQuantities() matters.
 */
#include "characterization/ElCharacterizer.h"

#include <stdexcept>
#include <string>

#include "characterization/CharacterizationElLocalAssembler.h"
#include "characterization/CharacterizationMap.h"
#include "core/logging/LogService.h"
#include "fem/Mesh.h"
#include "fem/Vocabulary.h"
#include "units/CurrentUnit.h"
#include "units/LinCurrentDensityUnit.h"
#include "units/LuminousIntensityUnit.h"
#include "units/PowerUnit.h"

namespace characterization {

using namespace fem;

namespace {

using Q = CharacterizationQuantity;

const std::string onlyTopAndBottom = "Only top and bottom electrode meshes are supported.";

// Logs and throws for any other mesh; lineBreak changes only the end of the message.
void requireElectrodeMesh(MeshIdentifier meshIdentifier, bool lineBreak)
{
    if (meshIdentifier == MeshIdentifier::TopElectrode || meshIdentifier == MeshIdentifier::BottomElectrode)
        return;
    const std::string message = lineBreak ? onlyTopAndBottom + "\n" : onlyTopAndBottom;
    logging::LogService::log(message);
    throw std::invalid_argument(message);
}

// Anything but the top electrode yields the bottom quantity, so callers check the mesh with
// requireElectrodeMesh() first.
Q byMesh(MeshIdentifier meshIdentifier, Q top, Q bottom)
{
    return meshIdentifier == MeshIdentifier::TopElectrode ? top : bottom;
}

// A name missing from target starts at 0, and values under the same name are summed: 2 in target
// and -5 in source give -3.
void addInto(std::unordered_map<std::string, double>& target, const std::unordered_map<std::string, double>& source)
{
    for (const auto& [name, value] : source)
        target[name] += value;
}

} // namespace

ElCharacterizer::ElCharacterizer(const SolverBlockStructurePtr& solverBlocks, const Discretization& discretization,
                                 const input::SimulationParameters& parameters,
                                 const std::shared_ptr<CharacterizationMap>& characterizationMap,
                                 TransferLawMap* transferLawMap)
    : BaseCharacterizer(solverBlocks, discretization, parameters, characterizationMap), transferLawMap(transferLawMap)
{
}

// The transfer law map is not owned, so its pointer is only cleared and nothing is deleted.
ElCharacterizer::~ElCharacterizer()
{
    localAssembler.reset();
    transferLawMap = nullptr;
}

// The coupling and time integration parameters are copied into new shared objects that the
// assembler can hold on its own; the transfer law map is passed as a plain pointer and must
// outlive the assembler.
std::shared_ptr<CharacterizationElLocalAssembler> ElCharacterizer::makeLocalAssembler(unsigned solverBlockIndex,
                                                                                      const BlockData& block) const
{
    return std::make_shared<CharacterizationElLocalAssembler>(
        solverBlockIndex, block, solutionMap,
        std::make_shared<const input::CouplingParameters>(parameters->couplingElectric),
        std::make_shared<const input::TimeIntegrationParameters>(parameters->timeIntegration), transferLawMap);
}

// Returns a copy, so later changes to the parameters do not reach an assembler that already holds
// it. Any mesh other than the bottom electrode gets the top electrode's parameters.
std::shared_ptr<const input::ElectrodeParameters>
ElCharacterizer::electrodeParameters(MeshIdentifier meshIdentifier) const
{
    return std::make_shared<const input::ElectrodeParameters>(
        meshIdentifier == MeshIdentifier::BottomElectrode ? parameters->bottomElectrode : parameters->topElectrode);
}

// Null means that the quantity was not requested, and callers treat it as nothing to do. The map
// is fetched anew on each call because clearResults() replaces it.
std::shared_ptr<CharacterizationResult> ElCharacterizer::find(CharacterizationQuantity quantity) const
{
    const auto results = characterizationMap->getResults();
    const auto found = results->find(quantity);
    return found == results->end() ? nullptr : found->second;
}

void ElCharacterizer::computeQuantities()
{
    for (unsigned b = 0; b < solverBlocks->size(); ++b) {
        for (const BlockDataGroup& group : *(*solverBlocks)[b]) {
            for (const BlockData& block : group) {
                // The compute methods below work through this member, so it must be replaced
                // before the first of them runs for a block.
                localAssembler = makeLocalAssembler(b, block);
                const std::shared_ptr<Mesh>& mesh = meshes.at(block.meshIdentifier);
                const MeshIdentifier id = block.meshIdentifier;
                // Only the potential block carries the electric quantities; boundary fluxes are
                // also computed for other blocks and sort out the type themselves.
                if (block.pdeType == PdeType::ElectricTransfer &&
                    block.solutionQuantity == SolutionQuantity::Potential) {
                    computeSourceCurrent(block, id, b, mesh);
                    computeDissipation(block, id, b, mesh);
                    computeSourcePower(block, id, b, mesh);
                    computeFluxCurrent(block, id, b, mesh);
                    computeLuminance(block, id, b, mesh);
                }
                computeBoundaryConditionFlux(block, id, block.pdeType, block.solutionQuantity, b, mesh);
            }
        }
    }
    // Has to wait for the end of the loop, since the dissipation of the two electrodes can come
    // from different blocks.
    computeTotalPower();
}

// Follows the pattern of the other element quantities: fill the local values first, then integrate
// them to a total and per subdomain. The mesh check comes before the lookup, so an unsupported
// mesh throws even if the current was not requested.
void ElCharacterizer::computeSourceCurrent(const BlockData&, MeshIdentifier meshIdentifier, unsigned,
                                           const std::shared_ptr<Mesh>& mesh)
{
    requireElectrodeMesh(meshIdentifier, true);
    const auto r = find(byMesh(meshIdentifier, Q::SourceCurrentTopElectrode, Q::SourceCurrentBottomElectrode));
    if (!r)
        return;
    const auto& elements = mesh->getElements();
    localAssembler->computeSourceCurrentValues(r->localValues, *conditionMap, elements);
    r->total = localAssembler->integrateTotal(r->localValues, elements);
    localAssembler->integratePerSubdomain(r->localValues, *conditionMap, elements, r->valuesPerSubdomain);
    r->unit = std::make_shared<units::CurrentUnit>();
}

// Differs from the source current in that the assembler also needs the parameters of the electrode
// being computed.
void ElCharacterizer::computeDissipation(const BlockData&, MeshIdentifier meshIdentifier, unsigned,
                                         const std::shared_ptr<Mesh>& mesh)
{
    requireElectrodeMesh(meshIdentifier, true);
    const auto r = find(byMesh(meshIdentifier, Q::DissipationTopElectrode, Q::DissipationBottomElectrode));
    if (!r)
        return;
    const auto& elements = mesh->getElements();
    localAssembler->computeDissipationValues(electrodeParameters(meshIdentifier), *conditionMap, r->localValues,
                                             elements);
    r->total = localAssembler->integrateTotal(r->localValues, elements);
    localAssembler->integratePerSubdomain(r->localValues, *conditionMap, elements, r->valuesPerSubdomain);
    r->unit = std::make_shared<units::PowerUnit>();
}

// Source power exists for the top electrode only, so a bottom block returns quietly instead of
// throwing.
void ElCharacterizer::computeSourcePower(const BlockData&, MeshIdentifier meshIdentifier, unsigned,
                                         const std::shared_ptr<Mesh>& mesh)
{
    if (meshIdentifier != MeshIdentifier::TopElectrode)
        return;
    const auto r = find(Q::SourcePower);
    if (!r)
        return;
    const auto& elements = mesh->getElements();
    localAssembler->computeSourcePowerValues(r->localValues, *conditionMap, elements);
    r->total = localAssembler->integrateTotal(r->localValues, elements);
    localAssembler->integratePerSubdomain(r->localValues, *conditionMap, elements, r->valuesPerSubdomain);
    r->unit = std::make_shared<units::PowerUnit>();
}

// Like source power, this is limited to the top electrode and leaves the result untouched for
// other meshes.
void ElCharacterizer::computeLuminance(const BlockData&, MeshIdentifier meshIdentifier, unsigned,
                                       const std::shared_ptr<Mesh>& mesh)
{
    if (meshIdentifier != MeshIdentifier::TopElectrode)
        return;
    const auto r = find(Q::Luminance);
    if (!r)
        return;
    const auto& elements = mesh->getElements();
    localAssembler->computeLuminanceValues(r->localValues, *conditionMap, elements);
    r->total = localAssembler->integrateTotal(r->localValues, elements);
    localAssembler->integratePerSubdomain(r->localValues, *conditionMap, elements, r->valuesPerSubdomain);
    r->unit = std::make_shared<units::LuminousIntensityUnit>();
}

// Fills a two-component vector per element and integrates nothing, so the total keeps its initial
// 0 and the subdomain map stays empty.
void ElCharacterizer::computeFluxCurrent(const BlockData&, MeshIdentifier meshIdentifier, unsigned,
                                         const std::shared_ptr<Mesh>& mesh)
{
    requireElectrodeMesh(meshIdentifier, true);
    const auto r = find(byMesh(meshIdentifier, Q::FluxCurrentTopElectrode, Q::FluxCurrentBottomElectrode));
    if (!r)
        return;
    // Every element of this system is planar (coordinate dimension 2), the only form computed.
    localAssembler->computeFluxCurrentValues(electrodeParameters(meshIdentifier), *conditionMap, r->localValues,
                                             mesh->getElements());
    r->unit = std::make_shared<units::LinCurrentDensityUnit>();
}

// Covers two cases, electric current for a potential block and thermal flux for a temperature
// block; other combinations return without a result. The mesh check applies to each block,
// including those that are then ignored.
void ElCharacterizer::computeBoundaryConditionFlux(const BlockData&, MeshIdentifier meshIdentifier, PdeType pdeType,
                                                   SolutionQuantity solutionQuantity, unsigned,
                                                   const std::shared_ptr<Mesh>& mesh)
{
    requireElectrodeMesh(meshIdentifier, false);
    const bool electric = pdeType == PdeType::ElectricTransfer && solutionQuantity == SolutionQuantity::Potential;
    const bool heat = pdeType == PdeType::ThermalTransfer && solutionQuantity == SolutionQuantity::Temperature;
    if (!electric && !heat)
        return;
    const auto r =
        find(electric ? byMesh(meshIdentifier, Q::BcElectricCurrentTopElectrode, Q::BcElectricCurrentBottomElectrode)
                      : byMesh(meshIdentifier, Q::BcThermalFluxTopElectrode, Q::BcThermalFluxBottomElectrode));
    if (!r)
        return;
    // No unit is chosen here, unlike in the element quantities: r->unit goes to the assembler
    // along with the map of values per condition. The local values stay empty for these
    // quantities.
    r->total = localAssembler->integrateBoundaryFlux(meshIdentifier, mesh, electrodeParameters(meshIdentifier),
                                                     conditionMap, r->valuesPerSubdomain, r->unit);
}

// Adds electrode dissipation and source power from results already stored, without using the
// assembler. The subdomain values are accumulated, so it must run only once on a fresh result or
// they would be counted twice.
void ElCharacterizer::computeTotalPower()
{
    const auto total = find(Q::TotalPower);
    if (!total)
        return;
    // If the coupling method does not solve both electrodes, the bottom dissipation is left out
    // even when its result exists.
    const bool oneSheet = !input::solvesBothElectrodes(parameters->couplingElectric.method);
    const auto top = find(Q::DissipationTopElectrode);
    const auto bottom = oneSheet ? nullptr : find(Q::DissipationBottomElectrode);
    const auto source = find(Q::SourcePower);
    // Requesting total power alone is not enough: its ingredients must be requested as well, or
    // the step ends with this exception.
    if (!top || !source || (!oneSheet && !bottom))
        throw std::runtime_error(
            "Can't calculate total power unless electrode dissipation and source power is calculated!");

    // Element-wise sums only where the ingredient lies on the same elements; the total is the
    // sum of each electrode's own total, right also for electrodes meshed independently.
    const Eigen::VectorXd& s = *source->localValues;
    // With 100 top and 80 bottom elements the bottom values stay out of the local sum, while the
    // total still includes the bottom electrode. A null part is rejected here too, which covers
    // the case without a bottom electrode.
    const auto onSourceElements = [&](const std::shared_ptr<CharacterizationResult>& part) {
        return part && part->localValues->size() == s.size();
    };
    Eigen::VectorXd local = Eigen::VectorXd::Zero(s.size());
    if (onSourceElements(top))
        local += *top->localValues;
    if (onSourceElements(bottom))
        local += *bottom->localValues;
    local += s;
    *total->localValues = local;
    // For example, 2 W in the top electrode, 1 W in the bottom one and a source power of -10 W
    // give -7 W.
    total->total = oneSheet ? top->total + source->total : (bottom->total + top->total) + source->total;
    // Subdomains of the same name in both electrodes and the source end up in one common entry.
    addInto(total->valuesPerSubdomain, top->valuesPerSubdomain);
    if (bottom)
        addInto(total->valuesPerSubdomain, bottom->valuesPerSubdomain);
    addInto(total->valuesPerSubdomain, source->valuesPerSubdomain);
    total->unit = std::make_shared<units::PowerUnit>();
}

} // namespace characterization
