#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <Eigen/Core>

#include "units/BaseUnit.h"

namespace characterization {

// The values of one characterisation quantity while a solve step is characterised.
struct CharacterizationResult {
    double total = 0.0;
    // Laid out as the quantity's MeshDataType says.
    std::shared_ptr<Eigen::VectorXd> localValues = std::make_shared<Eigen::VectorXd>();
    // Null until the characterizer sets the quantity's unit.
    std::shared_ptr<units::BaseUnit> unit;
    // By subdomain or condition name.
    std::unordered_map<std::string, double> valuesPerSubdomain;
};

} // namespace characterization
