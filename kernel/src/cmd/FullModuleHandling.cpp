#include "cmd/FullModuleHandling.h"

#include "input/SimulationParameters.h"
#include "units/LengthUnit.h"

namespace cmd {

namespace {

double toMetres(double value, const std::string& unit)
{
    units::LengthUnit length;
    length.setValue(value, unit);
    return length.getValueSI();
}

} // namespace

double getFullModuleArea(const input::SimulationParameters& parameters)
{
    const auto& module = parameters.fullModuleSimulation;
    return toMetres(module.width, module.unit) * toMetres(module.height, module.unit);
}

} // namespace cmd
