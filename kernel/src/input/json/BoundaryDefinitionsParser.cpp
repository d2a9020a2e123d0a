/*
 * Turns the JSON tree of boundary conditions into flat Dirichlet, Neumann and Robin records
 * appended to a ConditionParameters. Each level of the tree has its own method, which binds the
 * expected keys to setters: equation type, then solution quantity, then the "boundaries" array,
 * then the single entry. The equation type and quantity known from the outer keys are passed down
 * as arguments, because the entries do not repeat them. An entry is first read into local parts,
 * and its record is built only after the whole entry has been read and checked.
 */
#include "input/json/BoundaryDefinitionsParser.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/FileSystemHelpers.h"
#include "core/logging/LogService.h"
#include "input/CSVFileParser.h"
#include "input/FileStreamInput.h"
#include "input/KeywordTables.h"
#include "input/json/CouplingParametersBinder.h"
#include "input/json/JsonBinder.h"
#include "model/Vocabulary.h"
#include "units/TemperatureUnit.h"
#include "units/VoltageUnit.h"

namespace input::json {

namespace {

// A scalar flux has one value, a vector flux two, x before y; the count is what tells them apart.
// The unit stays as written.
struct FluxValue {
    std::vector<double> values;
    std::string unit;
};

struct NeumannPart {
    FluxValue flux;
    // Holds for a "neumann" object without "fluxType", since parseNeumann starts from a fresh
    // part.
    RobinBCFluxType fluxType = RobinBCFluxType::FluxPerLength;
};

struct DirichletPart {
    double value = 0.0;
    std::string unit;
};

// The written number back from SI, so the record holds it in the unit it was given in.
void readDirichletValue(const input::json::Value& v, units::BaseUnit& unit, DirichletPart& part)
{
    readValueWithUnit(v.get_obj(), unit);
    // For a unit worth a thousandth of the SI one, a written 500 is held as 0.5 and comes back as
    // 500, apart from rounding.
    part.value = unit.getConverter().fromSI(unit.getValueSI(), unit.getUnit());
    part.unit = unit.getUnit();
}

// The key picks the unit class, and both keys fill the same part. Neither is mandatory here, so an
// object with neither leaves 0.0 and an empty unit, and with both the setter that runs last wins.
DirichletPart parseDirichlet(const input::json::Object& object)
{
    DirichletPart part;
    JsonBinder<DirichletPart> binder;
    binder.bind("potential", false, [](DirichletPart& p, const input::json::Value& v) {
        units::VoltageUnit voltage;
        readDirichletValue(v, voltage, p);
    });
    binder.bind("temperature", false, [](DirichletPart& p, const input::json::Value& v) {
        units::TemperatureUnit temperature;
        readDirichletValue(v, temperature, p);
    });
    binder.parse(part, object);
    return part;
}

// Reads either form into one list: a scalar with value 5 gives {5}, a vector with x 1 and y 2
// gives {1, 2}. Both forms are bound as optional, so the flags record which ones came and the
// checks after the parse demand exactly one.
FluxValue parseFluxValue(const input::json::Object& object)
{
    struct Scratch {
        bool scalar = false;
        bool vector = false;
        FluxValue flux;
    } scratch;
    JsonBinder<Scratch> binder;
    binder.bind("scalar", false, [](Scratch& s, const input::json::Value& v) {
        std::tuple<double, std::string> read;
        JsonBinder<std::tuple<double, std::string>> inner;
        inner.bind("value", true, [](auto& t, const input::json::Value& x) { std::get<0>(t) = x.get_real(); });
        inner.bind("unit", true, [](auto& t, const input::json::Value& x) { std::get<1>(t) = x.get_str(); });
        inner.parse(read, v.get_obj());
        s.flux.values = {std::get<0>(read)};
        s.flux.unit = std::get<1>(read);
        s.scalar = true;
    });
    binder.bind("vector", false, [](Scratch& s, const input::json::Value& v) {
        std::tuple<double, double, std::string> read;
        JsonBinder<std::tuple<double, double, std::string>> inner;
        inner.bind("x", true, [](auto& t, const input::json::Value& x) { std::get<0>(t) = x.get_real(); });
        inner.bind("y", true, [](auto& t, const input::json::Value& x) { std::get<1>(t) = x.get_real(); });
        inner.bind("unit", true, [](auto& t, const input::json::Value& x) { std::get<2>(t) = x.get_str(); });
        inner.parse(read, v.get_obj());
        s.flux.values = {std::get<0>(read), std::get<1>(read)};
        s.flux.unit = std::get<2>(read);
        s.vector = true;
    });
    binder.parse(scratch, object);
    // Without this test the form read last would silently overwrite the other.
    if (scratch.scalar && scratch.vector)
        throw std::logic_error("'vector' and 'scalar' objects are exclusive");
    if (!scratch.scalar && !scratch.vector)
        throw std::logic_error("missing 'vector' or 'scalar' object");
    return scratch.flux;
}

// A current and a heat flux density share one layout and one field. The key itself is not kept, so
// the finished record tells them apart only by its unit and equation type.
NeumannPart parseNeumann(const input::json::Object& object)
{
    NeumannPart part;
    JsonBinder<NeumannPart> binder;
    const JsonBinder<NeumannPart>::Setter readFlux = [](NeumannPart& p, const input::json::Value& v) {
        p.flux = parseFluxValue(v.get_obj());
    };
    binder.bind("current", false, readFlux);
    binder.bind("heatFluxDensity", false, readFlux);
    binder.bind("fluxType", false, [](NeumannPart& p, const input::json::Value& v) {
        readRobinBCFluxType("robin bc flux type", v.get_str(), p.fluxType);
    });
    binder.parse(part, object);
    return part;
}

RobinConditionParameters::LinearFunctionParameters parseLinear(const input::json::Object& object)
{
    using Record = RobinConditionParameters::LinearFunctionParameters;
    Record linear;
    // Shared by a and b. The outputs are written only after the inner parse succeeds, so a faulty
    // coefficient leaves its fields untouched.
    const auto readCoefficient = [](const input::json::Value& v, double& number, std::string& unit) {
        std::tuple<double, std::string> read;
        JsonBinder<std::tuple<double, std::string>> inner;
        inner.bind("value", true, [](auto& t, const input::json::Value& x) { std::get<0>(t) = x.get_real(); });
        inner.bind("unit", true, [](auto& t, const input::json::Value& x) { std::get<1>(t) = x.get_str(); });
        inner.parse(read, v.get_obj());
        number = std::get<0>(read);
        unit = std::get<1>(read);
    };
    JsonBinder<Record> binder;
    binder.bind("a", true,
                [readCoefficient](Record& r, const input::json::Value& v) { readCoefficient(v, r.a, r.aUnit); });
    binder.bind("b", true,
                [readCoefficient](Record& r, const input::json::Value& v) { readCoefficient(v, r.b, r.bUnit); });
    binder.parse(linear, object);
    return linear;
}

// Reads the expression text, the name of the solution parameter and the optional further
// parameters. The expression is only stored here, neither evaluated nor checked against the
// parameter names.
RobinConditionParameters::ExpressionParameters parseExpression(const input::json::Object& object)
{
    using Record = RobinConditionParameters::ExpressionParameters;
    using Single = Record::SingleParameter;
    Record expression;
    JsonBinder<Record> binder;
    binder.bind("expression", true, [](Record& r, const input::json::Value& v) { r.expression = v.get_str(); });
    binder.bind("solutionParamName", true,
                [](Record& r, const input::json::Value& v) { r.solutionParamName = v.get_str(); });
    binder.bind("parameters", false, [](Record& r, const input::json::Value& v) {
        for (const input::json::Value& element : v.get_array()) {
            // A fresh object per element, so that an omitted unit does not take over the one
            // before it. Order and repeated names are kept as given.
            Single single;
            JsonBinder<Single> inner;
            inner.bind("parametername", true,
                       [](Single& s, const input::json::Value& x) { s.parametername = x.get_str(); });
            inner.bind("value", true, [](Single& s, const input::json::Value& x) { s.value = x.get_real(); });
            inner.bind("unit", false, [](Single& s, const input::json::Value& x) { s.unit = x.get_str(); });
            inner.parse(single, element.get_obj());
            r.parameters.push_back(single);
        }
    });
    binder.parse(expression, object);
    return expression;
}

// Joins the names for an error text: three give "dirichlet, neumann and robin", two give for
// instance "dirichlet and neumann".
std::string kindList(bool dirichlet, bool neumann, bool robin)
{
    std::vector<std::string> kinds;
    if (dirichlet)
        kinds.emplace_back("dirichlet");
    if (neumann)
        kinds.emplace_back("neumann");
    if (robin)
        kinds.emplace_back("robin");
    std::string text;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // With three kinds, i = 1 puts a comma since 2 is not 3, and i = 2 puts "and" since 3
        // equals the size.
        if (i > 0)
            text += (i + 1 == kinds.size()) ? " and " : ", ";
        text += kinds[i];
    }
    return text;
}

} // namespace

BoundaryDefinitionsParser::BoundaryDefinitionsParser(int meshIdentifier, const boost::filesystem::path& inputFilePath)
    : meshIdentifier(meshIdentifier), inputFilePath(inputFilePath)
{
}

// Wraps parseObject for a definition in its own file. A std::exception, from opening the file to a
// single bad value, is rethrown with the path in front of its text. Records appended before the
// failure are not taken back here.
void BoundaryDefinitionsParser::parseFile(const boost::filesystem::path& path, ConditionParameters& conditions)
{
    try {
        FileStreamInput input(path);
        logging::LogService::log("parsing boundary conditions from '" + path.string() + "'");
        input::json::Value document;
        readJsonValue(document, input.stream);
        parseObject(document.get_obj(), conditions);
    } catch (const std::exception& e) {
        const std::string message = "failed to parse boundary definitions (" + path.string() + ") : " + e.what();
        logging::LogService::log(message);
        throw std::runtime_error(message);
    }
}

// Entry point for an inline definition too; there, errors leave as they are, without the path text
// or the log entry that parseFile adds. Equation types come from the keyword table, and one that
// is absent adds nothing.
void BoundaryDefinitionsParser::parseObject(const input::json::Object& object, ConditionParameters& conditions)
{
    JsonBinder<ConditionParameters> binder;
    for (const auto& [keyword, pdeType] : input::pdeTypeKeywords) {
        // Lambdas cannot capture a structured binding before C++20, so the value is copied into a
        // plain variable first.
        const model::PdeType pde = pdeType;
        binder.bind(keyword, false, [this, pde](ConditionParameters& c, const input::json::Value& v) {
            for (const input::json::Value& element : v.get_array())
                parseQuantityLevel(element.get_obj(), pde, c);
        });
    }
    binder.parse(conditions, object);
}

void BoundaryDefinitionsParser::parseQuantityLevel(const input::json::Object& object, model::PdeType pdeType,
                                                   ConditionParameters& conditions)
{
    JsonBinder<ConditionParameters> binder;
    for (const auto& [keyword, quantity] : input::solutionQuantityKeywords) {
        const model::SolutionQuantity q = quantity;
        binder.bind(keyword, false, [this, pdeType, q](ConditionParameters& c, const input::json::Value& v) {
            parseBoundaries(v.get_obj(), pdeType, q, c);
        });
    }
    binder.parse(conditions, object);
}

// The "boundaries" key must be present, but its array may be empty and then adds no record.
void BoundaryDefinitionsParser::parseBoundaries(const input::json::Object& object, model::PdeType pdeType,
                                                model::SolutionQuantity solutionQuantity,
                                                ConditionParameters& conditions)
{
    JsonBinder<ConditionParameters> binder;
    binder.bind("boundaries", true,
                [this, pdeType, solutionQuantity](ConditionParameters& c, const input::json::Value& v) {
                    for (const input::json::Value& element : v.get_array())
                        parseEntry(element.get_obj(), pdeType, solutionQuantity, c);
                });
    binder.parse(conditions, object);
}

// Reads one entry and appends exactly one record, or throws and appends none. The key that is
// present decides the kind; the order of the keys does not matter, because the record is built
// after the parse.
void BoundaryDefinitionsParser::parseEntry(const input::json::Object& object, model::PdeType pdeType,
                                           model::SolutionQuantity solutionQuantity, ConditionParameters& conditions)
{
    struct Entry {
        std::string identifier;
        int priority = 0;
        model::BoundaryGeomType geomtype = model::BoundaryGeomType::None;
        bool dirichletSeen = false;
        bool neumannSeen = false;
        bool robinSeen = false;
        DirichletPart dirichlet;
        NeumannPart neumann;
        // Only the type, flux type, thickness and function parts of this are used; the identity
        // arguments are fillers for the constructor.
        RobinConditionParameters robin{0, std::string(), 0, model::PdeType::None, model::SolutionQuantity::None};
    } entry;
    entry.neumann.fluxType = RobinBCFluxType::TotalFlux;

    JsonBinder<Entry> binder;
    binder.bind("id", true, [](Entry& e, const input::json::Value& v) { e.identifier = v.get_str(); });
    binder.bind("priority", false, [](Entry& e, const input::json::Value& v) { e.priority = v.get_int(); });
    binder.bind("geomtype", false, [](Entry& e, const input::json::Value& v) {
        readBoundaryGeomType("boundary geometry type", v.get_str(), e.geomtype);
    });
    binder.bind("dirichlet", false, [](Entry& e, const input::json::Value& v) {
        e.dirichlet = parseDirichlet(v.get_obj());
        e.dirichletSeen = true;
    });
    binder.bind("neumann", false, [](Entry& e, const input::json::Value& v) {
        e.neumann = parseNeumann(v.get_obj());
        e.neumannSeen = true;
    });
    binder.bind("robin", false, [this](Entry& e, const input::json::Value& v) {
        // A member call, as table file names are resolved against this parser's input path.
        e.robin = parseRobin(v.get_obj());
        e.robinSeen = true;
    });
    binder.parse(entry, object);

    // One entry makes one record: a second kind would silently be dropped.
    if (int(entry.dirichletSeen) + int(entry.neumannSeen) + int(entry.robinSeen) > 1)
        throw std::logic_error("boundary condition '" + entry.identifier + "' holds multiple types (" +
                               kindList(entry.dirichletSeen, entry.neumannSeen, entry.robinSeen) + ")");

    // The records take the geometry as a plain int; without "geomtype" it is the value of None.
    const int geomtype = static_cast<int>(entry.geomtype);
    if (entry.dirichletSeen) {
        DirichletConditionParameters record(geomtype, entry.identifier, meshIdentifier, pdeType, solutionQuantity);
        record.priority = entry.priority;
        record.value = entry.dirichlet.value;
        record.unit = entry.dirichlet.unit;
        conditions.dirichlet.push_back(record);
    } else if (entry.neumannSeen) {
        NeumannConditionParameters record(geomtype, entry.identifier, meshIdentifier, pdeType, solutionQuantity);
        record.values = entry.neumann.flux.values;
        record.unit = entry.neumann.flux.unit;
        record.fluxType = entry.neumann.fluxType;
        record.priority = entry.priority;
        conditions.neumann.push_back(record);
    } else if (entry.robinSeen) {
        // parseRobin knows neither the id nor the equation, so a new record is built with them and
        // the parts it read are copied over.
        RobinConditionParameters record(geomtype, entry.identifier, meshIdentifier, pdeType, solutionQuantity);
        const RobinConditionParameters& read = entry.robin;
        record.type = read.type;
        record.fluxType = read.fluxType;
        record.stackThickness = read.stackThickness;
        // Only the part of the chosen function travels on.
        switch (read.type) {
        case RobinBCFunctionType::Linear: record.linearParameters = read.linearParameters; break;
        case RobinBCFunctionType::Diode: record.diodeModelParameters = read.diodeModelParameters; break;
        case RobinBCFunctionType::Tabular: record.tabularValues = read.tabularValues; break;
        case RobinBCFunctionType::Expression: record.expressionParameters = read.expressionParameters; break;
        }
        conditions.robin.push_back(record);
    } else {
        throw std::logic_error("missing boundary condition object, expected {dirichlet, neumann}");
    }
}

// Fills each function part found in the object, whichever type is named; parseEntry later picks
// the one that matches. The id, geometry, equation type and quantity are left neutral for the
// caller to supply.
RobinConditionParameters BoundaryDefinitionsParser::parseRobin(const input::json::Object& object)
{
    using Record = RobinConditionParameters;
    Record robin(0, std::string(), meshIdentifier, model::PdeType::None, model::SolutionQuantity::None);
    robin.fluxType = RobinBCFluxType::TotalFlux;

    JsonBinder<Record> binder;
    binder.bind("type", true, [](Record& r, const input::json::Value& v) {
        readRobinBCFunctionType("robin bc function type", v.get_str(), r.type);
    });
    binder.bind("fluxType", true, [](Record& r, const input::json::Value& v) {
        readRobinBCFluxType("robin bc flux type", v.get_str(), r.fluxType);
    });
    binder.bind("stackThickness", false,
                [](Record& r, const input::json::Value& v) { readValueWithUnit(v.get_obj(), r.stackThickness); });
    binder.bind("linearParameters", false,
                [](Record& r, const input::json::Value& v) { r.linearParameters = parseLinear(v.get_obj()); });
    binder.bind("diodeModelParameters", false, [](Record& r, const input::json::Value& v) {
        r.diodeModelParameters = readDiodeModelParameters(v.get_obj());
    });
    binder.bind("tabularValues", false, [this](Record& r, const input::json::Value& v) {
        using Tabular = RobinConditionParameters::TabularValues;
        // The table is assigned to the record only after the file has been read and checked, so a
        // failed read never leaves half a table there.
        Tabular tabular;
        JsonBinder<Tabular> inner;
        inner.bind("tabularValuesFile", true,
                   [this](Tabular& t, const input::json::Value& x) { readTabularValuesFile(x, t); });
        inner.bind("xUnit", true, [](Tabular& t, const input::json::Value& x) { t.xUnit = x.get_str(); });
        inner.bind("yUnit", true, [](Tabular& t, const input::json::Value& x) { t.yUnit = x.get_str(); });
        inner.parse(tabular, v.get_obj());
        r.tabularValues = tabular;
    });
    binder.bind("expressionParameters", false,
                [](Record& r, const input::json::Value& v) { r.expressionParameters = parseExpression(v.get_obj()); });
    binder.parse(robin, object);
    return robin;
}

// Turns the file name into a full table: column 0 becomes x and column 1 becomes y, paired by
// index.
void BoundaryDefinitionsParser::readTabularValuesFile(const input::json::Value& value,
                                                      RobinConditionParameters::TabularValues& tabular)
{
    // Names are taken from the simulation input's directory, not the boundary file's.
    const boost::filesystem::path resolved = resolvePath(boost::filesystem::path(value.get_str()), inputFilePath);
    // Keeps the resolved name, not the one written in the input.
    tabular.tabularValuesFile = resolved.string();
    CSVFileParser csv;
    if (!csv.parse(resolved.wstring()))
        throw std::invalid_argument("Could not open CSV file");
    if (csv.columns.size() != 2)
        throw std::invalid_argument("CSV file must have two columns");
    tabular.xValues = csv.columns[0];
    tabular.yValues = csv.columns[1];
    // Every x needs its y, so columns of different length are refused. The fields are already
    // filled when this throws; the setter in parseRobin then drops its local table, and another
    // caller should do the same.
    if (tabular.xValues.size() != tabular.yValues.size())
        throw std::invalid_argument("Not equal amount of values in columns of CSV file");
}

} // namespace input::json
