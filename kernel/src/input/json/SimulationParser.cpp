/*
 * Turns a JSON simulation input into SimulationParameters by binding keys to setters and letting a
 * JsonBinder walk each object. The top-level walk in parse descends into parseElectrode and
 * parseSimulationTools, and an electrode goes on to its transfer objects and its mesh. The input
 * path is stored as a member before the walk because the electrode and coupling setters pass it to
 * their binders. Sweep ranges are only collected during the walk and become values after it.
 */
#include "input/json/SimulationParser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "input/FileStreamInput.h"
#include "input/json/CharacterizationBinder.h"
#include "input/json/ConvergenceParametersBinder.h"
#include "input/json/CouplingParametersBinder.h"
#include "input/json/FullModuleSimulationBinder.h"
#include "input/json/JsonBinder.h"
#include "input/json/LinearSolverParametersBinder.h"
#include "input/json/MeshParametersBinder.h"
#include "input/json/NonlinearSolverParametersBinder.h"
#include "input/json/SweepParametersBinder.h"
#include "input/json/TimeIntegrationParametersBinder.h"
#include "units/ConductivityUnit.h"
#include "units/ElectricalResistanceUnit.h"

namespace input::json {

namespace {

// An element that parsed: a type key whose object names a component.
std::string describeDuplicate(const input::json::Object& element, std::size_t index)
{
    // An empty object has no front() to read, so it can be named by its position alone.
    if (element.empty())
        return "element " + std::to_string(index) + " of 'characterizations' names no type";
    std::string component;
    for (const input::json::Pair& member : element.front().value_.get_obj())
        if (member.name_ == "component")
            component = member.value_.get_str();
    // The position counts from 1, because the caller raises its index before using it. If the
    // object holds no "component" member, the name between the quotes stays empty.
    return "'" + element.front().name_ + "' of '" + component + "' is requested again by element " +
           std::to_string(index) + " of 'characterizations' (each type once per component)";
}

} // namespace

SimulationParser::~SimulationParser() = default;

void SimulationParser::parse(FileStreamInput& input, SimulationParameters& parameters)
{
    using Record = SimulationParameters;
    // Must be set before the walk, since the setters bound below read it through `this`.
    inputFilePath = input.path;

    input::json::Value document;
    readJsonValue(document, input.stream);

    JsonBinder<Record> binder;
    binder.bind("topElectrode", false,
                [this](Record& p, const input::json::Value& v) { p.topElectrode = parseElectrode(v.get_obj(), 1); });
    binder.bind("bottomElectrode", false,
                [this](Record& p, const input::json::Value& v) { p.bottomElectrode = parseElectrode(v.get_obj(), 2); });
    binder.bind("couplingElectric", false, [this](Record& p, const input::json::Value& v) {
        const input::json::Object& object = v.get_obj();
        const CouplingParameters coupling = CouplingParametersBinder(inputFilePath).parse(object);
        // These three fields are copied one by one, so anything else held in p.couplingElectric
        // keeps its value.
        p.couplingElectric.method = coupling.method;
        p.couplingElectric.convergenceParameters = coupling.convergenceParameters;
        p.couplingElectric.subdomainCouplingParameters = coupling.subdomainCouplingParameters;
    });
    binder.bind("timeIntegration", true, [](Record& p, const input::json::Value& v) {
        p.timeIntegration = TimeIntegrationParametersBinder().parse(v.get_obj());
    });
    binder.bind("characterizations", false, [](Record& p, const input::json::Value& v) {
        // Collected in a local set first: an element that throws leaves the record's
        // characterizations as they were, and a complete list replaces them instead of adding to
        // them.
        CharacterizationParameters collected;
        std::size_t index = 0;
        for (const input::json::Value& element : v.get_array()) {
            ++index;
            const input::json::Object& object = element.get_obj();
            // insert gives false in `second` when an equal characterization is already there. The
            // std::logic_error is the base of std::invalid_argument, so a handler for only the
            // latter does not catch it.
            if (!collected.characterizations.insert(parseCharacterizationProperty(object)).second)
                throw std::logic_error("found duplicate characterization - " + describeDuplicate(object, index));
        }
        p.characterizations.characterizations = collected.characterizations;
    });
    binder.bind("simulationTools", false,
                [this](Record& p, const input::json::Value& v) { parseSimulationTools(p, v.get_obj()); });
    binder.bind("linearSolverParameters", false, [](Record& p, const input::json::Value& v) {
        // Takes over the solver name alone; other fields of the record that was read are dropped.
        p.linearSolverParameters.solverName = LinearSolverParametersBinder().parse(v.get_obj()).solverName;
    });
    binder.bind("nonlinearSolverParameters", false, [](Record& p, const input::json::Value& v) {
        const NonlinearSolverParameters read = NonlinearSolverParametersBinder().parse(v.get_obj());
        p.nonlinearSolverParameters.nonlinearSolverType = read.nonlinearSolverType;
        p.nonlinearSolverParameters.initialDelta = read.initialDelta;
    });

    binder.parse(parameters, document.get_obj());
    // Runs after the walk because the limit applies to the product of all counts, and
    // "simulationTools" may add several sweeps. Sweeps that were already in the record when parse
    // was called are counted and expanded as well.
    expandSweepRanges(parameters.sweeps);
}

// Goes over the object twice: a plain loop fetches the thickness, then the bound walk reads
// everything, thickness included. An input with "mesh" ahead of "thickness" therefore still hands
// the right thickness to the mesh binder.
ElectrodeParameters SimulationParser::parseElectrode(const input::json::Object& object, int meshIdentifier)
{
    using Record = ElectrodeParameters;
    Record electrode;
    electrode.enabled = true;

    // One setter serves both the early read and the walk, so the two cannot convert the value
    // differently.
    const JsonBinder<Record>::Setter readThickness = [](Record& e, const input::json::Value& v) {
        readValueWithUnit(v.get_obj(), e.thickness);
    };
    // The sheet resistance and the mesh conditions need the thickness wherever it stands.
    for (const input::json::Pair& member : object) {
        if (member.name_ != "thickness")
            continue;
        // This read happens outside the binder, so the key's name is put in front of the message
        // here.
        try {
            readThickness(electrode, member.value_);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("invalid 'thickness' object\n" + std::string(e.what()));
        }
        // Should the key occur more than once, the first occurrence supplies the thickness passed
        // on below.
        break;
    }
    const double thickness = electrode.thickness.getValueSI();
    // Without a thickness the walk reports the missing key; the sheet resistance then has no base.
    const bool thicknessGiven = std::any_of(
        object.begin(), object.end(), [](const input::json::Pair& member) { return member.name_ == "thickness"; });
    // NaN marks "no thickness" for parseElectricTransfer, which then skips its sheet resistance
    // check. Otherwise that check could throw first and hide the missing key, which is the real
    // cause.
    const double transferThickness = thicknessGiven ? thickness : std::numeric_limits<double>::quiet_NaN();

    JsonBinder<Record> binder;
    binder.bind("thickness", true, readThickness);
    binder.bind("electricTransfer", false, [this, transferThickness](Record& e, const input::json::Value& v) {
        e.electricTransfer = parseElectricTransfer(v.get_obj(), transferThickness);
    });
    binder.bind("thermalTransfer", false, [this](Record& e, const input::json::Value& v) {
        e.thermalTransfer = parseThermalTransfer(v.get_obj());
    });
    // The mesh binder gets the plain thickness, without the NaN marker; if the key is missing this
    // is the value a new record starts with.
    binder.bind("mesh", true, [this, meshIdentifier, thickness](Record& e, const input::json::Value& v) {
        const input::json::Object& mesh = v.get_obj();
        e.mesh = MeshParametersBinder(inputFilePath, meshIdentifier, thickness).parse(mesh);
    });
    binder.parse(electrode, object);
    return electrode;
}

// The sheet resistance comes either from "electrodeConductivity" and the thickness or directly
// from "rSquare". Both setters write to the one local material, captured by reference, and add it
// to the record once its resistance is set, so the material has to outlive the walk.
ElectricTransferParameters SimulationParser::parseElectricTransfer(const input::json::Object& object, double thickness)
{
    using Record = ElectricTransferParameters;
    Record transfer;
    transfer.enabled = true;
    ElectricMaterialParameters material;
    material.materialType = 0;

    JsonBinder<Record> binder;
    binder.bind("electrodeConductivity", false, [&material, thickness](Record& t, const input::json::Value& v) {
        units::ConductivityUnit conductivity;
        readValueWithUnit(v.get_obj(), conductivity);
        // Sheet resistance is 1 / (conductivity * thickness): 5e6 S/m at 1e-7 m gives a product of
        // 0.5 and so 2 ohm. A thickness of NaN makes the result NaN.
        const double rSquare = 1.0 / (conductivity.getValueSI() * thickness);
        // a zero, negative or vanishing product would hand the solver an unusable sheet resistance
        if (!std::isnan(thickness) && !(std::isfinite(rSquare) && rSquare > 0.0)) {
            std::ostringstream message;
            message << "conductivity (" << conductivity.getValueSI() << " S/m) and thickness (" << thickness
                    << " m) give no positive finite sheet resistance";
            // A zero product gives infinity and fails isfinite; a negative or infinite product
            // gives a result that is not above zero. Both quantities go into the message because
            // either may be the cause.
            throw std::invalid_argument(message.str());
        }
        material.rSquare.setValue(rSquare, "ohm");
        t.addMaterialParameters(material);
    });
    // Given directly, the sheet resistance needs no thickness.
    binder.bind("rSquare", false, [&material](Record& t, const input::json::Value& v) {
        units::ElectricalResistanceUnit rSquare;
        readValueWithUnit(v.get_obj(), rSquare);
        material.rSquare = rSquare;
        t.addMaterialParameters(material);
    });
    binder.bind("convergenceParameters", true, [](Record& t, const input::json::Value& v) {
        t.convergenceParameters = ConvergenceParametersBinder().parse(v.get_obj());
    });
    binder.parse(transfer, object);
    return transfer;
}

ThermalTransferParameters SimulationParser::parseThermalTransfer(const input::json::Object& object)
{
    using Record = ThermalTransferParameters;
    Record transfer;
    // The presence of the object is what enables the transfer; "rThermal" is optional and keeps
    // the record's initial value when it is not given.
    transfer.enabled = true;
    JsonBinder<Record> binder;
    binder.bind("rThermal", false,
                [](Record& t, const input::json::Value& v) { readValueWithUnit(v.get_obj(), t.rThermal); });
    binder.parse(transfer, object);
    return transfer;
}

void SimulationParser::parseSimulationTools(SimulationParameters& parameters, const input::json::Object& object)
{
    using Record = SimulationParameters;
    JsonBinder<Record> binder;
    // "sweep" holds one object and "sweeps" an array, and both append to the same list, so an
    // input may use either or both. Expansion is put off with RangeExpansion::later until parse
    // can count the combinations of the whole list.
    binder.bind("sweep", false, [](Record& p, const input::json::Value& v) {
        p.sweeps.push_back(parseSweepParameters(v.get_obj(), RangeExpansion::later));
    });
    binder.bind("sweeps", false, [](Record& p, const input::json::Value& v) {
        for (const input::json::Value& element : v.get_array())
            p.sweeps.push_back(parseSweepParameters(element.get_obj(), RangeExpansion::later));
    });
    binder.bind("fullModuleSimulation", false, [](Record& p, const input::json::Value& v) {
        p.fullModuleSimulation = FullModuleSimulationBinder().parse(v.get_obj());
    });
    binder.parse(parameters, object);
}

} // namespace input::json
