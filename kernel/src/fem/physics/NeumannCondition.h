#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "fem/physics/ElementCondition.h"
#include "fem/physics/StartupCurve.h"
#include "input/NeumannConditionParameters.h"

namespace fem {

// A prescribed current or heat flux on boundary line elements. A total flux is
// spread evenly over the summed length of the region's lines.
class NeumannCondition : public ElementCondition {
public:
    NeumannCondition(const input::NeumannConditionParameters& parameters, std::shared_ptr<StartupCurve> startupCurve);

    const std::string& getIdentifier() const override { return parameters.base.identifier; }
    int getMeshIdentifier() const override { return parameters.base.meshIdentifier; }
    int getPdeType() const override { return static_cast<int>(parameters.base.pdeType); }
    int getSolutionQuantity() const override { return static_cast<int>(parameters.base.solutionQuantity); }
    void setEntities(const Entities& elements) override;
    virtual int getBoundaryGeomType() const { return static_cast<int>(parameters.geomtype); }
    virtual bool isScalar() const { return parameters.values.size() == 1; }
    virtual bool isVector() const { return parameters.values.size() > 1; }
    virtual double getValueSI() const;
    virtual std::vector<double> getVectorValueSI() const;

    double getFluxScale() const { return fluxScale; }
    const std::shared_ptr<StartupCurve>& getStartupCurve() const { return startupCurve; }

private:
    input::NeumannConditionParameters parameters;
    std::shared_ptr<StartupCurve> startupCurve;
    double fluxScale = 1.0;
    // Values converted once at construction; a conversion failure is raised when they are asked for.
    std::vector<double> valuesSI;
    std::exception_ptr valueError;
};

} // namespace fem
