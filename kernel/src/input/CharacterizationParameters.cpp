#include "input/CharacterizationParameters.h"
#include "model/Vocabulary.h"

#include <stdexcept>
#include <string>

namespace input {

void CharacterizationParameters::validate() const
{
    for (const auto& entry : characterizations)
        if (entry.quantity == 0)
            throw std::invalid_argument("missing type information for characterization (none)");
}

int translateCharacterizationQuantity(Component component, CharacterizationType type)
{
    using Q = model::CharacterizationQuantity;
    using T = CharacterizationType;
    Q quantity = Q::None;
    switch (component) {
    case Component::TopElectrode:
        switch (type) {
        case T::FluxCurrent: quantity = Q::FluxCurrentTopElectrode; break;
        case T::SourceCurrent: quantity = Q::SourceCurrentTopElectrode; break;
        case T::Dissipation: quantity = Q::DissipationTopElectrode; break;
        case T::SourcePower: quantity = Q::SourcePower; break;
        case T::TotalPower: quantity = Q::TotalPower; break;
        case T::BcElectricCurrent: quantity = Q::BcElectricCurrentTopElectrode; break;
        case T::BcThermalFlux: quantity = Q::BcThermalFluxTopElectrode; break;
        case T::Luminance: quantity = Q::Luminance; break;
        default: break;
        }
        break;
    case Component::BottomElectrode:
        switch (type) {
        case T::FluxCurrent: quantity = Q::FluxCurrentBottomElectrode; break;
        case T::SourceCurrent: quantity = Q::SourceCurrentBottomElectrode; break;
        case T::Dissipation: quantity = Q::DissipationBottomElectrode; break;
        case T::BcElectricCurrent: quantity = Q::BcElectricCurrentBottomElectrode; break;
        case T::BcThermalFlux: quantity = Q::BcThermalFluxBottomElectrode; break;
        default: break;
        }
        break;
    case Component::SemiconductorStack:
        switch (type) {
        case T::Dissipation: quantity = Q::DissipationSemiconductor; break;
        case T::ElectrodeArea: quantity = Q::ElectrodeArea; break;
        default:
            throw std::logic_error("The characterization type (" + std::to_string(static_cast<int>(type)) + ") " +
                                   "is not available for Component 'semiconductorStack'");
        }
        break;
    default: break;
    }
    if (quantity == Q::None)
        throw std::logic_error("failed to translate CharacterizationQuantity: Component (" +
                               std::to_string(static_cast<int>(component)) + "), CharacterizationType (" +
                               std::to_string(static_cast<int>(type)) + ")");
    return static_cast<int>(quantity);
}

} // namespace input
