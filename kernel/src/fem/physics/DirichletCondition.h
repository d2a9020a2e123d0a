#pragma once

#include <exception>
#include <memory>

#include "fem/physics/NodeCondition.h"
#include "fem/physics/StartupCurve.h"
#include "input/DirichletConditionParameters.h"

namespace fem {

// A prescribed potential or temperature on nodes, optionally ramped up by the start-up curve.
class DirichletCondition : public NodeCondition {
public:
    DirichletCondition(const input::DirichletConditionParameters& parameters,
                       std::shared_ptr<StartupCurve> startupCurve);

    const std::string& getIdentifier() const override { return parameters.base.identifier; }
    int getMeshIdentifier() const override { return parameters.base.meshIdentifier; }
    int getPdeType() const override { return static_cast<int>(parameters.base.pdeType); }
    int getSolutionQuantity() const override { return static_cast<int>(parameters.base.solutionQuantity); }
    virtual int getBoundaryGeomType() const { return static_cast<int>(parameters.geomtype); }
    virtual double getValueAtStep(unsigned step) const;
    // V or K; a record of another quantity fails here, not at construction.
    virtual double getValueSI() const;

    const input::DirichletConditionParameters& getParameters() const { return parameters; }

private:
    input::DirichletConditionParameters parameters;
    std::shared_ptr<StartupCurve> startupCurve;
    // Converted once; the conversion's failure is kept and raised when the value is asked for.
    double valueSI = 0.0;
    std::exception_ptr valueError;
};

} // namespace fem
