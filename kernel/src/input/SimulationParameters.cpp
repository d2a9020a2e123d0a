#include "input/SimulationParameters.h"

#include "core/logging/LogService.h"

#include <algorithm>
#include <stdexcept>

namespace input {
namespace {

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

} // namespace

void SimulationParameters::validate() const
{
    try {
        if (topElectrode.enabled)
            topElectrode.validate();
        if (bottomElectrode.enabled)
            bottomElectrode.validate();
        couplingElectric.validate();
        timeIntegration.validate();
        characterizations.validate();
        for (const auto& sweep : sweeps)
            sweep.validate();
        checkMaterialLaws(topElectrode, couplingElectric);
        checkMaterialLaws(bottomElectrode, couplingElectric);
        fullModuleSimulation.validate();
    } catch (const std::invalid_argument& e) {
        const std::string message = std::string("invalid simulation input parameters - ") + e.what();
        logging::LogService::log(message);
        throw std::invalid_argument(message);
    }
    logging::LogService::log("successfully validated input parameters");
}

void SimulationParameters::copyTopMeshSettingsToBottom()
{
    if (!topElectrode.enabled || !bottomElectrode.enabled)
        return;
    const MeshParameters& top = topElectrode.mesh;
    MeshParameters bottom = bottomElectrode.mesh;
    bottom.meshSource = top.meshSource;
    bottom.meshFormatType = top.meshFormatType;
    bottom.meshPath = top.meshPath;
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
