#include "characterization/CharacterizationMap.h"

#include <stdexcept>

#include "core/logging/LogService.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Vocabulary.h"

namespace characterization {

using namespace fem;

namespace {

using Q = CharacterizationQuantity;

const std::map<Q, MeshDataType> meshDataTypes = {{Q::FluxCurrentTopElectrode, ELEMENT_VECTOR},
                                                 {Q::FluxCurrentBottomElectrode, ELEMENT_VECTOR},
                                                 {Q::SourceCurrentTopElectrode, ELEMENT_SET},
                                                 {Q::SourceCurrentBottomElectrode, ELEMENT_SET},
                                                 {Q::DissipationTopElectrode, ELEMENT_SET},
                                                 {Q::DissipationBottomElectrode, ELEMENT_SET},
                                                 {Q::DissipationSemiconductor, ELEMENT_SET},
                                                 {Q::ElectrodeArea, ELEMENT_SET},
                                                 {Q::SourcePower, ELEMENT_SET},
                                                 {Q::TotalPower, ELEMENT_SET},
                                                 {Q::BcElectricCurrentTopElectrode, BOUNDARY_ELEMENT_SET},
                                                 {Q::BcElectricCurrentBottomElectrode, BOUNDARY_ELEMENT_SET},
                                                 {Q::BcThermalFluxTopElectrode, BOUNDARY_ELEMENT_SET},
                                                 {Q::BcThermalFluxBottomElectrode, BOUNDARY_ELEMENT_SET},
                                                 {Q::Luminance, ELEMENT_SET}};

} // namespace

MeshIdentifier getCharacterizationMesh(CharacterizationQuantity quantity)
{
    switch (quantity) {
    case Q::FluxCurrentBottomElectrode:
    case Q::SourceCurrentBottomElectrode:
    case Q::DissipationBottomElectrode:
    case Q::BcElectricCurrentBottomElectrode:
    case Q::BcThermalFluxBottomElectrode: return MeshIdentifier::BottomElectrode;
    default: return MeshIdentifier::TopElectrode;
    }
}

CharacterizationMap::CharacterizationMap(const std::shared_ptr<DiscretizationLayout>& layout,
                                         const std::set<input::CharacterizationProperty>& properties)
    : layout(layout), properties(properties), results(std::make_shared<ResultMap>()),
      characterizationMeshDataTypes(meshDataTypes)
{
}

CharacterizationMap::~CharacterizationMap() = default;

MeshDataType CharacterizationMap::getMeshDataType(CharacterizationQuantity quantity) const
{
    const auto found = characterizationMeshDataTypes.find(quantity);
    if (found == characterizationMeshDataTypes.end())
        throw std::logic_error("there is no entry for the provided key");
    return found->second;
}

void CharacterizationMap::init()
{
    for (const input::CharacterizationProperty& property : properties) {
        const auto quantity = static_cast<CharacterizationQuantity>(property.quantity);
        auto result = std::make_shared<CharacterizationResult>();
        const MeshDataType type = getMeshDataType(quantity);
        // Each result is sized by its own mesh: the two electrodes need not be meshed alike.
        // A bottom quantity of a run without bottom mesh gets no values; nothing computes it.
        const MeshIdentifier mesh = getCharacterizationMesh(quantity);
        const bool sized = mesh == MeshIdentifier::TopElectrode || layout->hasMesh(mesh);
        switch (type) {
        case DOF_SET: result->localValues->resize(sized ? layout->getNumberOfDofs(mesh) : 0); break;
        case ELEMENT_SET: result->localValues->resize(sized ? layout->getNumberOfElements(mesh) : 0); break;
        case ELEMENT_VECTOR: result->localValues->resize(sized ? 2 * layout->getNumberOfElements(mesh) : 0); break;
        case BOUNDARY_ELEMENT_SET: break;
        default: {
            const std::string message = "Error: Only MeshDataType DOF_SET, ELEMENT_SET, BOUNDARY_ELEMENT_SET and "
                                        "ELEMENT_VECTOR are valid! in CharacterizationMap::init()";
            logging::LogService::log(message);
            throw std::invalid_argument(message);
        }
        }
        result->localValues->setZero();
        (*results)[quantity] = result;
    }
}

void CharacterizationMap::clearResults() { results = std::make_shared<ResultMap>(); }

} // namespace characterization
