#pragma once

#include <vector>

#include <Eigen/Core>

#include "fem/MeshIdentifier.h"
#include "fem/Vocabulary.h"

namespace core {
class Config;
} // namespace core

namespace input {
class SimulationParameters;
} // namespace input

namespace fem {

class Discretization;
class Element;
class TransferLawMap;

// Target element sizes per node of the top electrode mesh for the next refinement step, from a
// normal-flux indicator of every solved field and optionally the assembled residual.
class ErrorEstimator {
public:
    using Vector = Eigen::VectorXd;

    ErrorEstimator(const input::SimulationParameters& parameters, const core::Config& config,
                   const TransferLawMap& transferLawMap, Discretization& discretization);
    virtual ~ErrorEstimator() = default;

    // Writes one size per node (mesh length unit) into targetSizes.
    void estimate(std::vector<double>& targetSizes);
    void computeNodalElementSize(Vector& size);
    void computeResidualError(const Vector& size, std::vector<Vector>& residualErrors);
    void computeNodalError(unsigned solverBlock, MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity,
                           Vector& error);
    double computeElementError2D(const Element& element, unsigned solverBlock, MeshIdentifier mesh, PdeType pde,
                                 SolutionQuantity quantity);
    double computeElementError(const Element& element, unsigned solverBlock, MeshIdentifier mesh, PdeType pde,
                               SolutionQuantity quantity);
    // Normalises errors and residuals in place to [0, 1], then combines them into factors in
    // [1, meshRefinementFactor].
    void combineErrors(Vector& factor, std::vector<Vector>& errors, std::vector<Vector>& residualErrors);

private:
    const input::SimulationParameters& parameters;
    const core::Config& config;
    const TransferLawMap& transferLawMap;
    Discretization& discretization;
};

} // namespace fem
