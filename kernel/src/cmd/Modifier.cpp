/*
 * Writes one change request of a sweep step into the simulation parameters. The dotted identifier
 * is split, its first piece and the request type choose a branch, and that branch hands the
 * remaining pieces to a helper that looks for matching records. The helpers report whether they
 * changed something, and a request that changed nothing ends in an exception, so a misspelt name
 * cannot pass as a step. Values arrive in SI units; where a record stores its unit as text, the
 * unit is rewritten together with the number. Requests are applied one after the other to the same
 * parameters, so a later one overwrites an earlier one for the same entry.
 */
#include "cmd/Modifier.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "core/GlobalDefinitions.h"
#include "fem/Vocabulary.h"
#include "input/KeywordTables.h"
#include "input/LawFields.h"
#include "meshing/layouts/PredefinedGeometryRegistry.h"
#include "units/ConductanceUnit.h"
#include "units/ConductivityPerMeterUnit.h"
#include "units/ConductivityUnit.h"
#include "units/CurrentDensityUnit.h"
#include "units/CurrentUnit.h"
#include "units/HeatTransferCoefficientUnit.h"
#include "units/LengthUnit.h"
#include "units/LinCurrentDensityUnit.h"
#include "units/PowerPerAreaUnit.h"
#include "units/PowerPerLengthUnit.h"
#include "units/PowerUnit.h"
#include "units/ThermalConductanceUnit.h"
#include "units/ThermalConductivityUnit.h"

namespace cmd {

namespace {

using input::RobinBCFluxType;
using input::RobinBCFunctionType;
using Quantity = fem::SolutionQuantity;

// Takes the symbol from a default-constructed unit, so the text written into a record comes from
// the unit class itself.
template <class Unit>
std::string siSymbol()
{
    return Unit().getSIUnit();
}

// The same physical quantity has a different unit for a total, a per-length and a per-area flux,
// so the caller passes the three unit classes in that order. A value outside the three cases gives
// an empty symbol.
template <class Total, class PerLength, class PerArea>
std::string symbolByFluxType(RobinBCFluxType fluxType)
{
    switch (fluxType) {
    case RobinBCFluxType::TotalFlux: return siSymbol<Total>();
    case RobinBCFluxType::FluxPerLength: return siSymbol<PerLength>();
    case RobinBCFluxType::FluxPerArea: return siSymbol<PerArea>();
    }
    return {};
}

// Builds the exception without throwing it, so that unknownCondition can extend its text.
std::logic_error unknownIdentifier(const ChangeRequest& request)
{
    return std::logic_error("invalid/unknown identifier '" + request.identifier + "'");
}

struct Selection {
    bool top = false;
    bool bottom = false;
};

// Lists each identifier once, also across both sheets, since ids is carried from call to call. The
// search includes the quotes: 'anode' is not taken as present because 'anode2' is already listed.
template <class Records>
void appendIds(const Records& records, std::string& ids)
{
    for (const auto& record : records)
        if (ids.find("'" + record.base.identifier + "'") == std::string::npos)
            ids += (ids.empty() ? "'" : ", '") + record.base.identifier + "'";
}

// The cause is mostly a condition name: say which names were asked for and which the sheets have.
std::logic_error unknownCondition(const ChangeRequest& request, const std::string& kind, Selection selected,
                                  const input::ConditionParameters& top, const input::ConditionParameters& bottom)
{
    std::string asked;
    for (const auto& name : request.conditions)
        asked += (asked.empty() ? "'" : ", '") + name + "'";
    std::string present;
    // Names are collected just from the sheets the target selects; a kind other than the three
    // below collects none, and the message then says "none".
    for (const auto& [conditions, chosen] : {std::pair{&top, selected.top}, std::pair{&bottom, selected.bottom}}) {
        if (!chosen)
            continue;
        if (kind == "Dirichlet")
            appendIds(conditions->dirichlet, present);
        else if (kind == "Neumann")
            appendIds(conditions->neumann, present);
        else if (kind == "Robin")
            appendIds(conditions->robin, present);
    }
    return std::logic_error(unknownIdentifier(request).what() + std::string(" - no ") + kind +
                            " condition named in the sweep's 'conditions' (" + (asked.empty() ? "none" : asked) +
                            ") on target '" + request.target + "' has that quantity or row (" + kind +
                            " conditions there: " + (present.empty() ? "none" : present) + ")");
}

// Accepts exactly these three words. Callers select before they write, so an illegal target throws
// while the parameters are still unchanged.
Selection selectElectrodes(const std::string& target)
{
    if (target == "top")
        return {true, false};
    if (target == "bottom")
        return {false, true};
    if (target == "both")
        return {true, true};
    throw std::logic_error("Illegal target parameter: " + target);
}

// Truncated toward zero; a value that has no 32-bit integer is refused instead of wrapped.
int refinementIterations(double value)
{
    // The limits lie one beyond the int range because the cast drops the fraction: 2147483647.9
    // still becomes 2147483647, while 2147483648 is refused. The finite check comes first as NaN
    // would pass both comparisons. Negative counts are accepted here and refused later by
    // FemTask::runSteps.
    if (!std::isfinite(value) || value <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0 ||
        value >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        throw std::invalid_argument("invalid value for Mesh.MeshRefinementIterations: " + formatWith17Digits(value));
    return static_cast<int>(value);
}

// One Robin row: the record's solution quantity and, for a function row, its function type.
bool robinRow(input::RobinConditionParameters& record, Quantity quantity, const std::string& row,
              const std::string& expressionName, double v)
{
    // One condition name may stand for an electric and a thermal record, so the quantity is
    // checked before the row. Each false below means that this record does not have the row; the
    // caller then goes on to the next record.
    if (record.base.solutionQuantity != quantity)
        return false;
    const bool electric = quantity == Quantity::Potential;
    auto& diode = record.diodeModelParameters;
    if (row == "StackThickness") {
        // The stack thickness applies just to a flux per area; for other flux types the row counts
        // as not found.
        if (record.fluxType != RobinBCFluxType::FluxPerArea)
            return false;
        record.stackThickness.setValueSI(v);
        return true;
    }
    if (row == "LinearFunctionA" || row == "LinearFunctionB") {
        if (record.type != RobinBCFunctionType::Linear)
            return false;
        if (row == "LinearFunctionA") {
            record.linearParameters.a = v;
            // v is in SI units, so the unit text has to be replaced too, or the number would be
            // read in the unit of the input. The unit of a follows the flux type; that of b
            // depends only on the quantity.
            record.linearParameters.aUnit =
                electric ? symbolByFluxType<units::ConductanceUnit, units::ConductivityUnit,
                                            units::ConductivityPerMeterUnit>(record.fluxType)
                         : symbolByFluxType<units::ThermalConductanceUnit, units::ThermalConductivityUnit,
                                            units::HeatTransferCoefficientUnit>(record.fluxType);
        } else {
            record.linearParameters.b = v;
            record.linearParameters.bUnit = electric ? "V" : "K";
        }
        return true;
    }
    if (row.rfind("DiodeModel", 0) == 0) {
        if (record.type != RobinBCFunctionType::Diode)
            return false;
        // "DiodeModel" has 10 characters; what follows them is the field name looked up in the
        // table shared with the coupling laws.
        return input::setLawField(input::diodeModelFields(), diode, row.substr(10), v);
    }
    if (row == "ExpressionParameter") {
        if (record.type != RobinBCFunctionType::Expression)
            return false;
        // Sets every parameter of that name. An identifier without a fourth piece gives an empty
        // expressionName.
        bool changed = false;
        for (auto& parameter : record.expressionParameters.parameters)
            if (parameter.parametername == expressionName) {
                parameter.value = v;
                changed = true;
            }
        return changed;
    }
    return false;
}

// Returns true so that the assignment can serve directly as the result of a match.
bool setUnit(units::BaseUnit& unit, double v)
{
    unit.setValueSI(v);
    return true;
}

} // namespace

// 17 significant digits are enough to read the same double back: 0.1 becomes 0.10000000000000001.
// The longest such text has 24 characters, well within the buffer.
std::string formatWith17Digits(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Items are texts such as "x2=5". Each item with the key is rewritten, but a missing key is not
// added; the result is then false and the list unchanged.
bool Modifier::setPredefinedGeometryParameter(const std::string& key, std::vector<std::string>& items,
                                              double value) const
{
    bool replaced = false;
    for (auto& item : items) {
        const auto pieces = splitString(item, "=");
        if (pieces.size() == 2 && pieces[0] == key) {
            item = key + "=" + formatWith17Digits(value);
            replaced = true;
        }
    }
    return replaced;
}

// The result is true once a single record was changed, so of several condition names some may
// match nothing without an error. An empty list of conditions changes nothing and returns false.
bool Modifier::modifyCondition(const ChangeRequest& request, const std::string& kind, const std::string& name,
                               const std::string& expressionParameterName, input::ConditionParameters& conditions) const
{
    const double v = request.value;
    bool changed = false;
    for (const auto& conditionName : request.conditions) {
        if (kind == "Dirichlet") {
            // The name in the identifier has to agree with the quantity of the record: "Potential"
            // leaves a temperature record of the same condition name alone.
            const Quantity quantity = name == "Potential"     ? Quantity::Potential
                                      : name == "Temperature" ? Quantity::Temperature
                                                              : Quantity::None;
            if (quantity == Quantity::None)
                continue;
            for (auto& record : conditions.dirichlet)
                if (record.base.identifier == conditionName && record.base.solutionQuantity == quantity) {
                    record.setValueSI(v);
                    changed = true;
                }
        } else if (kind == "Neumann") {
            // A Neumann record is named after its flux but stored under the quantity it belongs
            // to: "Current" finds potential records, "ThermalFlux" temperature records.
            const Quantity quantity = name == "Current"       ? Quantity::Potential
                                      : name == "ThermalFlux" ? Quantity::Temperature
                                                              : Quantity::None;
            if (quantity == Quantity::None)
                continue;
            for (auto& record : conditions.neumann)
                if (record.base.identifier == conditionName && record.base.solutionQuantity == quantity) {
                    // The single swept value replaces the whole list, however many values the
                    // input gave.
                    record.values = {v};
                    record.unit =
                        quantity == Quantity::Potential
                            ? symbolByFluxType<units::CurrentUnit, units::LinCurrentDensityUnit,
                                               units::CurrentDensityUnit>(record.fluxType)
                            : symbolByFluxType<units::PowerUnit, units::PowerPerLengthUnit, units::PowerPerAreaUnit>(
                                  record.fluxType);
                    changed = true;
                }
        } else if (kind == "Robin") {
            const Quantity quantity = name.rfind("El", 0) == 0   ? Quantity::Potential
                                      : name.rfind("Th", 0) == 0 ? Quantity::Temperature
                                                                 : Quantity::None;
            if (quantity == Quantity::None)
                continue;
            // The first two letters chose the quantity and the rest is the row:
            // "ElLinearFunctionA" becomes the potential quantity and "LinearFunctionA". The check
            // above guarantees two characters, so substr cannot throw.
            const std::string row = name.substr(2);
            for (auto& record : conditions.robin)
                if (record.base.identifier == conditionName &&
                    robinRow(record, quantity, row, expressionParameterName, v))
                    changed = true;
        }
    }
    return changed;
}

// Handles a single name, RSquare, for the electric or the thermal sheet. Each condition name leads
// either to the sheet's own value or to material records for a part of it.
bool Modifier::modifyElectrode(const ChangeRequest& request, const std::string& group, const std::string& name,
                               input::ElectricMaterialParameters& sheetMaterial,
                               input::ThermalTransferParameters& thermalTransfer,
                               input::ConditionParameters& conditions) const
{
    if (name != "RSquare" || (group != "ElectricTransfer" && group != "ThermalTransfer"))
        return false;
    const bool electric = group == "ElectricTransfer";
    const double v = request.value;
    bool changed = false;
    for (const auto& conditionName : request.conditions) {
        // The default subdomain name means the electrode's own resistance. The continue keeps
        // material records out of it, even one that bears the same name.
        if (conditionName == defaultSubdomainName) {
            if (electric)
                sheetMaterial.rSquare.setValueSI(v);
            else
                thermalTransfer.rThermal.setValueSI(v);
            changed = true;
            continue;
        }
        const fem::PdeType pdeType = electric ? fem::PdeType::ElectricTransfer : fem::PdeType::ThermalTransfer;
        // Electric and thermal records share this list, so the PDE type must match besides the
        // name.
        for (auto& record : conditions.material)
            if (record.base.identifier == conditionName && record.base.pdeType == pdeType) {
                record.rSquare = v;
                record.rSquareUnit = electric ? "ohm" : "K/(W*sq)";
                changed = true;
            }
    }
    return changed;
}

// Here the request's conditions are subdomain names. Several subdomains can be changed by one
// request, and a single hit makes the result true.
bool Modifier::modifyTransferParameter(const ChangeRequest& request, const std::string& group, const std::string& name,
                                       input::CouplingParameters& coupling) const
{
    using input::ElectricCouplingLaw;
    using input::ThermalCouplingLaw;
    const double v = request.value;
    bool changed = false;
    for (const auto& subdomainName : request.conditions) {
        for (auto& subdomain : coupling.subdomainCouplingParameters) {
            if (subdomain.subdomainName != subdomainName)
                continue;
            bool hit = false;
            // Parameters can be changed only for the law the subdomain uses: "Ohm" on a subdomain
            // with the diode model leaves hit false, so a sweep over an inactive law ends as an
            // unknown identifier instead of giving equal steps.
            switch (subdomain.electricCouplingLaw) {
            case ElectricCouplingLaw::Ohm:
                if (group == "Ohm")
                    hit = input::setLawField(input::ohmFields(), subdomain.ohmParameters, name, v);
                break;
            case ElectricCouplingLaw::MottGurney:
                if (group == "MottGurney")
                    hit = input::setLawField(input::mottGurneyFields(), subdomain.mottGurneyParameters, name, v);
                break;
            case ElectricCouplingLaw::DiodeModel:
                if (group == "DiodeModel")
                    hit = input::setLawField(input::diodeModelFields(), subdomain.diodeModelParameters, name, v);
                break;
            case ElectricCouplingLaw::MathExpression:
                if (group == "MathExpression")
                    for (auto& parameter : subdomain.mathExprParameters.parameters)
                        if (parameter.parametername == name) {
                            parameter.value = v;
                            hit = true;
                        }
                break;
            default: break;
            }
            // Thermal groups are tested apart from the switch because a subdomain has an electric
            // and a thermal law at the same time.
            if (subdomain.thermalCouplingLaw != ThermalCouplingLaw::None && group == "JouleHeating" &&
                input::setLawField(input::jouleHeatingFields(), subdomain.jouleHeatingParameters, name, v))
                hit = true;
            // These fields count just for the two full electrothermal couplings; under another
            // thermal law the request finds nothing.
            if ((subdomain.thermalCouplingLaw == ThermalCouplingLaw::FullElectrothermalCouplingOled ||
                 subdomain.thermalCouplingLaw == ThermalCouplingLaw::FullElectrothermalCouplingOpv) &&
                group == "ThermalToElectricCoupling") {
                if (input::setLawField(input::thermalToElectricCouplingFields(),
                                       subdomain.thermalToElectricCouplingParameters, name, v))
                    hit = true;
            }
            // The current efficiency depends on no coupling law, so each named subdomain accepts
            // it.
            if (group == "Luminance" && name == "CurrentEfficiency")
                hit = setUnit(subdomain.currentEfficiency, v);
            changed = changed || hit;
        }
    }
    return changed;
}

// Changes the parameters in place. The identifier's first piece, the request type and the number
// of pieces must all fit a branch; otherwise applied stays false and the call throws.
void Modifier::apply(input::SimulationParameters& parameters, const ChangeRequest& request) const
{
    using Type = ChangeRequest::Type;
    const auto p = splitString(request.identifier, ".");
    const std::size_t n = p.size();
    if (n == 0)
        throw std::logic_error("empty identifier");
    auto& top = parameters.topElectrode;
    auto& bottom = parameters.bottomElectrode;
    bool applied = false;

    if (p[0] == "Condition" && request.type == Type::Condition && n >= 3) {
        const Selection selected = selectElectrodes(request.target);
        // The fourth piece names an expression parameter, as k in
        // "Condition.Robin.ElExpressionParameter.k".
        const std::string expressionName = n >= 4 ? p[3] : std::string();
        // Only a record really changed counts: a name that matches nothing is an unknown
        // identifier on every target, not a step that silently runs unchanged.
        if (selected.top)
            applied = modifyCondition(request, p[1], p[2], expressionName, top.mesh.conditionParameters) || applied;
        // The call stands left of ||, so the bottom sheet is changed even if the top one already
        // was; with applied in front, target "both" would stop after the top.
        if (selected.bottom)
            applied = modifyCondition(request, p[1], p[2], expressionName, bottom.mesh.conditionParameters) || applied;
    } else if (p[0] == "Mesh" && request.type == Type::Mesh && n == 2) {
        if (p[1] == "ElementSize") {
            // Mesh requests go to both electrodes and do not read the target. Equal hmin and hmax
            // ask for one uniform element size.
            for (auto* electrode : {&top, &bottom}) {
                electrode->mesh.hmin = request.value;
                electrode->mesh.hmax = request.value;
            }
            applied = true;
        } else if (p[1] == "MeshRefinementIterations") {
            // Converted before the loop, so a refused value throws before either electrode is
            // changed.
            const int iterations = refinementIterations(request.value);
            for (auto* electrode : {&top, &bottom})
                electrode->mesh.meshRefinementParameters.meshRefinementIterations = iterations;
            applied = true;
        }
    } else if (p[0] == "Geometry" && request.type == Type::Geometry && n == 3 &&
               p[1] == "PredefinedGeometryParameter") {
        const std::string& key = p[2];
        const std::string& geometry = top.mesh.predefinedGeometryName;
        // The top electrode's geometry decides for both sheets whether the key exists and how its
        // value is to be treated.
        const auto description = meshing::describePredefinedGeometryParameter(geometry, key);
        if (description.valueKind == 0)
            throw std::runtime_error("Predefined geometry parameter " + key + " not found for predefined geometry " +
                                     geometry);
        double value = request.value;
        // Kind 2 is converted from metres to the mesh length unit, as the items carry no unit:
        // 0.032 m in a mesh measured in mm becomes 32. Other kinds are written as they come.
        if (description.valueKind == 2) {
            units::LengthUnit unit;
            unit.setValue(1.0, top.mesh.meshLengthUnit);
            value /= unit.getValueSI();
        }
        // Two separate results make sure that both lists are rewritten; joining the calls with ||
        // would skip the bottom one after a hit on top.
        const bool onTop = setPredefinedGeometryParameter(key, top.mesh.predefinedGeometryParameters, value);
        const bool onBottom = setPredefinedGeometryParameter(key, bottom.mesh.predefinedGeometryParameters, value);
        applied = onTop || onBottom;
    } else if (p[0] == "Electrode" && request.type == Type::Electrode && n >= 3) {
        const Selection selected = selectElectrodes(request.target);
        for (auto [electrode, chosen] : {std::pair{&top, selected.top}, std::pair{&bottom, selected.bottom}}) {
            if (!chosen)
                continue;
            // RSquare for the default subdomain goes to the material at index 0 of the electrode.
            auto& material = electrode->electricTransfer.getMaterialParameters(0);
            applied = modifyElectrode(request, p[1], p[2], material, electrode->thermalTransfer,
                                      electrode->mesh.conditionParameters) ||
                      applied;
        }
    } else if (p[0] == "CouplingElectric" && request.type == Type::CouplingElectric && n >= 3) {
        // The coupling lies in one record for the whole device, so the target is not read.
        applied = modifyTransferParameter(request, p[1], p[2], parameters.couplingElectric);
    }

    // Conditions get the longer message with the names asked for and those present. The target is
    // evaluated again here, because a request of another type skipped the branch above; an illegal
    // target then throws its own error.
    if (!applied && p[0] == "Condition" && n >= 3)
        throw unknownCondition(request, p[1], selectElectrodes(request.target), top.mesh.conditionParameters,
                               bottom.mesh.conditionParameters);
    if (!applied)
        throw unknownIdentifier(request);
}

} // namespace cmd
