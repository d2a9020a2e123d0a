/*
 * Turns the input's flux values into SI at construction and scales them when they are read. The
 * unit class follows from PDE type, solution quantity and flux type; a total flux also needs
 * setEntities() first, because its scale is 1 over the summed line length and stays 1.0 until
 * then. An exception from the conversion is stored for the getters to throw.
 */
#include "fem/physics/NeumannCondition.h"

#include <stdexcept>

#include "fem/Vocabulary.h"
#include "units/CurrentDensityUnit.h"
#include "units/CurrentUnit.h"
#include "units/LinCurrentDensityUnit.h"
#include "units/PowerPerAreaUnit.h"
#include "units/PowerPerLengthUnit.h"
#include "units/PowerUnit.h"

namespace fem {

namespace {

template <typename Unit>
std::vector<double> convertAll(const std::vector<double>& values, const std::string& text)
{
    Unit unit;
    std::vector<double> result;
    result.reserve(values.size());
    for (double v : values) {
        unit.setValue(v, text);
        result.push_back(unit.getValueSI());
    }
    return result;
}

std::vector<double> convert(const input::NeumannConditionParameters& p)
{
    using Flux = input::RobinBCFluxType;
    // Both halves must agree: a thermal PDE paired with a potential matches neither flag and ends
    // in the throw below.
    const bool electric =
        p.base.pdeType == PdeType::ElectricTransfer && p.base.solutionQuantity == SolutionQuantity::Potential;
    const bool thermal =
        p.base.pdeType == PdeType::ThermalTransfer && p.base.solutionQuantity == SolutionQuantity::Temperature;
    if (electric) {
        switch (p.fluxType) {
        case Flux::TotalFlux: return convertAll<units::CurrentUnit>(p.values, p.unit);
        case Flux::FluxPerLength: return convertAll<units::LinCurrentDensityUnit>(p.values, p.unit);
        case Flux::FluxPerArea: return convertAll<units::CurrentDensityUnit>(p.values, p.unit);
        }
    } else if (thermal) {
        switch (p.fluxType) {
        case Flux::TotalFlux: return convertAll<units::PowerUnit>(p.values, p.unit);
        case Flux::FluxPerLength: return convertAll<units::PowerPerLengthUnit>(p.values, p.unit);
        case Flux::FluxPerArea: return convertAll<units::PowerPerAreaUnit>(p.values, p.unit);
        }
    }
    throw std::runtime_error("Unsupported PDE type/solution quantity in Neumann boundary condition");
}

} // namespace

NeumannCondition::NeumannCondition(const input::NeumannConditionParameters& parameters,
                                   std::shared_ptr<StartupCurve> startupCurve)
    : parameters(parameters), startupCurve(std::move(startupCurve))
{
    try {
        valuesSI = convert(this->parameters);
    } catch (...) {
        valueError = std::current_exception();
    }
}

void NeumannCondition::setEntities(const Entities& elements)
{
    ElementCondition::setEntities(elements);
    // Measured on the stored entities, from which repeats are gone, so a line listed twice counts
    // once. Lines of 0.02 m and 0.03 m give a scale of 20 per metre, and 0.5 A becomes 10 A/m.
    if (parameters.fluxType == input::RobinBCFluxType::TotalFlux)
        fluxScale = totalFluxScale(entities, parameters.base.identifier);
}

double NeumannCondition::getValueSI() const
{
    // No value at all carries no flux.
    if (parameters.values.empty() || parameters.values.front() == 0.0)
        return 0.0;
    // Checked after the zero case, so a first value of 0 gives 0.0 even if the conversion failed.
    if (valueError)
        std::rethrow_exception(valueError);
    return valuesSI.front() * fluxScale;
}

std::vector<double> NeumannCondition::getVectorValueSI() const
{
    if (valueError)
        std::rethrow_exception(valueError);
    // Scaling a copy leaves valuesSI unscaled, so a later setEntities() with another length does
    // not compound the factors.
    std::vector<double> result(valuesSI);
    for (double& v : result)
        v *= fluxScale;
    return result;
}

} // namespace fem
