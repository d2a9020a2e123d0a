/*
 * Ties an output record to a set of elements: the record tells what the region is called and which
 * mesh and types it belongs to, and the inherited setEntities() supplies the elements. It carries
 * no value or scale of its own.
 */
#pragma once

#include "fem/physics/ElementCondition.h"
#include "input/OutputConditionParameters.h"

namespace fem {

// A region of elements whose results are written out.
class OutputCondition : public ElementCondition {
public:
    explicit OutputCondition(const input::OutputConditionParameters& parameters) : parameters(parameters) {}

    const std::string& getIdentifier() const override { return parameters.base.identifier; }
    int getMeshIdentifier() const override { return parameters.base.meshIdentifier; }
    int getPdeType() const override { return static_cast<int>(parameters.base.pdeType); }
    int getSolutionQuantity() const override { return static_cast<int>(parameters.base.solutionQuantity); }
    virtual int getBoundaryGeomType() const { return static_cast<int>(parameters.type); }

private:
    input::OutputConditionParameters parameters;
};

} // namespace fem
