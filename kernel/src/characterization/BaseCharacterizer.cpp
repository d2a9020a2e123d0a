/*
 * Runs one characterisation step: the derived class computes its quantities into the shared
 * CharacterizationMap, run() fills in the electrode area, checks the results and hands them to
 * storage as containers. The area is done here because it needs just the mesh and the material
 * conditions, not the solution. The finiteness check sits between computing and storing, so a step
 * that fails it stores nothing.
 */
#include "characterization/BaseCharacterizer.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "characterization/CharacterizationMap.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/Element.h"
#include "fem/Mesh.h"
#include "fem/Vocabulary.h"
#include "fem/physics/MaterialCondition.h"
#include "input/KeywordTables.h"
#include "storage/StorageManager.h"
#include "units/AreaUnit.h"

namespace characterization {

using namespace fem;

// The meshes map is copied but its meshes stay shared with the discretization. parameters is kept
// as a bare pointer, so the caller's object must outlive this one.
BaseCharacterizer::BaseCharacterizer(const SolverBlockStructurePtr& solverBlocks, const Discretization& discretization,
                                     const input::SimulationParameters& parameters,
                                     const std::shared_ptr<CharacterizationMap>& characterizationMap)
    : solverBlocks(solverBlocks), meshes(*discretization.getMeshes()), solutionMap(discretization.getSolutionMap()),
      conditionMap(discretization.getConditionMap()), parameters(&parameters), characterizationMap(characterizationMap)
{
}

BaseCharacterizer::~BaseCharacterizer() = default;

void BaseCharacterizer::run(double time, double iteration, const std::shared_ptr<StorageManager>& storageManager)
{
    computeQuantities();

    const std::shared_ptr<CharacterizationMap::ResultMap> results = characterizationMap->getResults();
    // The area is filled in just when the result map already has an entry for it; a map without
    // one needs no top electrode mesh.
    const auto area = results->find(CharacterizationQuantity::ElectrodeArea);
    if (area != results->end()) {
        CharacterizationResult& r = *area->second;
        const Mesh& top = *meshes.at(MeshIdentifier::TopElectrode);
        r.total = top.getTotalArea();
        for (const auto& element : top.getElements()) {
            const MaterialCondition* condition = conditionMap->findStackCondition(
                element.get(), MeshIdentifier::TopElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential);
            // Elements without a matching stack condition are booked under the default subdomain
            // name, so their area still shows up in the split.
            r.valuesPerSubdomain[condition ? condition->getIdentifier() : defaultSubdomainName] +=
                element->computeMeasure();
        }
        r.unit = std::make_shared<units::AreaUnit>();
    }

    // A NaN or infinite result is no result: the step fails instead of reporting it.
    for (const auto& [quantity, result] : *results) {
        // (a named copy: clang 14 lambdas cannot capture a structured binding)
        const std::string& quantityName = characterizationQuantityNames.at(static_cast<int>(quantity));
        const auto nonFinite = [&](double value, const std::string& where) {
            if (std::isfinite(value))
                return;
            std::ostringstream text;
            text << "characterization result " << quantityName << where << " is not finite ("
                 << (std::isnan(value) ? "NaN"
                     : value > 0       ? "inf"
                                       : "-inf")
                 << ") at time " << time << ": the step's solution is not valid";
            throw std::runtime_error(text.str());
        };
        // The total and the subdomain values are checked, the local values are not. The first
        // non-finite value found ends the step with an exception naming the quantity and, for a
        // subdomain, its name.
        nonFinite(result->total, "");
        for (const auto& [name, value] : result->valuesPerSubdomain)
            nonFinite(value, " of '" + name + "'");
    }

    const std::vector<std::shared_ptr<storage::Container>> containers = collectResults(time, iteration);
    const auto storage = storageManager->getStorage();
    for (const auto& container : containers)
        storage->store(container);
}

std::vector<std::shared_ptr<storage::Container>> BaseCharacterizer::collectResults(double time, double iteration)
{
    const std::shared_ptr<CharacterizationMap::ResultMap> results = characterizationMap->getResults();
    std::vector<std::shared_ptr<storage::Container>> containers;
    containers.reserve(results->size());
    for (const auto& [quantity, result] : *results) {
        const int q = static_cast<int>(quantity);
        auto container = std::make_shared<storage::Container>(
            characterizationQuantityNames.at(q), storage::QuantityIdentifier(storage::QUANTITY_CHARACTERIZATION, 0, q),
            characterizationMap->getMeshDataType(quantity), getCharacterizationContainerMeshId(quantity),
            static_cast<std::int32_t>(PdeType::ElectricTransfer));
        // localValues is dereferenced unchecked, so each result must own a vector here, even an
        // empty one; the unit, by contrast, may be null and then leaves unitStr as constructed.
        const Eigen::VectorXd& local = *result->localValues;
        container->fieldValues.assign(local.data(), local.data() + local.size());
        container->values = {result->total};
        if (result->unit)
            container->unitStr = result->unit->getSIUnit();
        container->valuesPerSubdomain = result->valuesPerSubdomain;
        container->timeStep = time;
        // Going through int truncates towards zero, so 3.7 becomes 3, and keeps a small negative
        // iteration defined: -1 wraps to 4294967295.
        container->iteration = static_cast<std::uint32_t>(static_cast<int>(iteration));
        containers.push_back(container);
    }
    return containers;
}

} // namespace characterization
