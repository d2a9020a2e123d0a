#pragma once

namespace input {
class SimulationParameters;
}

namespace cmd {

// Area of the whole module in m^2: width times height of the full-module record.
double getFullModuleArea(const input::SimulationParameters& parameters);

} // namespace cmd
