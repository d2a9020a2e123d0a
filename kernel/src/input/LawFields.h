#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "input/CouplingParameters.h"
#include "units/BaseUnit.h"

namespace input {

// One field of a law record, as the input file gives it and a sweep changes it: its key, and the
// member, a plain number or a value with its unit. The sweep names it by its key with a capital
// first letter ("idealityFactor" → "DiodeModel.IdealityFactor"). Every field is required.
template <class Record>
struct LawField {
    const char* key;
    std::function<double&(Record&)> number;        // empty for a value with unit
    std::function<units::BaseUnit&(Record&)> unit; // empty for a plain number

    std::string sweepName() const
    {
        std::string name = key;
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        return name;
    }
    // A sweep value, in SI.
    void set(Record& record, double value) const
    {
        if (number)
            number(record) = value;
        else
            unit(record).setValueSI(value);
    }
};

template <class Record, class Member>
LawField<Record> lawField(const char* key, Member Record::*member)
{
    LawField<Record> field{key, {}, {}};
    if constexpr (std::is_same_v<Member, double>)
        field.number = [member](Record& r) -> double& { return r.*member; };
    else
        field.unit = [member](Record& r) -> units::BaseUnit& { return r.*member; };
    return field;
}

// The fields of each law record, in the order the input reads them: the only list of them.
inline const std::vector<LawField<CouplingParameters::OhmParameters>>& ohmFields()
{
    using R = CouplingParameters::OhmParameters;
    static const std::vector<LawField<R>> fields{lawField("conductivity", &R::conductivity),
                                                 lawField("stackThickness", &R::stackThickness)};
    return fields;
}

inline const std::vector<LawField<CouplingParameters::MottGurneyParameters>>& mottGurneyFields()
{
    using R = CouplingParameters::MottGurneyParameters;
    static const std::vector<LawField<R>> fields{lawField("relativePermittivity", &R::relativePermittivity),
                                                 lawField("stackMobility", &R::stackMobility),
                                                 lawField("stackThickness", &R::stackThickness)};
    return fields;
}

inline const std::vector<LawField<DiodeModelParameters>>& diodeModelFields()
{
    using R = DiodeModelParameters;
    static const std::vector<LawField<R>> fields{lawField("idealityFactor", &R::idealityFactor),
                                                 lawField("darkSaturationCurrent", &R::darkSaturationCurrent),
                                                 lawField("shortCircuitCurrent", &R::shortCircuitCurrent),
                                                 lawField("parallelConductivity", &R::parallelConductivity),
                                                 lawField("temperature", &R::temperature)};
    return fields;
}

inline const std::vector<LawField<CouplingParameters::JouleHeatingParameters>>& jouleHeatingFields()
{
    using R = CouplingParameters::JouleHeatingParameters;
    static const std::vector<LawField<R>> fields{
        lawField("verticalThermalConductivity", &R::verticalThermalConductivity),
        lawField("stackThickness", &R::stackThickness),
        lawField("ambientTemperature", &R::ambientTemperature),
        lawField("heatTransferTop", &R::heatTransferTop),
        lawField("heatTransferBottom", &R::heatTransferBottom),
        lawField("oledEfficiency", &R::oledEfficiency),
        lawField("absorbedLightPower", &R::absorbedLightPower)};
    return fields;
}

inline const std::vector<LawField<CouplingParameters::ThermalToElectricCouplingParameters>>&
thermalToElectricCouplingFields()
{
    using R = CouplingParameters::ThermalToElectricCouplingParameters;
    static const std::vector<LawField<R>> fields{lawField("activationEnergy", &R::activationEnergy),
                                                 lawField("measurementTemperature", &R::measurementTemperature)};
    return fields;
}

// Sets the field of the record that the sweep name names; false when none does.
template <class Record>
bool setLawField(const std::vector<LawField<Record>>& fields, Record& record, const std::string& sweepName,
                 double value)
{
    for (const LawField<Record>& field : fields)
        if (field.sweepName() == sweepName) {
            field.set(record, value);
            return true;
        }
    return false;
}

} // namespace input
