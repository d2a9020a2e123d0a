/*
 * Builds a subdomain coupling record with the parameter blocks of many laws filled at once,
 * whichever two laws the arguments select, so a test can switch laws or spoil one field alone. The
 * tests compute expected currents and heats from these numbers by hand, so changing a value here
 * shifts results there.
 */
#pragma once
// Small, physically sensible coupling records for the transfer-law tests.

#include <string>
#include <vector>

#include "../../support/CouplingRecords.h"
#include "input/CouplingParameters.h"
#include "input/TimeIntegrationParameters.h"

namespace lawtest {

using Sub = input::CouplingParameters::SubdomainCouplingParameters;
using Law = input::ElectricCouplingLaw;
using Thermal = input::ThermalCouplingLaw;

using fixtures::timeIntegration;

// J = 2 V + 1 (A/m^2), which a cubic spline reproduces exactly.
inline input::CouplingParameters::LocalJVFileParameters linearTable(double offset = 1.0)
{
    input::CouplingParameters::LocalJVFileParameters t;
    t.materialName = "file material";
    t.localJVFile = "cell.jv";
    t.vUnit = "V";
    t.jUnit = "A/m^2";
    t.voltageValues = {-1.0, 0.0, 0.5, 1.0, 2.0};
    // Voltages and currents must stay paired by index; with the default offset, 0.5 V gives 2 *
    // 0.5 + 1 = 2 A/m^2.
    for (double v : t.voltageValues)
        t.currentDensityValues.push_back(2.0 * v + offset);
    return t;
}

inline Sub record(Law electric = Law::None, Thermal thermal = Thermal::None, const std::string& name = "absorber")
{
    Sub s;
    s.subdomainName = name;
    s.electricCouplingLaw = electric;
    s.thermalCouplingLaw = thermal;
    fixtures::ohm(s, 2.0);
    s.mottGurneyParameters.relativePermittivity = 3.5;
    s.mottGurneyParameters.stackMobility.setValueSI(1e-8);
    s.mottGurneyParameters.stackThickness.setValueSI(200e-9);
    fixtures::diode(s);
    s.localJVFileParameters = linearTable();
    s.mathExprParameters.mathExpression = "a*V^2 + V";
    s.mathExprParameters.potentialParamName = "V";
    s.mathExprParameters.parameters = {{"a", 3.0, "A/V^2"}};

    fixtures::jouleHeating(s, 1e-4, 0.25, 40.0);

    auto& c = s.thermalToElectricCouplingParameters;
    c.activationEnergy.setValueSI(0.1 * 1.60217653e-19);
    c.measurementTemperature.setValueSI(300.0);
    // Same slope as the main table but 1.5 A/m^2 lower at each voltage, so mixing up the two
    // tables shows.
    c.localJVFileParametersDark = linearTable(-0.5);

    // J(T, V) = (V^2 + 0.5 V) * (1 + 0.02 (T - 300)) on three temperatures.
    auto& t = s.localTempJVFileParameters;
    t.localTempJVFileName = "cell.jvt";
    t.tempUnit = "K";
    t.vUnit = "V";
    t.jUnit = "A/m^2";
    t.fixedTemperature.setValueSI(310.0);
    // The three lists grow in step to 3 * 7 = 21 rows; at 320 K and 0.5 V the row holds 0.5 * 1.4
    // = 0.7.
    for (double T : {280.0, 300.0, 320.0})
        for (double V : {-0.5, 0.0, 0.25, 0.5, 0.75, 1.0, 1.5}) {
            t.temperatureValues.push_back(T);
            t.voltageValues.push_back(V);
            t.currentDensityValues.push_back((V * V + 0.5 * V) * (1.0 + 0.02 * (T - 300.0)));
        }
    return s;
}

} // namespace lawtest
