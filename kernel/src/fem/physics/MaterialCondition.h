#pragma once

#include <string>

#include "fem/physics/ElementCondition.h"
#include "input/MaterialConditionParameters.h"

namespace fem {

// A metal-grid region with its own sheet resistance; the identifier names its subdomain.
class MaterialCondition : public ElementCondition {
public:
    explicit MaterialCondition(const input::MaterialConditionParameters& parameters) : parameters(parameters) {}

    const std::string& getIdentifier() const override { return parameters.base.identifier; }
    int getMeshIdentifier() const override { return parameters.base.meshIdentifier; }
    int getPdeType() const override { return static_cast<int>(parameters.base.pdeType); }
    int getSolutionQuantity() const override { return static_cast<int>(parameters.base.solutionQuantity); }
    virtual int getBoundaryGeomType() const { return static_cast<int>(parameters.type); }
    // In the unit of getSheetResistanceUnit; the caller converts by the region's kind.
    virtual double getSheetResistance() const { return parameters.rSquare; }
    virtual std::string getSheetResistanceUnit() const { return parameters.rSquareUnit; }

private:
    input::MaterialConditionParameters parameters;
};

} // namespace fem
