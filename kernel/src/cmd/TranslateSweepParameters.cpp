/*
 * Turns one sweep record into change requests, one per value and in the order of the values. The
 * first token of the dotted identifier picks the request type from a fixed table, and the whole
 * identifier travels on in each request. A value goes through the SI conversion unless it is a
 * mesh element size that needs the geometry's unit. A failure throws, so the caller gets no
 * partial list.
 */
#include "cmd/TranslateSweepParameters.h"

#include <map>
#include <stdexcept>

#include "core/GlobalDefinitions.h"
#include "units/LengthUnit.h"
#include "units/UnitHelper.h"

namespace cmd {

namespace {

const std::map<std::string, ChangeRequest::Type> prefixes = {
    {"Condition", ChangeRequest::Type::Condition},
    {"Mesh", ChangeRequest::Type::Mesh},
    {"Geometry", ChangeRequest::Type::Geometry},
    {"Electrode", ChangeRequest::Type::Electrode},
    {"CouplingElectric", ChangeRequest::Type::CouplingElectric},
};

// hmin and hmax are lengths in the geometry's unit, so an element size given with a
// unit is converted into that unit, not into metres.
double elementSizeInGeometryUnit(double value, const std::string& unit, const std::string& meshLengthUnit)
{
    const double si = UnitHelper::convertToSI(value, unit);
    units::LengthUnit length;
    try {
        length.setValue(1.0, unit);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("Mesh.ElementSize takes a length unit, not '" + unit + "'");
    }
    // Equal units return the value untouched, which avoids rounding from a trip through metres.
    if (unit == meshLengthUnit)
        return value;
    units::LengthUnit geometry;
    geometry.setValue(1.0, meshLengthUnit);
    // For example, 2 micrometres with a millimetre geometry gives 2e-6 / 1e-3 = 0.002.
    return si / geometry.getValueSI();
}

} // namespace

std::vector<ChangeRequest> translateSweepParameters(const input::SweepParameters& sweep,
                                                    const std::string& meshLengthUnit)
{
    const auto tokens = splitString(sweep.id, ".");
    if (tokens.empty())
        throw std::logic_error("failed to translate sweep parameter: empty identifier");
    const auto prefix = prefixes.find(tokens.front());
    if (prefix == prefixes.end())
        throw std::logic_error("unknown sweep parameter prefix '" + tokens.front() +
                               "', expected {Condition, Mesh, Geometry, Electrode, CouplingElectric}");
    // With either unit empty there is nothing to convert between, and the value takes the general
    // SI path.
    const bool elementSize = tokens.size() == 2 && tokens[0] == "Mesh" && tokens[1] == "ElementSize" &&
                             !sweep.unit.empty() && !meshLengthUnit.empty();
    std::vector<ChangeRequest> requests;
    requests.reserve(sweep.values.size());
    for (const double value : sweep.values)
        requests.emplace_back(prefix->second, sweep.id, sweep.target, sweep.conditions,
                              elementSize ? elementSizeInGeometryUnit(value, sweep.unit, meshLengthUnit)
                                          : UnitHelper::convertToSI(value, sweep.unit));
    return requests;
}

} // namespace cmd
