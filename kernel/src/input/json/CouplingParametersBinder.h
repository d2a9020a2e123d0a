#pragma once

#include <boost/filesystem/path.hpp>

#include "input/CouplingParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads "couplingElectric": the coupling method, the convergence criterion of the coupling
// iteration and the subdomains with their laws. J-V data files named in it are read while
// the object is read.
class CouplingParametersBinder {
public:
    using Subdomain = CouplingParameters::SubdomainCouplingParameters;

    explicit CouplingParametersBinder(const boost::filesystem::path& inputFilePath);
    virtual ~CouplingParametersBinder() = default;

    CouplingParameters parse(const input::json::Object& object) const;

    CouplingParameters::MottGurneyParameters parseMottGurneyParameters(const input::json::Object& object) const;
    CouplingParameters::OhmParameters parseOhmParameters(const input::json::Object& object) const;
    CouplingParameters::DiodeModelParameters parseDiodeModelParameters(const input::json::Object& object) const;
    Subdomain parseSubdomainCouplingParameters(const input::json::Object& object) const;
    CouplingParameters::JouleHeatingParameters parseJouleHeatingParameters(const input::json::Object& object) const;
    CouplingParameters::ThermalToElectricCouplingParameters
    parseThermalToElectricCouplingParameters(const input::json::Object& object) const;
    CouplingParameters::MathExprParameters parseMathExprParameters(const input::json::Object& object) const;
    CouplingParameters::MathExprSingleParameter parseMathExprSingleParameter(const input::json::Object& object) const;

    // Read their data file: a J-V curve (CSV, two or three columns of equal length) while
    // "localJVFile" is read; a temperature table (CSV, Dulem or Torvik) after all keys.
    CouplingParameters::LocalJVFileParameters parseLocalJVFileParameters(const input::json::Object& object) const;
    CouplingParameters::LocalTempJVFileParameters
    parseLocalTempJVFileParameters(const input::json::Object& object) const;

private:
    // Base of the data files that the J-V records name.
    boost::filesystem::path inputFilePath;
};

// The diode law keys, shared by the electric coupling law and the diode Robin condition.
DiodeModelParameters readDiodeModelParameters(const input::json::Object& object);

} // namespace input::json
