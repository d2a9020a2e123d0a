#pragma once

#include <exception>
#include <string>

#include "fem/physics/ElementCondition.h"
#include "input/MaterialConditionParameters.h"

namespace fem {

// A metal-grid region with its own sheet resistance; the identifier names its subdomain.
class MaterialCondition : public ElementCondition {
public:
    explicit MaterialCondition(const input::MaterialConditionParameters& parameters);

    const std::string& getIdentifier() const override { return parameters.base.identifier; }
    int getMeshIdentifier() const override { return parameters.base.meshIdentifier; }
    int getPdeType() const override { return static_cast<int>(parameters.base.pdeType); }
    int getSolutionQuantity() const override { return static_cast<int>(parameters.base.solutionQuantity); }
    virtual int getBoundaryGeomType() const { return static_cast<int>(parameters.type); }
    // ohm, or K/(W*sq) for a thermal grid; a unit text of the wrong kind fails here, not at construction.
    virtual double getSheetResistance() const;

    const input::MaterialConditionParameters& getParameters() const { return parameters; }

private:
    input::MaterialConditionParameters parameters;
    // Converted once; the conversion's failure is kept and raised when the value is asked for.
    double sheetResistanceSI = 0.0;
    std::exception_ptr valueError;
};

} // namespace fem
