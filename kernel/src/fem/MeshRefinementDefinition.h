#pragma once

#include <string>
#include <utility>
#include <vector>

#include <Eigen/Core>

namespace meshing {

// Refinement state of one task run; each mesher holds a copy. It sits with the fem layer because
// the solvers read it to decide which refinement step stores its results.
struct MeshRefinementDefinition {
    bool refinedStep = false;
    int stepIndex = 0;
    int refinementIterations = 0;
    // (x, y) by node index of the last top-electrode mesh, mesh length unit
    std::vector<std::pair<double, double>> nodeCoordinates;
    // what nodeCoordinates held before its last update
    std::vector<std::pair<double, double>> previousNodeCoordinates;
    // one solution vector per solver block, carried along unread here
    std::vector<Eigen::VectorXd> blockSolutions;
    // target element size by node index of the last mesh
    std::vector<double> targetSizes;
    // BAMG's text of the last mesh
    std::string mesherText;
};

} // namespace meshing
