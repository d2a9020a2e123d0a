/*
 * Validates the whole simulation input and can align the bottom mesh with the top one. Validation
 * runs from the single parts to the checks that need several of them: electrodes, coupling, time
 * integration, characterizations and sweeps first, then material laws and thermal sheet
 * resistances, which compare electrodes with the coupling settings. The first
 * std::invalid_argument ends the run of checks, gets a common prefix, is logged and is thrown
 * again.
 */
#include "input/SimulationParameters.h"

#include "core/logging/LogService.h"
#include "input/KeywordTables.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace input {
namespace {

// Each material of the electrode must match a coupling subdomain by exact name; an electrode
// without materials passes. Subdomains that no material uses are not reported.
void checkMaterialLaws(const ElectrodeParameters& electrode, const CouplingParameters& coupling)
{
    const auto& subdomains = coupling.subdomainCouplingParameters;
    for (const auto& material : electrode.mesh.conditionParameters.material) {
        const bool found = std::any_of(subdomains.begin(), subdomains.end(), [&](const auto& subdomain) {
            return subdomain.subdomainName == material.base.identifier;
        });
        if (!found)
            throw std::invalid_argument("Electric coupling law not found for material " + material.base.identifier);
    }
}

// A generated mesh is refused before the sheet's own checks, which would take its conditions for
// those of an external mesh format; every enabled sheet is assembled with its sheet resistance,
// whatever the method.
void validateElectrode(const ElectrodeParameters& electrode, const std::string& name)
{
    if (!electrode.enabled)
        return;
    if (electrode.mesh.meshSource == MeshSource::Generate)
        throw std::invalid_argument("mesh generation from 'generate' is not in this kernel ('" + name +
                                    ".mesh.generate'): give the mesh as 'geometry' or 'import'");
    electrode.validate();
    // Only key 0 counts: entries stored under other keys do not satisfy this check.
    if (electrode.electricTransfer.materials.count(0) == 0)
        throw std::invalid_argument("no electric material parameters available for provided type - '" + name +
                                    ".electricTransfer' needs 'rSquare' or 'electrodeConductivity'");
}

// The heat equation of a sheet divides by its thermal sheet resistance, which has no usable default.
void checkThermalSheetResistance(const SimulationParameters& p)
{
    const CouplingMethod method = p.couplingElectric.method;
    // These three methods need no thermal sheet resistance, so an unset value is accepted for
    // them.
    if (method == CouplingMethod::None || method == CouplingMethod::Piccard || method == CouplingMethod::FullNewton)
        return;
    // a sweep of the thermal sheet resistance sets it in every step
    for (const auto& sweep : p.sweeps)
        if (sweep.id == "Electrode.ThermalTransfer.RSquare")
            return;
    // Turns the enum value back into the keyword of the input, so that the message shows the word
    // a user would write.
    std::string methodName;
    for (const auto& [keyword, value] : couplingMethodKeywords)
        if (value == method)
            methodName = keyword;
    const std::pair<const ElectrodeParameters*, const char*> sheets[] = {{&p.topElectrode, "topElectrode"},
                                                                          {&p.bottomElectrode, "bottomElectrode"}};
    for (const auto& [electrode, name] : sheets) {
        // single-thermal solves the temperature of the top sheet only
        if (!electrode->enabled || (method == CouplingMethod::SingleThermal && electrode != &p.topElectrode))
            continue;
        const double value = electrode->thermalTransfer.rThermal.getValueSI();
        // Refuses zero, negatives, infinity and NaN. The finite test is needed because infinity
        // alone would pass the comparison with zero.
        if (!(std::isfinite(value) && value > 0.0)) {
            std::ostringstream message;
            message << "'" << name << ".thermalTransfer.rThermal' must be > 0 for the method '" << methodName
                    << "' (is " << value << " K/(W*sq)" << (electrode->thermalTransfer.enabled ? "" : ", not given")
                    << "); it has no usable default";
            throw std::invalid_argument(message.str());
        }
    }
}

} // namespace

void SimulationParameters::validate() const
{
    // Only std::invalid_argument is caught here; another exception type leaves without the prefix
    // and without a log entry. A part that wants its error reported this way must throw that type,
    // as MeshParameters::validate does for a bad length unit.
    try {
        validateElectrode(topElectrode, "topElectrode");
        validateElectrode(bottomElectrode, "bottomElectrode");
        couplingElectric.validate();
        timeIntegration.validate();
        characterizations.validate();
        for (const auto& sweep : sweeps)
            sweep.validate();
        checkMaterialLaws(topElectrode, couplingElectric);
        checkMaterialLaws(bottomElectrode, couplingElectric);
        fullModuleSimulation.validate();
        checkThermalSheetResistance(*this);
    } catch (const std::invalid_argument& e) {
        // A theta of 0 gives "invalid simulation input parameters - 'theta' must be ]0:1] (is 0)".
        const std::string message = std::string("invalid simulation input parameters - ") + e.what();
        logging::LogService::log(message);
        throw std::invalid_argument(message);
    }
    logging::LogService::log("successfully validated input parameters");
}

void SimulationParameters::copyTopMeshSettingsToBottom()
{
    // With either sheet disabled, the bottom mesh keeps its own settings.
    if (!topElectrode.enabled || !bottomElectrode.enabled)
        return;
    const MeshParameters& top = topElectrode.mesh;
    // Starts from the bottom's own mesh, so fields not assigned below, such as zPosition and
    // conditionParameters, survive the write-back at the end. Copying the top mesh whole would
    // lose them.
    MeshParameters bottom = bottomElectrode.mesh;
    bottom.meshSource = top.meshSource;
    bottom.meshFormatType = top.meshFormatType;
    bottom.meshPath = top.meshPath;
    // Mesher settings are taken over only for a geometry; for an import the bottom keeps its own,
    // which validate does not look at.
    if (top.meshSource == MeshSource::Geometry) {
        bottom.meshTool = top.meshTool;
        bottom.hmin = top.hmin;
        bottom.hmax = top.hmax;
        bottom.geometryFormatType = top.geometryFormatType;
        bottom.maxnodes = top.maxnodes;
        bottom.predefinedGeometryParameters = top.predefinedGeometryParameters;
    }
    bottom.meshRefinementParameters = top.meshRefinementParameters;
    bottomElectrode.mesh = bottom;
}

} // namespace input
