#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "meshing/layouts/PredefinedGeometryParameterInfo.h"

namespace meshing {

// Reads key=value items into parameters, which hold every known key with its
// default; throws std::invalid_argument with the user-facing messages.
void parsePredefinedGeometryParameters(const std::vector<std::string>& items,
                                       std::map<std::string, double>& parameters);

// Refuse values that would make a layout degenerate, naming the parameter.
void requirePositiveSize(const std::string& key, double value);
void requireCountAtLeast(const std::string& key, double value, double minimum);

// One described parameter of a layout; kind as in PredefinedGeometryParameterInfo.
struct ParameterDescriptionRow {
    const char* key;
    const char* description;
    int valueKind;
};

// The row of the key; a key not in the table is a length without description.
PredefinedGeometryParameterInfo describeFromTable(const std::string& key,
                                                  std::span<const ParameterDescriptionRow> table);

// Most cells (stripes, grid cells, hexagons) one layout may hold: the polygon
// building and the meshers grow faster than linearly with them, and a tiny
// cell size would otherwise ask for an unbounded number of edges.
constexpr int kMaxLayoutCells = 20000;

} // namespace meshing
