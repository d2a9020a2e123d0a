/*
 * Binds one coupling record of the input to the elements of a region: the record supplies
 * identifier, mesh, types and conductivity, while the inherited setEntities() supplies the
 * elements.
 */
#pragma once

#include "fem/physics/ElementCondition.h"
#include "input/CouplingConditionParameters.h"

namespace fem {

// A cell interconnection, shunt or decoupled region between the electrodes.
class CouplingCondition : public ElementCondition {
public:
    explicit CouplingCondition(const input::CouplingConditionParameters& parameters) : parameters(parameters) {}

    const std::string& getIdentifier() const override { return parameters.base.identifier; }
    int getMeshIdentifier() const override { return parameters.base.meshIdentifier; }
    int getPdeType() const override { return static_cast<int>(parameters.base.pdeType); }
    int getSolutionQuantity() const override { return static_cast<int>(parameters.base.solutionQuantity); }
    virtual int getBoundaryGeomType() const { return static_cast<int>(parameters.type); }
    // S/m.
    virtual double getConductivity() const { return parameters.conductivity; }

private:
    // A copy, so the reference from getIdentifier() stays valid as long as the condition does,
    // whatever happens to the caller's record.
    input::CouplingConditionParameters parameters;
};

} // namespace fem
