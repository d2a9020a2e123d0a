/*
 * Maps a component and a characterization type to the one quantity number that stands for the
 * pair, and checks that stored requests have a number. The mapping is a nested switch that gives
 * None for a pair without a quantity. The public translation turns None into an exception, and the
 * text of that exception is built by running the same switch over the keyword table, so the
 * message follows the mapping.
 */
#include "input/CharacterizationParameters.h"
#include "input/KeywordTables.h"
#include "model/Vocabulary.h"

#include <stdexcept>
#include <string>

namespace input {

void CharacterizationParameters::validate() const
{
    // 0 is the default of CharacterizationProperty::quantity, so this catches a request whose
    // quantity was never set. The set is ordered by quantity, so it holds at most one such entry.
    for (const auto& entry : characterizations)
        if (entry.quantity == 0)
            throw std::invalid_argument("missing type information for characterization (none)");
}

namespace {

using Q = model::CharacterizationQuantity;

// Q::None where the component does not compute the type.
Q quantityOf(Component component, CharacterizationType type)
{
    using T = CharacterizationType;
    // The same type gives a different quantity per component: Dissipation is
    // DissipationTopElectrode for the top electrode and DissipationSemiconductor for the stack. A
    // new pair needs only a case here; the list in the error text picks it up if the type has a
    // keyword.
    switch (component) {
    case Component::TopElectrode:
        switch (type) {
        case T::FluxCurrent: return Q::FluxCurrentTopElectrode;
        case T::SourceCurrent: return Q::SourceCurrentTopElectrode;
        case T::Dissipation: return Q::DissipationTopElectrode;
        case T::SourcePower: return Q::SourcePower;
        case T::TotalPower: return Q::TotalPower;
        case T::BcElectricCurrent: return Q::BcElectricCurrentTopElectrode;
        case T::BcThermalFlux: return Q::BcThermalFluxTopElectrode;
        case T::Luminance: return Q::Luminance;
        default: return Q::None;
        }
    // SourcePower, TotalPower and Luminance have a case only under the top electrode, so asking
    // the bottom electrode for them ends in None.
    case Component::BottomElectrode:
        switch (type) {
        case T::FluxCurrent: return Q::FluxCurrentBottomElectrode;
        case T::SourceCurrent: return Q::SourceCurrentBottomElectrode;
        case T::Dissipation: return Q::DissipationBottomElectrode;
        case T::BcElectricCurrent: return Q::BcElectricCurrentBottomElectrode;
        case T::BcThermalFlux: return Q::BcThermalFluxBottomElectrode;
        default: return Q::None;
        }
    case Component::SemiconductorStack:
        switch (type) {
        case T::Dissipation: return Q::DissipationSemiconductor;
        case T::ElectrodeArea: return Q::ElectrodeArea;
        default: return Q::None;
        }
    default: return Q::None;
    }
}

// Reverse lookup by linear search. The map is sorted by keyword, so if two keywords share a value
// the alphabetically first is returned; a value without a keyword comes back as its number.
template <typename E>
std::string keywordOf(const std::map<std::string, E>& table, E value)
{
    for (const auto& [keyword, entry] : table)
        if (entry == value)
            return keyword;
    return std::to_string(static_cast<int>(value));
}

// Which key was asked of which component, and the types that component has.
std::string unavailableText(Component component, CharacterizationType type)
{
    // Tries each known type against the component and keeps those with a quantity, in keyword
    // order and separated by commas.
    std::string available;
    for (const auto& [keyword, each] : characterizationTypeKeywords)
        if (quantityOf(component, each) != Q::None)
            available += (available.empty() ? "" : ", ") + keyword;
    return "'" + keywordOf(characterizationTypeKeywords, type) + "' is not computed for the component '" +
           keywordOf(componentKeywords, component) + "' (its types: " + (available.empty() ? "none" : available) +
           ")";
}

} // namespace

// Never returns None: both checks throw std::logic_error, differing only in their text, so a
// returned number always belongs to a real pair. SemiconductorStack with FluxCurrent throws,
// SemiconductorStack with ElectrodeArea returns that quantity.
int translateCharacterizationQuantity(Component component, CharacterizationType type)
{
    const Q quantity = quantityOf(component, type);
    if (quantity == Q::None && component == Component::SemiconductorStack)
        throw std::logic_error("The characterization type (" + std::to_string(static_cast<int>(type)) + ") " +
                               "is not available for Component 'semiconductorStack' - " +
                               unavailableText(component, type));
    if (quantity == Q::None)
        throw std::logic_error("failed to translate CharacterizationQuantity: Component (" +
                               std::to_string(static_cast<int>(component)) + "), CharacterizationType (" +
                               std::to_string(static_cast<int>(type)) + ") - " + unavailableText(component, type));
    return static_cast<int>(quantity);
}

} // namespace input
