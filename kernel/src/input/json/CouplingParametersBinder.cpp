/*
 * Builds the coupling description of a simulation from JSON. Each record is described by a table
 * of keys and readers, which readFields or readLawFields hands to a JsonBinder. The top-level
 * parse starts from one default subdomain; law keys at that level write into whichever subdomain
 * is first at that moment, and a subdomain list replaces what stood there before it. Nested
 * records are read by the class's own methods, passed around as member pointers. The two J-V
 * records also load data files, located relative to inputFilePath, and refuse wrong column counts
 * and columns of unequal length with std::invalid_argument.
 */
#include "input/json/CouplingParametersBinder.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/FileSystemHelpers.h"
#include "input/CSVFileParser.h"
#include "input/DULEMFileParser.h"
#include "input/KeywordTables.h"
#include "input/LawFields.h"
#include "input/MeasurementLines.h"
#include "input/TORVIKFileParser.h"
#include "input/json/ConvergenceParametersBinder.h"
#include "input/json/JsonBinder.h"
#include "units/BaseUnit.h"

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
    // The reference points into the vector, so use it at once: adding to the list or clearing it
    // afterwards can leave it dangling.
    return coupling.subdomainCouplingParameters.front();
}

// Callers pass the size of the first column, so columns of 5, 5 and 4 values give false. An empty
// set of columns gives true, and columns[0] would not exist then, which is why each caller checks
// the number of columns first.
bool allOfLength(const std::vector<std::vector<double>>& columns, std::size_t length)
{
    for (const auto& column : columns)
        if (column.size() != length)
            return false;
    return true;
}

// One row of a record's key table: the key, whether it must be given, and how it is read.
template <class Record>
struct Field {
    // Not owned. The tables here pass string literals, which outlive every setter that keeps the
    // pointer.
    const char* key;
    bool required;
    // Gets the record being filled and the value found under the key; it reports bad input by
    // throwing.
    typename JsonBinder<Record>::Setter read;
};

// The reader of a plain member, by its type: a number, a text or a value with its unit.
template <class Record, class Member>
typename JsonBinder<Record>::Setter into(Member Record::*member)
{
    // The member pointer is captured by value, so the setter stays valid after this function has
    // returned.
    return [member](Record& r, const input::json::Value& v) {
        if constexpr (std::is_same_v<Member, double>)
            r.*member = v.get_real();
        else if constexpr (std::is_same_v<Member, std::string>)
            r.*member = v.get_str();
        else {
            // Stops the build for a member of another type, such as int or bool, instead of
            // reading it as a value with a unit. Such a member needs its own branch above or a
            // hand-written reader in its table.
            static_assert(std::is_base_of_v<units::BaseUnit, Member>);
            readValueWithUnit(v.get_obj(), r.*member);
        }
    };
}

// The reader of a nested record, by one of the binder's own readers.
template <class Record, class Member, class Read>
typename JsonBinder<Record>::Setter nested(Member Record::*member, const CouplingParametersBinder* binder, Read read)
{
    // The setter keeps a plain pointer to the binder, so it must not outlive it. That holds here
    // because the setters are used up inside readFields or readLawFields, while the method that
    // passed this is still running. The nested result replaces the whole member rather than being
    // merged into it.
    return [member, binder, read](Record& r, const input::json::Value& v) { r.*member = (binder->*read)(v.get_obj()); };
}

// An optional top-level law record written into the first subdomain, read before the subdomain is
// looked for.
template <class Member, class Read>
Field<CouplingParameters> firstSubdomainField(const char* key, Member Subdomain::*member,
                                              const CouplingParametersBinder* binder, Read read)
{
    return {key, false, [key, member, binder, read](CouplingParameters& c, const input::json::Value& v) {
                // Reading first means that a faulty law record reports its own error, even when
                // the list of subdomains is empty as well.
                const auto record = (binder->*read)(v.get_obj());
                firstSubdomain(c, key).*member = record;
            }};
}

// The optional last argument is the state to start from: parse passes a coupling that already
// holds a default subdomain, the other callers take a default-constructed record. A key that is
// optional and absent leaves its member as it was in that starting state.
template <class Record>
Record readFields(const input::json::Object& object, std::initializer_list<Field<Record>> fields,
                  Record record = Record())
{
    JsonBinder<Record> binder;
    for (const Field<Record>& field : fields)
        binder.bind(field.key, field.required, field.read);
    binder.parse(record, object);
    return record;
}

// A law record's fields from its table (all required), then the `more` fields.
template <class Record>
Record readLawFields(const input::json::Object& object, const std::vector<LawField<Record>>& table,
                     std::initializer_list<Field<Record>> more = {})
{
    JsonBinder<Record> binder;
    // The setter refers to the table row itself, not to a copy, so the table has to live until
    // binder.parse below has finished. The table is a parameter of this function, which guarantees
    // that.
    for (const LawField<Record>& field : table)
        binder.bind(field.key, true, [&field](Record& r, const input::json::Value& v) {
            // A row gives access to its member either as a plain number or as a value with a unit.
            // The number accessor is tested first, and a row without one must have the unit
            // accessor set.
            if (field.number)
                field.number(r) = v.get_real();
            else
                readValueWithUnit(v.get_obj(), field.unit(r));
        });
    // These rows carry their own required flag, so a law can have optional keys next to the
    // table's required ones.
    for (const Field<Record>& field : more)
        binder.bind(field.key, field.required, field.read);
    Record record;
    binder.parse(record, object);
    return record;
}

} // namespace

CouplingParametersBinder::CouplingParametersBinder(const boost::filesystem::path& inputFilePath)
    : inputFilePath(inputFilePath)
{
}

// The setters act in the order in which the keys are met, and several of them change the same
// subdomain list. A law key ahead of "subdomainCouplingParameters" therefore writes into the
// default subdomain, while one after it writes into the first entry of the list.
CouplingParameters CouplingParametersBinder::parse(const input::json::Object& object) const
{
    CouplingParameters coupling;
    Subdomain defaultSubdomain;
    defaultSubdomain.subdomainName = defaultSubdomainName;
    // Gives the law keys at the top a subdomain to write into when the object has no subdomain
    // list.
    coupling.subdomainCouplingParameters.assign(1, defaultSubdomain);

    using C = CouplingParameters;
    return readFields<C>(
        object,
        {
            {"method", true,
             [](C& c, const input::json::Value& v) { readCouplingMethod("coupling method", v.get_str(), c.method); }},
            {"sourceTerm", false,
             [](C& c, const input::json::Value& v) {
                 // Taken in a statement of its own because the order in which function arguments
                 // are evaluated is unspecified. This way the value is always fetched before
                 // firstSubdomain can throw.
                 const std::string& keyword = v.get_str();
                 readElectricCouplingLaw("electric source term", keyword,
                                         firstSubdomain(c, "sourceTerm").electricCouplingLaw);
             }},
            {"convergenceParameters", true,
             [](C& c, const input::json::Value& v) {
                 c.convergenceParameters = ConvergenceParametersBinder().parse(v.get_obj());
             }},
            firstSubdomainField("mottGurneyParameters", &Subdomain::mottGurneyParameters, this,
                                &CouplingParametersBinder::parseMottGurneyParameters),
            firstSubdomainField("ohmParameters", &Subdomain::ohmParameters, this,
                                &CouplingParametersBinder::parseOhmParameters),
            firstSubdomainField("diodeModelParameters", &Subdomain::diodeModelParameters, this,
                                &CouplingParametersBinder::parseDiodeModelParameters),
            {"localJVFileParameters", false,
             [this](C& c, const input::json::Value& v) {
                 // Each record goes to the subdomain named like its material, or gets a new
                 // subdomain. Starting from a default subdomain with some other name, records for
                 // A and B leave three subdomains; a further record for A then finds the one
                 // already added and overwrites its data.
                 for (const input::json::Value& element : v.get_array()) {
                     const auto record = parseLocalJVFileParameters(element.get_obj());
                     bool attached = false;
                     for (Subdomain& subdomain : c.subdomainCouplingParameters) {
                         if (subdomain.subdomainName == record.materialName) {
                             // Only the data is attached: an existing subdomain keeps the coupling
                             // law it had, whereas one added below is set to LocalJvFile.
                             subdomain.localJVFileParameters = record;
                             attached = true;
                         }
                     }
                     if (!attached) {
                         Subdomain added;
                         added.subdomainName = record.materialName;
                         added.electricCouplingLaw = ElectricCouplingLaw::LocalJvFile;
                         added.localJVFileParameters = record;
                         // Added only after the loop over the subdomains has ended, since growing
                         // the vector inside it would invalidate the loop's iterators.
                         c.subdomainCouplingParameters.push_back(added);
                     }
                 }
             }},
            {"subdomainCouplingParameters", false,
             [this](C& c, const input::json::Value& v) {
                 const input::json::Array& elements = v.get_array();
                 // The list replaces everything present so far: the default subdomain, the laws
                 // written into it and any subdomains added for J-V files by earlier keys. An
                 // empty list leaves no subdomain at all, which is the case firstSubdomain
                 // refuses.
                 c.subdomainCouplingParameters.clear();
                 for (const input::json::Value& element : elements) {
                     const Subdomain read = parseSubdomainCouplingParameters(element.get_obj());
                     // Names must be unique because J-V file records find their subdomain by name.
                     // Each new entry is compared with those already accepted, so A, B, A fails at
                     // the third entry.
                     for (const Subdomain& existing : c.subdomainCouplingParameters)
                         if (existing.subdomainName == read.subdomainName)
                             throw std::invalid_argument("Duplicate subdomain name in electric coupling laws: " +
                                                         read.subdomainName);
                     c.subdomainCouplingParameters.push_back(read);
                 }
             }},
        },
        coupling);
}

// The law keyword and the parameter records are read independently of each other: whichever law is
// named, its record is optional here, and absent ones keep the defaults of the subdomain.
Subdomain CouplingParametersBinder::parseSubdomainCouplingParameters(const input::json::Object& object) const
{
    using S = Subdomain;
    return readFields<S>(
        object,
        {
            {"electricCouplingLaw", true,
             [](S& s, const input::json::Value& v) {
                 readElectricCouplingLaw("electric coupling law", v.get_str(), s.electricCouplingLaw);
             }},
            {"thermalCouplingLaw", false,
             [](S& s, const input::json::Value& v) {
                 readThermalCouplingLaw("thermal coupling law", v.get_str(), s.thermalCouplingLaw);
             }},
            {"subdomainName", true, into(&S::subdomainName)},
            {"mottGurneyParameters", false,
             nested(&S::mottGurneyParameters, this, &CouplingParametersBinder::parseMottGurneyParameters)},
            {"ohmParameters", false, nested(&S::ohmParameters, this, &CouplingParametersBinder::parseOhmParameters)},
            {"diodeModelParameters", false,
             nested(&S::diodeModelParameters, this, &CouplingParametersBinder::parseDiodeModelParameters)},
            {"localJVFileParameters", false,
             nested(&S::localJVFileParameters, this, &CouplingParametersBinder::parseLocalJVFileParameters)},
            {"jouleHeatingParameters", false,
             nested(&S::jouleHeatingParameters, this, &CouplingParametersBinder::parseJouleHeatingParameters)},
            {"thermalToElectricCouplingParameters", false,
             nested(&S::thermalToElectricCouplingParameters, this,
                    &CouplingParametersBinder::parseThermalToElectricCouplingParameters)},
            {"localTempJVFileParameters", false,
             nested(&S::localTempJVFileParameters, this, &CouplingParametersBinder::parseLocalTempJVFileParameters)},
            {"mathExprParameters", false,
             nested(&S::mathExprParameters, this, &CouplingParametersBinder::parseMathExprParameters)},
            {"currentEfficiency", false, into(&S::currentEfficiency)},
        });
}

CouplingParameters::MottGurneyParameters
CouplingParametersBinder::parseMottGurneyParameters(const input::json::Object& object) const
{
    // Keys and member access come from a shared table, so a parameter added there is read here,
    // and is required, without a change to this method.
    return readLawFields(object, mottGurneyFields());
}

CouplingParameters::OhmParameters CouplingParametersBinder::parseOhmParameters(const input::json::Object& object) const
{
    return readLawFields(object, ohmFields());
}

// A free function because the diode law needs no data file and hence no base path, so callers can
// use it without building a CouplingParametersBinder.
DiodeModelParameters readDiodeModelParameters(const input::json::Object& object)
{
    return readLawFields(object, diodeModelFields());
}

CouplingParameters::DiodeModelParameters
CouplingParametersBinder::parseDiodeModelParameters(const input::json::Object& object) const
{
    return readDiodeModelParameters(object);
}

CouplingParameters::JouleHeatingParameters
CouplingParametersBinder::parseJouleHeatingParameters(const input::json::Object& object) const
{
    return readLawFields(object, jouleHeatingFields());
}

CouplingParameters::ThermalToElectricCouplingParameters
CouplingParametersBinder::parseThermalToElectricCouplingParameters(const input::json::Object& object) const
{
    using R = CouplingParameters::ThermalToElectricCouplingParameters;
    // The dark curve is read by the same method as a subdomain's own J-V curve, so naming one
    // loads its CSV file and applies the same checks; without the key no file is touched.
    return readLawFields<R>(object, thermalToElectricCouplingFields(),
                            {{"localJVFileParametersDark", false,
                              nested(&R::localJVFileParametersDark, this,
                                     &CouplingParametersBinder::parseLocalJVFileParameters)}});
}

CouplingParameters::MathExprParameters
CouplingParametersBinder::parseMathExprParameters(const input::json::Object& object) const
{
    using R = CouplingParameters::MathExprParameters;
    // The expressions are stored as they were read; nothing here evaluates them or compares the
    // names they use with the parameter list.
    return readFields<R>(object, {
                                     {"mathExpression", true, into(&R::mathExpression)},
                                     {"mathExpressionDark", false, into(&R::mathExpressionDark)},
                                     {"potentialParamName", true, into(&R::potentialParamName)},
                                     {"parameters", true,
                                      [this](R& r, const input::json::Value& v) {
                                          // Entries are appended in the order of the list. The key
                                          // itself is required, but an empty list is accepted and
                                          // adds no parameters.
                                          for (const input::json::Value& element : v.get_array())
                                              r.parameters.push_back(parseMathExprSingleParameter(element.get_obj()));
                                      }},
                                 });
}

CouplingParameters::MathExprSingleParameter
CouplingParametersBinder::parseMathExprSingleParameter(const input::json::Object& object) const
{
    using R = CouplingParameters::MathExprSingleParameter;
    return readFields<R>(object, {
                                     {"parametername", true, into(&R::parametername)},
                                     {"value", true, into(&R::value)},
                                     {"unit", false, into(&R::unit)},
                                 });
}

CouplingParameters::LocalJVFileParameters
CouplingParametersBinder::parseLocalJVFileParameters(const input::json::Object& object) const
{
    using R = CouplingParameters::LocalJVFileParameters;
    return readFields<R>(object,
                         {
                             {"materialName", true, into(&R::materialName)},
                             {"localJVFile", true,
                              [this](R& r, const input::json::Value& v) {
                                  // The path is resolved against the input file's, so that the
                                  // data file need not be named relative to the working directory.
                                  // The resolved form is what the record keeps.
                                  const boost::filesystem::path path =
                                      resolvePath(boost::filesystem::path(v.get_str()), inputFilePath);
                                  r.localJVFile = path.string();
                                  CSVFileParser csv;
                                  if (!csv.parse(path.wstring()))
                                      throw std::invalid_argument("Could not open CSV file");
                                  // Must come before any indexing: columns 0 and 1 are read
                                  // without a further check, and column 2 only if there are three.
                                  if (csv.columns.size() != 2 && csv.columns.size() != 3)
                                      throw std::invalid_argument("CSV file must have two or three columns");
                                  // A short luminance column would pair its values with the wrong voltages.
                                  if (!allOfLength(csv.columns, csv.columns[0].size()))
                                      throw std::invalid_argument("Not equal amount of values in columns of CSV file");
                                  // Values are kept as the file gives them. Their units are
                                  // separate keys that may come later in the object, so they
                                  // cannot be relied on while the file is being read.
                                  r.voltageValues = csv.columns[0];
                                  r.currentDensityValues = csv.columns[1];
                                  if (csv.columns.size() == 3)
                                      r.luminanceValues = csv.columns[2];
                                  // A single curve has no temperature column, hence the empty list
                                  // in the place where parseLocalTempJVFileParameters passes its
                                  // temperatures.
                                  refuseRepeatedVoltages(path.string(), {}, r.voltageValues, csv.lines);
                              }},
                             {"jUnit", true, into(&R::jUnit)},
                             {"vUnit", true, into(&R::vUnit)},
                             {"lUnit", false, into(&R::lUnit)},
                         });
}

CouplingParameters::LocalTempJVFileParameters
CouplingParametersBinder::parseLocalTempJVFileParameters(const input::json::Object& object) const
{
    using R = CouplingParameters::LocalTempJVFileParameters;
    // This walk only collects the settings. The file cannot be loaded from within it, because how
    // to read the file depends on "importedJVTFileType", which may follow the file name.
    R record = readFields<R>(
        object, {
                    {"localTempJVFileName", true,
                     [this](R& r, const input::json::Value& v) {
                         r.localTempJVFileName =
                             resolvePath(boost::filesystem::path(v.get_str()), inputFilePath).string();
                     }},
                    {"importedJVTFileType", true,
                     [](R& r, const input::json::Value& v) {
                         readImportedJVTFileType("imported JVT file type", v.get_str(), r.importedJVTFileType);
                     }},
                    {"measuredCellArea", true, into(&R::measuredCellArea)},
                    {"fixedTemperature", true, into(&R::fixedTemperature)},
                    {"tempUnit", true, into(&R::tempUnit)},
                    {"jUnit", true, into(&R::jUnit)},
                    {"vUnit", true, into(&R::vUnit)},
                    {"lUnit", false, into(&R::lUnit)},
                });

    // Read after the walk, so the order of the keys does not matter.
    const std::wstring path = boost::filesystem::path(record.localTempJVFileName).wstring();
    // Fixes the column order for all formats: temperature, voltage, current density. The caller
    // must have made sure that there are three columns.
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
        // The units stated in the file replace the three given in the object, so those keys matter
        // only for CSV files. The indices follow the column order used by store.
        record.tempUnit = parser.getUnit(0);
        record.vUnit = parser.getUnit(1);
        record.jUnit = parser.getUnit(2);
        // The columns are already in the record at this point, but that record is local and is
        // dropped when this throws, so no caller sees uneven columns.
        if (!allOfLength(parser.data, parser.data[0].size()))
            throw std::invalid_argument("Illegal " + format + " file");
        // In a table over several temperatures the same voltage naturally turns up once for each,
        // so the temperatures are passed along with the voltages.
        refuseRepeatedVoltages(record.localTempJVFileName, record.temperatureValues, record.voltageValues,
                               parser.lines);
    };
    // There is no default branch: a new file type needs its own case, or the record would be
    // returned without any measured values.
    switch (record.importedJVTFileType) {
    case ImportedJVTFileType::CSV: {
        CSVFileParser csv;
        if (!csv.parse(path))
            throw std::invalid_argument("Could not open CSV file");
        // Exactly three here, unlike the plain J-V curve, where a third column is optional and
        // holds luminance. The units stay those given in the object.
        if (csv.columns.size() != 3)
            throw std::invalid_argument("CSV file must have three columns");
        store(csv.columns);
        if (!allOfLength(csv.columns, csv.columns[0].size()))
            throw std::invalid_argument("Not equal amount of values in columns of CSV file");
        refuseRepeatedVoltages(record.localTempJVFileName, record.temperatureValues, record.voltageValues, csv.lines);
        break;
    }
    case ImportedJVTFileType::DulemKeyFigures: readMeasurement(DULEMFileParser(), "DULEM"); break;
    case ImportedJVTFileType::TorvikElectricFigures: readMeasurement(TORVIKFileParser(), "TORVIK"); break;
    }
    return record;
}

} // namespace input::json
