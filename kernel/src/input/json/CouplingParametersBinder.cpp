#include "input/json/CouplingParametersBinder.h"

#include <stdexcept>
#include <string>

#include "core/FileSystemHelpers.h"
#include "input/CSVFileParser.h"
#include "input/DULEMFileParser.h"
#include "input/KeywordTables.h"
#include "input/TORVIKFileParser.h"
#include "input/json/ConvergenceParametersBinder.h"
#include "input/json/JsonBinder.h"

namespace input::json {

namespace {

using Subdomain = CouplingParameters::SubdomainCouplingParameters;

// The law keys at the top write into the first subdomain; an empty list (after an empty
// "subdomainCouplingParameters") has none, and writing there would be undefined.
Subdomain& firstSubdomain(CouplingParameters& coupling, const std::string& key)
{
    if (coupling.subdomainCouplingParameters.empty())
        throw std::invalid_argument("no subdomain for '" + key +
                                    "': the list 'subdomainCouplingParameters' before it is empty");
    return coupling.subdomainCouplingParameters.front();
}

bool allOfLength(const std::vector<std::vector<double>>& columns, std::size_t length)
{
    for (const auto& column : columns)
        if (column.size() != length)
            return false;
    return true;
}

} // namespace

CouplingParametersBinder::CouplingParametersBinder(const boost::filesystem::path& inputFilePath)
    : inputFilePath(inputFilePath)
{
}

CouplingParameters CouplingParametersBinder::parse(const json_spirit::Object& object) const
{
    CouplingParameters coupling;
    Subdomain defaultSubdomain;
    defaultSubdomain.subdomainName = defaultSubdomainName;
    coupling.subdomainCouplingParameters.assign(1, defaultSubdomain);

    JsonBinder<CouplingParameters> binder;
    binder.bind("method", true, [](CouplingParameters& c, const json_spirit::Value& v) {
        readCouplingMethod("coupling method", v.get_str(), c.method);
    });
    binder.bind("sourceTerm", false, [](CouplingParameters& c, const json_spirit::Value& v) {
        const std::string& keyword = v.get_str();
        readElectricCouplingLaw("electric source term", keyword, firstSubdomain(c, "sourceTerm").electricCouplingLaw);
    });
    binder.bind("convergenceParameters", true, [](CouplingParameters& c, const json_spirit::Value& v) {
        c.convergenceParameters = ConvergenceParametersBinder().parse(v.get_obj());
    });
    binder.bind("mottGurneyParameters", false, [this](CouplingParameters& c, const json_spirit::Value& v) {
        const auto read = parseMottGurneyParameters(v.get_obj());
        firstSubdomain(c, "mottGurneyParameters").mottGurneyParameters = read;
    });
    binder.bind("ohmParameters", false, [this](CouplingParameters& c, const json_spirit::Value& v) {
        const auto read = parseOhmParameters(v.get_obj());
        firstSubdomain(c, "ohmParameters").ohmParameters = read;
    });
    binder.bind("diodeModelParameters", false, [this](CouplingParameters& c, const json_spirit::Value& v) {
        const auto read = parseDiodeModelParameters(v.get_obj());
        firstSubdomain(c, "diodeModelParameters").diodeModelParameters = read;
    });
    binder.bind("localJVFileParameters", false, [this](CouplingParameters& c, const json_spirit::Value& v) {
        for (const json_spirit::Value& element : v.get_array()) {
            const auto record = parseLocalJVFileParameters(element.get_obj());
            bool attached = false;
            for (Subdomain& subdomain : c.subdomainCouplingParameters) {
                if (subdomain.subdomainName == record.materialName) {
                    subdomain.localJVFileParameters = record;
                    attached = true;
                }
            }
            if (!attached) {
                Subdomain added;
                added.subdomainName = record.materialName;
                added.electricCouplingLaw = ElectricCouplingLaw::LocalJvFile;
                added.localJVFileParameters = record;
                c.subdomainCouplingParameters.push_back(added);
            }
        }
    });
    binder.bind("subdomainCouplingParameters", false, [this](CouplingParameters& c, const json_spirit::Value& v) {
        const json_spirit::Array& elements = v.get_array();
        c.subdomainCouplingParameters.clear();
        for (const json_spirit::Value& element : elements) {
            const Subdomain read = parseSubdomainCouplingParameters(element.get_obj());
            for (const Subdomain& existing : c.subdomainCouplingParameters)
                if (existing.subdomainName == read.subdomainName)
                    throw std::invalid_argument("Duplicate subdomain name in electric coupling laws: " +
                                                read.subdomainName);
            c.subdomainCouplingParameters.push_back(read);
        }
    });
    binder.parse(coupling, object);
    return coupling;
}

Subdomain CouplingParametersBinder::parseSubdomainCouplingParameters(const json_spirit::Object& object) const
{
    Subdomain subdomain;
    JsonBinder<Subdomain> binder;
    binder.bind("electricCouplingLaw", true, [](Subdomain& s, const json_spirit::Value& v) {
        readElectricCouplingLaw("electric coupling law", v.get_str(), s.electricCouplingLaw);
    });
    binder.bind("thermalCouplingLaw", false, [](Subdomain& s, const json_spirit::Value& v) {
        readThermalCouplingLaw("thermal coupling law", v.get_str(), s.thermalCouplingLaw);
    });
    binder.bind("subdomainName", true,
                [](Subdomain& s, const json_spirit::Value& v) { s.subdomainName = v.get_str(); });
    binder.bind("mottGurneyParameters", false, [this](Subdomain& s, const json_spirit::Value& v) {
        s.mottGurneyParameters = parseMottGurneyParameters(v.get_obj());
    });
    binder.bind("ohmParameters", false, [this](Subdomain& s, const json_spirit::Value& v) {
        s.ohmParameters = parseOhmParameters(v.get_obj());
    });
    binder.bind("diodeModelParameters", false, [this](Subdomain& s, const json_spirit::Value& v) {
        s.diodeModelParameters = parseDiodeModelParameters(v.get_obj());
    });
    binder.bind("localJVFileParameters", false, [this](Subdomain& s, const json_spirit::Value& v) {
        s.localJVFileParameters = parseLocalJVFileParameters(v.get_obj());
    });
    binder.bind("jouleHeatingParameters", false, [this](Subdomain& s, const json_spirit::Value& v) {
        s.jouleHeatingParameters = parseJouleHeatingParameters(v.get_obj());
    });
    binder.bind("thermalToElectricCouplingParameters", false, [this](Subdomain& s, const json_spirit::Value& v) {
        s.thermalToElectricCouplingParameters = parseThermalToElectricCouplingParameters(v.get_obj());
    });
    binder.bind("localTempJVFileParameters", false, [this](Subdomain& s, const json_spirit::Value& v) {
        s.localTempJVFileParameters = parseLocalTempJVFileParameters(v.get_obj());
    });
    binder.bind("mathExprParameters", false, [this](Subdomain& s, const json_spirit::Value& v) {
        s.mathExprParameters = parseMathExprParameters(v.get_obj());
    });
    binder.bind("currentEfficiency", false,
                [](Subdomain& s, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), s.currentEfficiency); });
    binder.parse(subdomain, object);
    return subdomain;
}

CouplingParameters::MottGurneyParameters
CouplingParametersBinder::parseMottGurneyParameters(const json_spirit::Object& object) const
{
    using Record = CouplingParameters::MottGurneyParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("relativePermittivity", true,
                [](Record& r, const json_spirit::Value& v) { r.relativePermittivity = v.get_real(); });
    binder.bind("stackMobility", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.stackMobility); });
    binder.bind("stackThickness", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.stackThickness); });
    binder.parse(record, object);
    return record;
}

CouplingParameters::OhmParameters CouplingParametersBinder::parseOhmParameters(const json_spirit::Object& object) const
{
    using Record = CouplingParameters::OhmParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("conductivity", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.conductivity); });
    binder.bind("stackThickness", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.stackThickness); });
    binder.parse(record, object);
    return record;
}

DiodeModelParameters readDiodeModelParameters(const json_spirit::Object& object)
{
    using Record = DiodeModelParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("idealityFactor", true,
                [](Record& r, const json_spirit::Value& v) { r.idealityFactor = v.get_real(); });
    binder.bind("darkSaturationCurrent", true, [](Record& r, const json_spirit::Value& v) {
        readValueWithUnit(v.get_obj(), r.darkSaturationCurrent);
    });
    binder.bind("shortCircuitCurrent", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.shortCircuitCurrent); });
    binder.bind("parallelConductivity", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.parallelConductivity); });
    binder.bind("temperature", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.temperature); });
    binder.parse(record, object);
    return record;
}

CouplingParameters::DiodeModelParameters
CouplingParametersBinder::parseDiodeModelParameters(const json_spirit::Object& object) const
{
    return readDiodeModelParameters(object);
}

CouplingParameters::JouleHeatingParameters
CouplingParametersBinder::parseJouleHeatingParameters(const json_spirit::Object& object) const
{
    using Record = CouplingParameters::JouleHeatingParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("verticalThermalConductivity", true, [](Record& r, const json_spirit::Value& v) {
        readValueWithUnit(v.get_obj(), r.verticalThermalConductivity);
    });
    binder.bind("stackThickness", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.stackThickness); });
    binder.bind("ambientTemperature", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.ambientTemperature); });
    binder.bind("heatTransferTop", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.heatTransferTop); });
    binder.bind("heatTransferBottom", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.heatTransferBottom); });
    binder.bind("oledEfficiency", true,
                [](Record& r, const json_spirit::Value& v) { r.oledEfficiency = v.get_real(); });
    binder.bind("absorbedLightPower", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.absorbedLightPower); });
    binder.parse(record, object);
    return record;
}

CouplingParameters::ThermalToElectricCouplingParameters
CouplingParametersBinder::parseThermalToElectricCouplingParameters(const json_spirit::Object& object) const
{
    using Record = CouplingParameters::ThermalToElectricCouplingParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("activationEnergy", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.activationEnergy); });
    binder.bind("measurementTemperature", true, [](Record& r, const json_spirit::Value& v) {
        readValueWithUnit(v.get_obj(), r.measurementTemperature);
    });
    binder.bind("localJVFileParametersDark", false, [this](Record& r, const json_spirit::Value& v) {
        r.localJVFileParametersDark = parseLocalJVFileParameters(v.get_obj());
    });
    binder.parse(record, object);
    return record;
}

CouplingParameters::MathExprParameters
CouplingParametersBinder::parseMathExprParameters(const json_spirit::Object& object) const
{
    using Record = CouplingParameters::MathExprParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("mathExpression", true, [](Record& r, const json_spirit::Value& v) { r.mathExpression = v.get_str(); });
    binder.bind("mathExpressionDark", false,
                [](Record& r, const json_spirit::Value& v) { r.mathExpressionDark = v.get_str(); });
    binder.bind("potentialParamName", true,
                [](Record& r, const json_spirit::Value& v) { r.potentialParamName = v.get_str(); });
    binder.bind("parameters", true, [this](Record& r, const json_spirit::Value& v) {
        for (const json_spirit::Value& element : v.get_array())
            r.parameters.push_back(parseMathExprSingleParameter(element.get_obj()));
    });
    binder.parse(record, object);
    return record;
}

CouplingParameters::MathExprSingleParameter
CouplingParametersBinder::parseMathExprSingleParameter(const json_spirit::Object& object) const
{
    using Record = CouplingParameters::MathExprSingleParameter;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("parametername", true, [](Record& r, const json_spirit::Value& v) { r.parametername = v.get_str(); });
    binder.bind("value", true, [](Record& r, const json_spirit::Value& v) { r.value = v.get_real(); });
    binder.bind("unit", false, [](Record& r, const json_spirit::Value& v) { r.unit = v.get_str(); });
    binder.parse(record, object);
    return record;
}

CouplingParameters::LocalJVFileParameters
CouplingParametersBinder::parseLocalJVFileParameters(const json_spirit::Object& object) const
{
    using Record = CouplingParameters::LocalJVFileParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("materialName", true, [](Record& r, const json_spirit::Value& v) { r.materialName = v.get_str(); });
    binder.bind("localJVFile", true, [this](Record& r, const json_spirit::Value& v) {
        const boost::filesystem::path path = resolvePath(boost::filesystem::path(v.get_str()), inputFilePath);
        r.localJVFile = path.string();
        CSVFileParser csv;
        if (!csv.parse(path.wstring()))
            throw std::invalid_argument("Could not open CSV file");
        if (csv.columns.size() != 2 && csv.columns.size() != 3)
            throw std::invalid_argument("CSV file must have two or three columns");
        // A short luminance column would pair its values with the wrong voltages.
        if (!allOfLength(csv.columns, csv.columns[0].size()))
            throw std::invalid_argument("Not equal amount of values in columns of CSV file");
        r.voltageValues = csv.columns[0];
        r.currentDensityValues = csv.columns[1];
        if (csv.columns.size() == 3)
            r.luminanceValues = csv.columns[2];
    });
    binder.bind("jUnit", true, [](Record& r, const json_spirit::Value& v) { r.jUnit = v.get_str(); });
    binder.bind("vUnit", true, [](Record& r, const json_spirit::Value& v) { r.vUnit = v.get_str(); });
    binder.bind("lUnit", false, [](Record& r, const json_spirit::Value& v) { r.lUnit = v.get_str(); });
    binder.parse(record, object);
    return record;
}

CouplingParameters::LocalTempJVFileParameters
CouplingParametersBinder::parseLocalTempJVFileParameters(const json_spirit::Object& object) const
{
    using Record = CouplingParameters::LocalTempJVFileParameters;
    Record record;
    JsonBinder<Record> binder;
    binder.bind("localTempJVFileName", true, [this](Record& r, const json_spirit::Value& v) {
        r.localTempJVFileName = resolvePath(boost::filesystem::path(v.get_str()), inputFilePath).string();
    });
    binder.bind("importedJVTFileType", true, [](Record& r, const json_spirit::Value& v) {
        readImportedJVTFileType("imported JVT file type", v.get_str(), r.importedJVTFileType);
    });
    binder.bind("measuredCellArea", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.measuredCellArea); });
    binder.bind("fixedTemperature", true,
                [](Record& r, const json_spirit::Value& v) { readValueWithUnit(v.get_obj(), r.fixedTemperature); });
    binder.bind("tempUnit", true, [](Record& r, const json_spirit::Value& v) { r.tempUnit = v.get_str(); });
    binder.bind("jUnit", true, [](Record& r, const json_spirit::Value& v) { r.jUnit = v.get_str(); });
    binder.bind("vUnit", true, [](Record& r, const json_spirit::Value& v) { r.vUnit = v.get_str(); });
    binder.bind("lUnit", false, [](Record& r, const json_spirit::Value& v) { r.lUnit = v.get_str(); });
    binder.parse(record, object);

    // Read after the walk, so the order of the keys does not matter.
    const std::wstring path = boost::filesystem::path(record.localTempJVFileName).wstring();
    const auto store = [&record](const std::vector<std::vector<double>>& columns) {
        record.temperatureValues = columns[0];
        record.voltageValues = columns[1];
        record.currentDensityValues = columns[2];
    };
    // Both measurement formats carry temperature, voltage and current density with their units.
    const auto readMeasurement = [&](auto parser, const std::string& format) {
        if (!parser.parse(path))
            throw std::invalid_argument("Could not open " + format + " file");
        if (parser.data.size() != 3)
            throw std::invalid_argument("Illegal " + format + " file");
        store(parser.data);
        record.tempUnit = parser.getUnit(0);
        record.vUnit = parser.getUnit(1);
        record.jUnit = parser.getUnit(2);
        if (!allOfLength(parser.data, parser.data[0].size()))
            throw std::invalid_argument("Illegal " + format + " file");
    };
    switch (record.importedJVTFileType) {
    case ImportedJVTFileType::CSV: {
        CSVFileParser csv;
        if (!csv.parse(path))
            throw std::invalid_argument("Could not open CSV file");
        if (csv.columns.size() != 3)
            throw std::invalid_argument("CSV file must have three columns");
        store(csv.columns);
        if (!allOfLength(csv.columns, csv.columns[0].size()))
            throw std::invalid_argument("Not equal amount of values in columns of CSV file");
        break;
    }
    case ImportedJVTFileType::DulemKeyFigures: readMeasurement(DULEMFileParser(), "DULEM"); break;
    case ImportedJVTFileType::TorvikElectricFigures: readMeasurement(TORVIKFileParser(), "TORVIK"); break;
    }
    return record;
}

} // namespace input::json
