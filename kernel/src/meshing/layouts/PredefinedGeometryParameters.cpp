/*
 * Shared helpers of the layouts: they read key=value items over a map of defaults, check single
 * values and look up parameter descriptions. Parsing only makes sure that a key is known and its
 * value is a number; each layout applies the range checks afterwards.
 */
#include "meshing/layouts/PredefinedGeometryParameters.h"

#include <cmath>
#include <stdexcept>

#include <boost/lexical_cast.hpp>

#include "core/GlobalDefinitions.h"

namespace meshing {

void parsePredefinedGeometryParameters(const std::vector<std::string>& items, std::map<std::string, double>& parameters)
{
    for (const auto& item : items) {
        const std::vector<std::string> pieces = splitString(item, "=");
        if (pieces.size() != 2) {
            throw std::invalid_argument("Illegal value for predefinedGeometryParameters: " + item);
        }
        double value = 0.0;
        try {
            // The whole text must be a number, so 0.5x is refused, but nan and inf convert; the
            // finiteness checks below catch those.
            value = boost::lexical_cast<double>(pieces[1]);
        } catch (const boost::bad_lexical_cast& e) {
            throw std::invalid_argument("Could not convert value in predefinedGeometryParameters to double: " +
                                        pieces[1] + " (" + e.what() + ")");
        }
        // The map's keys are the list of valid names, so a misspelt key is an error and does not
        // silently leave a default in place. If a key is repeated, the last item wins.
        const auto it = parameters.find(pieces[0]);
        if (it == parameters.end()) {
            std::string known;
            for (const auto& [key, unused] : parameters) {
                known += (known.empty() ? "" : ", ") + key;
            }
            throw std::invalid_argument("Unknown parameter in predefinedGeometryParameters: " + pieces[0] +
                                        " (valid parameters: " + known + ")");
        }
        it->second = value;
    }
}

void requirePositiveSize(const std::string& key, double value)
{
    // A NaN compares false with everything, so value <= 0.0 alone would let it through.
    if (!std::isfinite(value) || value <= 0.0) {
        throw std::invalid_argument("Illegal value of parameter " + key +
                                    " in predefinedGeometryParameters: must be a finite number greater than 0");
    }
}

void requireCountAtLeast(const std::string& key, double value, double minimum)
{
    // The rounded value is compared because the layouts round as well: with a minimum of 1, 0.6
    // passes as 1 and 0.4 is refused.
    if (!std::isfinite(value) || std::round(value) < minimum) {
        throw std::invalid_argument(
            "Illegal value of parameter " + key +
            " in predefinedGeometryParameters: must be a finite number that rounds to at least " +
            std::to_string(static_cast<int>(minimum)));
    }
}

PredefinedGeometryParameterInfo describeFromTable(const std::string& key,
                                                  std::span<const ParameterDescriptionRow> table)
{
    PredefinedGeometryParameterInfo info;
    info.valueKind = 2;
    for (const auto& row : table) {
        if (key == row.key) {
            info.description = row.description;
            info.valueKind = row.valueKind;
            break;
        }
    }
    return info;
}

} // namespace meshing
