#pragma once
// The coupling values the assembly, law and solve fixtures share.

#include "input/CouplingParameters.h"
#include "input/SimulationParameters.h"
#include "input/TimeIntegrationParameters.h"

namespace fixtures {

using Sub = input::CouplingParameters::SubdomainCouplingParameters;

// Both electrodes enabled, with their sheet resistances and thermal sheet resistances.
inline void twoSheets(input::SimulationParameters& p, double rTop, double rBottom, double rThermalTop,
                      double rThermalBottom)
{
    for (auto* e : {&p.topElectrode, &p.bottomElectrode}) {
        const bool top = e == &p.topElectrode;
        e->enabled = true;
        input::ElectricMaterialParameters m;
        m.rSquare.setValueSI(top ? rTop : rBottom);
        e->electricTransfer.addMaterialParameters(m);
        e->thermalTransfer.rThermal.setValueSI(top ? rThermalTop : rThermalBottom);
    }
}

// An ohmic stack of 100 nm.
inline void ohm(Sub& s, double conductivity)
{
    s.ohmParameters.conductivity.setValueSI(conductivity);
    s.ohmParameters.stackThickness.setValueSI(100e-9);
}

// A diode at 300 K: 1 µA/m² dark saturation, 100 A/m² short-circuit current, ideality 1.8.
inline void diode(Sub& s)
{
    s.diodeModelParameters.darkSaturationCurrent.setValueSI(1e-6);
    s.diodeModelParameters.shortCircuitCurrent.setValueSI(100.0);
    s.diodeModelParameters.parallelConductivity.setValueSI(0.5);
    s.diodeModelParameters.temperature.setValueSI(300.0);
    s.diodeModelParameters.idealityFactor = 1.8;
}

// Joule heating at 300 K ambient, losing heat at 10 and 5 W/(m²K) through top and bottom.
inline void jouleHeating(Sub& s, double stackThickness, double oledEfficiency, double absorbedLightPower)
{
    auto& j = s.jouleHeatingParameters;
    j.verticalThermalConductivity.setValueSI(0.2);
    j.stackThickness.setValueSI(stackThickness);
    j.ambientTemperature.setValueSI(300.0);
    j.heatTransferTop.setValueSI(10.0);
    j.heatTransferBottom.setValueSI(5.0);
    j.oledEfficiency = oledEfficiency;
    j.absorbedLightPower.setValueSI(absorbedLightPower);
}

// One step of the given mode.
inline input::TimeIntegrationParameters
timeIntegration(input::TimeIntegrationMode mode = input::TimeIntegrationMode::Direct, double dt = 1e-3,
                double theta = 1.0)
{
    input::TimeIntegrationParameters t;
    t.mode = mode;
    t.maxTimeSteps = 1;
    t.oneStepTheta.dt.setValueSI(dt);
    t.oneStepTheta.theta = theta;
    return t;
}

} // namespace fixtures
