#pragma once

#include <map>
#include <string>
#include <vector>

namespace meshing {

// Reads key=value items into parameters, which hold every known key with its
// default; throws std::invalid_argument with the user-facing messages.
void parsePredefinedGeometryParameters(const std::vector<std::string>& items,
                                       std::map<std::string, double>& parameters);

// Refuse values that would make a layout degenerate, naming the parameter.
void requirePositiveSize(const std::string& key, double value);
void requireCountAtLeast(const std::string& key, double value, double minimum);

}  // namespace meshing
