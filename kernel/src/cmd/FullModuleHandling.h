#pragma once

class SimulationInfo;

namespace input {
class SimulationParameters;
}

namespace cmd {

class SweepResult;

// Turns the run into a sweep of one cell's height over the requested cell counts: the cell is
// the top electrode's predefined geometry with the module width as "x1".
void prepareFullModuleSimulation(input::SimulationParameters& parameters);

// Scales the sweep table to the series-connected module (potential and electrode dissipation
// times the cell count of the row) and records how each step maps to a cell count.
void processFullModuleSweepResult(const input::SimulationParameters& parameters, SweepResult& result,
                                  SimulationInfo* simulationInfo);

// Area of the whole module in m^2: width times height of the full-module record.
double getFullModuleArea(const input::SimulationParameters& parameters);

} // namespace cmd
