#pragma once

#include <ostream>
#include <string>
#include <vector>

class SimulationInfo;

namespace input {
class SimulationParameters;
}

namespace characterization {

struct SweepTable;

// Maximum power point, open-circuit voltage, short-circuit current and fill factor of the J-V
// curves of a potential sweep: one curve per combination of the other swept parameters.
class CharacterizationFindMPP {
public:
    CharacterizationFindMPP(const input::SimulationParameters* parameters, SimulationInfo* simulationInfo);
    virtual ~CharacterizationFindMPP() = default;

    void setup(const SweepTable& result);
    // Writes the report block with the stream's own number format and records every curve.
    void write(std::ostream& out);

    // One curve: discrete and spline-interpolated maximum power point (argument and power),
    // open-circuit voltage and short-circuit current. Outputs left at 0 were not found.
    static void evaluateCurve(const std::vector<double>& voltages, const std::vector<double>& currents, double& vMpp,
                              double& pMpp, double& vMppInterpolated, double& pMppInterpolated, double& voc,
                              double& vocInterpolated, double& isc, double& iscInterpolated);

    // |P| / (Isc * Voc); 0 when Voc or Isc is 0.
    static double fillFactor(double power, double voc, double isc);

    bool valid = false;
    std::vector<double> voltages;
    std::vector<double> currents;
    std::vector<double> areas;
    std::vector<std::string> parameterNames;
    std::vector<std::vector<double>> combinations;
    std::vector<std::vector<int>> combinationRows;
    std::vector<std::string> stepPaths;
    std::vector<std::vector<std::string>> combinationStepPaths;
    std::vector<bool> rowValid;
    const input::SimulationParameters* parameters = nullptr;
    SimulationInfo* simulationInfo = nullptr;
};

} // namespace characterization
