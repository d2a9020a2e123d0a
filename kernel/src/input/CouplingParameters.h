/*
 * Holds the coupling input: one method and one set of convergence parameters for the whole
 * simulation, and a list of subdomains that each choose their own laws. A subdomain record carries
 * the parameter blocks side by side; electricCouplingLaw tells validate() which of them to check.
 * Most physical quantities sit in unit objects, while curve tables are plain numbers next to unit
 * texts.
 */
#pragma once

#include "input/ConvergenceParameters.h"
#include "input/DiodeModelParameters.h"
#include "input/Enumerations.h"
#include "input/ExpressionSingleParameter.h"
#include "units/AreaUnit.h"
#include "units/ConductivityUnit.h"
#include "units/EnergyUnit.h"
#include "units/HeatTransferCoefficientUnit.h"
#include "units/LengthUnit.h"
#include "units/LuminanceCurrentEfficiencyUnit.h"
#include "units/MobilityUnit.h"
#include "units/PowerPerAreaUnit.h"
#include "units/TemperatureUnit.h"
#include "units/ThermalConductivityUnit.h"

#include <cereal/cereal.hpp>

#include <string>
#include <vector>

namespace input {

// How the two electrodes are coupled through the stack, per subdomain.
class CouplingParameters {
public:
    // Under the MottGurney law validate() wants all three values positive; the default
    // permittivity of 1.0 already passes.
    struct MottGurneyParameters {
        double relativePermittivity = 1.0;
        units::MobilityUnit stackMobility;
        units::LengthUnit stackThickness;
    };

    struct OhmParameters {
        units::ConductivityUnit conductivity;
        units::LengthUnit stackThickness;
    };

    using DiodeModelParameters = input::DiodeModelParameters;

    // Tabulated J-V curve; the values stay in the file's units.
    struct LocalJVFileParameters {
        std::string materialName;
        std::string localJVFile;
        std::string jUnit;
        std::string vUnit;
        std::string lUnit;
        // validate() looks at the file name and the units only, so passing it does not mean that
        // these lists are filled.
        std::vector<double> voltageValues;
        std::vector<double> currentDensityValues;
        std::vector<double> luminanceValues;
    };

    // Not looked at by validate(), whichever thermal law is chosen.
    struct JouleHeatingParameters {
        units::ThermalConductivityUnit verticalThermalConductivity;
        units::LengthUnit stackThickness;
        units::TemperatureUnit ambientTemperature;
        units::HeatTransferCoefficientUnit heatTransferTop;
        units::HeatTransferCoefficientUnit heatTransferBottom;
        double oledEfficiency = 1.0;
        units::PowerPerAreaUnit absorbedLightPower;
    };

    struct ThermalToElectricCouplingParameters {
        units::EnergyUnit activationEnergy;
        units::TemperatureUnit measurementTemperature;
        // A second table of the same form as the subdomain's own, with its own file name and
        // units.
        LocalJVFileParameters localJVFileParametersDark;
    };

    // J-V curves at several temperatures.
    struct LocalTempJVFileParameters {
        std::string localTempJVFileName;
        ImportedJVTFileType importedJVTFileType = ImportedJVTFileType::CSV;
        units::AreaUnit measuredCellArea;
        units::TemperatureUnit fixedTemperature;
        // Under the LocalTempJvFile law this text must convert as a temperature and vUnit as a
        // voltage; jUnit must merely be present, and lUnit is not checked.
        std::string tempUnit;
        std::string jUnit;
        std::string vUnit;
        std::string lUnit;
        std::vector<double> temperatureValues;
        std::vector<double> voltageValues;
        std::vector<double> currentDensityValues;
        std::vector<double> extraValues;
    };

    using MathExprSingleParameter = ExpressionSingleParameter;

    struct MathExprParameters {
        std::string mathExpression;
        // May stay empty as far as validate() is concerned, which demands only mathExpression and
        // potentialParamName.
        std::string mathExpressionDark;
        std::string potentialParamName;
        std::vector<MathExprSingleParameter> parameters;
    };

    // A default record has no law, yet it fails validate() under a coupling method because its
    // name is empty.
    struct SubdomainCouplingParameters {
        std::string subdomainName;
        ElectricCouplingLaw electricCouplingLaw = ElectricCouplingLaw::None;
        ThermalCouplingLaw thermalCouplingLaw = ThermalCouplingLaw::None;
        units::LuminanceCurrentEfficiencyUnit currentEfficiency;
        MottGurneyParameters mottGurneyParameters;
        OhmParameters ohmParameters;
        DiodeModelParameters diodeModelParameters;
        LocalJVFileParameters localJVFileParameters;
        JouleHeatingParameters jouleHeatingParameters;
        ThermalToElectricCouplingParameters thermalToElectricCouplingParameters;
        LocalTempJVFileParameters localTempJVFileParameters;
        MathExprParameters mathExprParameters;
    };

    virtual ~CouplingParameters() = default;

    // Checks the laws of every subdomain unless the method is none.
    void validate() const;

    CouplingMethod method = CouplingMethod::None;
    ConvergenceParameters convergenceParameters;
    std::vector<SubdomainCouplingParameters> subdomainCouplingParameters;
};

} // namespace input

// Cereal writes these numbers into the archive and hands them to the serialization code on
// loading. Raise a number when the stored members of its type change, so that older archives can
// be told apart.
CEREAL_CLASS_VERSION(input::CouplingParameters::SubdomainCouplingParameters, 3)
CEREAL_CLASS_VERSION(input::CouplingParameters::LocalJVFileParameters, 1)
CEREAL_CLASS_VERSION(input::CouplingParameters::LocalTempJVFileParameters, 1)
