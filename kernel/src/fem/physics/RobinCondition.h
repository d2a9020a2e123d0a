/*
 * Evaluates the record's flux function at a local solution value and scales the outcome to the
 * region. The function is fixed at construction; for a total flux the scale is known only after
 * setEntities(), which must run before getValue() or getDerivative() is used.
 */
#pragma once

#include <memory>

#include "fem/physics/ElementCondition.h"
#include "fem/physics/RobinBaseFunction.h"
#include "input/RobinConditionParameters.h"

namespace fem {

// A flux on boundary line elements that depends on the local solution value.
class RobinCondition : public ElementCondition {
public:
    explicit RobinCondition(const input::RobinConditionParameters& parameters);

    const std::string& getIdentifier() const override { return parameters.base.identifier; }
    int getMeshIdentifier() const override { return parameters.base.meshIdentifier; }
    int getPdeType() const override { return static_cast<int>(parameters.base.pdeType); }
    int getSolutionQuantity() const override { return static_cast<int>(parameters.base.solutionQuantity); }
    void setEntities(const Entities& elements) override;
    virtual int getBoundaryGeomType() const { return static_cast<int>(parameters.geomtype); }
    virtual double getValue(double u) const { return function->getValue(u) * fluxScale; }
    // The scale does not depend on u, so the factor of getValue() applies to its derivative
    // unchanged.
    virtual double getDerivative(double u) const { return function->getDerivative(u) * fluxScale; }

    double getFluxScale() const { return fluxScale; }
    int getFluxType() const { return fluxType; }

private:
    input::RobinConditionParameters parameters;
    std::unique_ptr<RobinBaseFunction> function;
    // 1 for a flux per length, the stack thickness for a flux per area, 1 / line length for a
    // total flux.
    double fluxScale = 1.0;
    int fluxType;
};

} // namespace fem
