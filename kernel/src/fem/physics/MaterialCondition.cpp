/*
 * Converts a grid's sheet resistance to SI once, in the constructor, choosing the unit class by
 * PDE type. An exception from the conversion is kept, and getSheetResistance() throws it on each
 * call instead of returning a number.
 */
#include "fem/physics/MaterialCondition.h"

#include "fem/Vocabulary.h"
#include "units/ElectricalResistanceUnit.h"
#include "units/ThermalSheetResistanceUnit.h"

namespace fem {

namespace {

template <typename Unit>
double toSI(const input::MaterialConditionParameters& p)
{
    // A record no reader touched carries its default without a unit: already SI.
    if (p.rSquareUnit.empty())
        return p.rSquare;
    Unit unit;
    unit.setValue(p.rSquare, p.rSquareUnit);
    return unit.getValueSI();
}

double convert(const input::MaterialConditionParameters& p)
{
    // Every PDE type other than ThermalTransfer is read as electrical, so a new type would land
    // there without an error.
    if (p.base.pdeType == PdeType::ThermalTransfer)
        return toSI<units::ThermalSheetResistanceUnit>(p);
    return toSI<units::ElectricalResistanceUnit>(p);
}

} // namespace

MaterialCondition::MaterialCondition(const input::MaterialConditionParameters& parameters) : parameters(parameters)
{
    try {
        sheetResistanceSI = convert(this->parameters);
    } catch (...) {
        valueError = std::current_exception();
    }
}

double MaterialCondition::getSheetResistance() const
{
    if (valueError)
        std::rethrow_exception(valueError);
    return sheetResistanceSI;
}

} // namespace fem
