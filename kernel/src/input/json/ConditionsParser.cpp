/*
 * Turns the coupling, material and output conditions of one electrode mesh into records appended
 * to a ConditionParameters. Control goes down the JSON tree from equation type to solution
 * quantity to the "conditions" array, with both outer choices passed along as arguments, and the
 * innermost methods each return one finished record. Names and types are read as text first; the
 * type text is translated once the object is complete, because the records take the type in their
 * constructor. The material path can also derive a sheet resistance from the electrode thickness
 * given to the parser.
 */
#include "input/json/ConditionsParser.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/logging/LogService.h"
#include "input/FileStreamInput.h"
#include "input/KeywordTables.h"
#include "input/json/JsonBinder.h"
#include "model/Vocabulary.h"
#include "units/ConductivityUnit.h"
#include "units/ElectricalResistanceUnit.h"
#include "units/ThermalSheetResistanceUnit.h"

namespace input::json {

namespace {

// Default stream formatting keeps six significant digits and switches to an exponent, so 1e-320
// stays visible where std::to_string would print 0.000000.
std::string numberText(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

struct NameAndType {
    std::string name;
    std::string type;
};

// A template, so that the working structs derived from NameAndType can add their own keys to the
// same binder.
template <class T>
void bindNameAndType(JsonBinder<T>& binder)
{
    binder.bind("name", true, [](T& r, const input::json::Value& v) { r.name = v.get_str(); });
    binder.bind("type", true, [](T& r, const input::json::Value& v) { r.type = v.get_str(); });
}

} // namespace

// The thickness is taken in metres and is not checked here; it matters only for an electrical
// material condition that gives a conductivity and no "rSquare".
ConditionsParser::ConditionsParser(int meshIdentifier, double electrodeThickness)
    : meshIdentifier(meshIdentifier), electrodeThickness(electrodeThickness)
{
}

// Adds the path to the text of a std::exception, logs it and rethrows it as std::runtime_error.
// Records already appended are not removed here.
void ConditionsParser::parseFile(const boost::filesystem::path& path, ConditionParameters& conditions)
{
    try {
        FileStreamInput input(path);
        logging::LogService::log("parsing conditions from '" + path.string() + "'");
        input::json::Value document;
        readJsonValue(document, input.stream);
        parseObject(document.get_obj(), conditions);
    } catch (const std::exception& e) {
        const std::string message = "failed to parse conditions (" + path.string() + ") : " + e.what();
        logging::LogService::log(message);
        throw std::runtime_error(message);
    }
}

// Inline conditions can enter here directly; their errors then carry no path.
void ConditionsParser::parseObject(const input::json::Object& object, ConditionParameters& conditions)
{
    JsonBinder<ConditionParameters> binder;
    binder.bind("electricTransfer", false, [this](ConditionParameters& c, const input::json::Value& v) {
        parsePdeConditions(v.get_obj(), model::PdeType::ElectricTransfer, c);
    });
    binder.bind("thermalTransfer", false, [this](ConditionParameters& c, const input::json::Value& v) {
        parsePdeConditions(v.get_obj(), model::PdeType::ThermalTransfer, c);
    });
    binder.parse(conditions, object);
}

// The key alone sets the quantity; both keys are accepted under either equation type.
void ConditionsParser::parsePdeConditions(const input::json::Object& object, model::PdeType pdeType,
                                          ConditionParameters& conditions)
{
    JsonBinder<ConditionParameters> binder;
    binder.bind("potential", false, [this, pdeType](ConditionParameters& c, const input::json::Value& v) {
        parseQuantityConditions(v.get_obj(), pdeType, model::SolutionQuantity::Potential, c);
    });
    binder.bind("temperature", false, [this, pdeType](ConditionParameters& c, const input::json::Value& v) {
        parseQuantityConditions(v.get_obj(), pdeType, model::SolutionQuantity::Temperature, c);
    });
    binder.parse(conditions, object);
}

// The array is required but may be empty, which adds nothing.
void ConditionsParser::parseQuantityConditions(const input::json::Object& object, model::PdeType pdeType,
                                               model::SolutionQuantity solutionQuantity,
                                               ConditionParameters& conditions)
{
    JsonBinder<ConditionParameters> binder;
    binder.bind("conditions", true,
                [this, pdeType, solutionQuantity](ConditionParameters& c, const input::json::Value& v) {
                    for (const input::json::Value& element : v.get_array())
                        parseConditionEntry(element.get_obj(), pdeType, solutionQuantity, c);
                });
    binder.parse(conditions, object);
}

// The three kinds are not exclusive: an element with "coupling" and "output" adds one record to
// each of those lists, and an element with none adds nothing.
void ConditionsParser::parseConditionEntry(const input::json::Object& object, model::PdeType pdeType,
                                           model::SolutionQuantity solutionQuantity, ConditionParameters& conditions)
{
    JsonBinder<ConditionParameters> binder;
    binder.bind("coupling", false,
                [this, pdeType, solutionQuantity](ConditionParameters& c, const input::json::Value& v) {
                    c.coupling.push_back(parseCouplingCondition(v.get_obj(), pdeType, solutionQuantity));
                });
    binder.bind("material", false,
                [this, pdeType, solutionQuantity](ConditionParameters& c, const input::json::Value& v) {
                    c.material.push_back(parseMaterialCondition(v.get_obj(), pdeType, solutionQuantity));
                });
    binder.bind("output", false,
                [this, pdeType, solutionQuantity](ConditionParameters& c, const input::json::Value& v) {
                    c.output.push_back(parseOutputCondition(v.get_obj(), pdeType, solutionQuantity));
                });
    binder.parse(conditions, object);
}

// The conductivity is stored in SI together with the SI unit name, unlike the sheet resistance of
// a material condition, which keeps its own unit. Without the key, the initial value of the unit
// object is stored.
CouplingConditionParameters ConditionsParser::parseCouplingCondition(const input::json::Object& object,
                                                                     model::PdeType pdeType,
                                                                     model::SolutionQuantity solutionQuantity)
{
    struct Working : NameAndType {
        units::ConductivityUnit conductivity;
    } working;
    JsonBinder<Working> binder;
    bindNameAndType(binder);
    binder.bind("conductivity", false,
                [](Working& w, const input::json::Value& v) { readValueWithUnit(v.get_obj(), w.conductivity); });
    binder.parse(working, object);

    CouplingConditionType type = CouplingConditionType::None;
    readCouplingConditionType("coupling condition type", working.type, type);
    CouplingConditionParameters record(static_cast<int>(type), working.name, meshIdentifier, pdeType, solutionQuantity);
    record.conductivity = working.conductivity.getValueSI();
    record.conductivityUnit = working.conductivity.getSIUnit();
    return record;
}

// An electrical condition takes its sheet resistance from "rSquare" if given and otherwise derives
// it from the conductivity; with neither, the constructor's values stay. For a thermal one the
// conductivity has no part in the result.
MaterialConditionParameters ConditionsParser::parseMaterialCondition(const input::json::Object& object,
                                                                     model::PdeType pdeType,
                                                                     model::SolutionQuantity solutionQuantity)
{
    struct Working : NameAndType {
        units::ConductivityUnit conductivity;
        units::ElectricalResistanceUnit electricalSheetResistance;
        units::ThermalSheetResistanceUnit thermalSheetResistance;
        // The two flags record which keys came, which decides the source of an electrical sheet
        // resistance below.
        bool conductivityGiven = false;
        bool sheetResistanceGiven = false;
    } working;
    const bool thermal = pdeType == model::PdeType::ThermalTransfer;
    JsonBinder<Working> binder;
    bindNameAndType(binder);
    binder.bind("conductivity", false, [](Working& w, const input::json::Value& v) {
        readValueWithUnit(v.get_obj(), w.conductivity);
        w.conductivityGiven = true;
    });
    // One key, two unit classes: the equation type decides whether the number is read as a thermal
    // or an electrical sheet resistance.
    binder.bind("rSquare", false, [thermal](Working& w, const input::json::Value& v) {
        if (thermal)
            readValueWithUnit(v.get_obj(), w.thermalSheetResistance);
        else
            readValueWithUnit(v.get_obj(), w.electricalSheetResistance);
        w.sheetResistanceGiven = true;
    });
    binder.parse(working, object);

    MaterialConditionType type = MaterialConditionType::None;
    readMaterialConditionType("material condition type", working.type, type);
    MaterialConditionParameters record(static_cast<int>(type), working.name, meshIdentifier, pdeType, solutionQuantity);
    if (thermal) {
        const units::ThermalSheetResistanceUnit& r = working.thermalSheetResistance;
        // Undoes the conversion to SI, so that number and unit name belong together in the record.
        record.rSquare = r.getConverter().fromSI(r.getValueSI(), r.getUnit());
        record.rSquareUnit = r.getUnit();
    } else if (working.sheetResistanceGiven) {
        const units::ElectricalResistanceUnit& r = working.electricalSheetResistance;
        record.rSquare = r.getConverter().fromSI(r.getValueSI(), r.getUnit());
        record.rSquareUnit = r.getUnit();
    } else if (working.conductivityGiven) {
        // A zero or missing thickness would make the grid a perfect conductor (or NaN); a product
        // too small to invert would hand the solver an infinite sheet resistance.
        const double product = working.conductivity.getValueSI() * electrodeThickness;
        // Zero, negative, NaN and infinite products are refused; the negated comparison is true
        // for NaN.
        if (!(product > 0.0) || !std::isfinite(product))
            throw std::invalid_argument("invalid material condition '" + working.name +
                                        "', conductivity times electrode thickness must be > 0 (" +
                                        numberText(product) + ")");
        // A product of 1e-310 is above zero and finite, yet its inverse exceeds the largest double
        // and becomes infinite.
        if (!std::isfinite(1.0 / product))
            throw std::invalid_argument("invalid material condition '" + working.name +
                                        "', conductivity times electrode thickness (" + numberText(product) +
                                        ") is too small for a finite sheet resistance");
        units::ElectricalResistanceUnit r;
        // Sheet resistance is 1 / (conductivity * thickness): 2e6 S/m at 1e-7 m gives a product of
        // 0.2 and a result of 5 ohm.
        r.setValue(1.0 / product, "ohm");
        record.rSquare = r.getConverter().fromSI(r.getValueSI(), "ohm");
        record.rSquareUnit = "ohm";
    }
    return record;
}

// Carries no physical value; name and type are all that is read.
OutputConditionParameters ConditionsParser::parseOutputCondition(const input::json::Object& object,
                                                                 model::PdeType pdeType,
                                                                 model::SolutionQuantity solutionQuantity)
{
    NameAndType working;
    JsonBinder<NameAndType> binder;
    bindNameAndType(binder);
    binder.parse(working, object);

    OutputConditionType type = OutputConditionType::None;
    readOutputConditionType("output condition type", working.type, type);
    return OutputConditionParameters(static_cast<int>(type), working.name, meshIdentifier, pdeType, solutionQuantity);
}

} // namespace input::json
