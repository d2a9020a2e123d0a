/*
 * Simulates a module by solving a single cell for each requested cell count and scaling the
 * results afterwards. Preparation fixes the cell width and appends a sweep over the cell height,
 * whose steps reach Modifier as change requests. After the sweep, the cell count of a row is
 * worked back from its height and multiplied into the table. Both halves rest on n * cell + (n -
 * 1) * gap = height, so a change to one must be matched in the other.
 */
#include "cmd/FullModuleHandling.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "cmd/Modifier.h"
#include "cmd/SweepResult.h"
#include "core/GlobalDefinitions.h"
#include "fem/Vocabulary.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"
#include "units/LengthUnit.h"

namespace cmd {

namespace {

const std::string cellHeightId = "Geometry.PredefinedGeometryParameter.x2";
const std::string potentialPrefix = "Condition.Dirichlet.Potential";

double toMetres(double value, const std::string& unit)
{
    units::LengthUnit length;
    length.setValue(value, unit);
    return length.getValueSI();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Solves n * cell + (n - 1) * gap = height for n, with numerator and denominator divided by the
// cell height. Height 100, gap 2 and cell 32 give 3.1875 / 1.0625 = 3; rounding removes the
// floating-point remainder. The three lengths must share one unit.
double cellCount(double cellHeight, double gap, double height)
{
    return std::round(((gap + height) / cellHeight) / (gap / cellHeight + 1.0));
}

} // namespace

void prepareFullModuleSimulation(input::SimulationParameters& parameters)
{
    auto& topMesh = parameters.topElectrode.mesh;
    if (topMesh.geometryFormatType != input::GeometryFormatType::PredefinedGeom)
        throw std::logic_error("Full module simulation only works with predefined geometry");
    const auto& module = parameters.fullModuleSimulation;

    // Geometry items are bare numbers in the mesh length unit: 5 cm in a mesh measured in mm
    // becomes 0.05 / 0.001 = 50.
    const double width = toMetres(module.width, module.unit) / toMetres(1.0, topMesh.meshLengthUnit);
    for (auto& item : topMesh.predefinedGeometryParameters) {
        const auto pieces = splitString(item, "=");
        if (pieces.size() == 2 && pieces[0] == "x1")
            item = "x1=" + formatWith17Digits(width);
    }
    // The height sweep writes to both sheets, so both must hold the same items.
    parameters.bottomElectrode.mesh.predefinedGeometryParameters = topMesh.predefinedGeometryParameters;

    std::vector<double> heights;
    // n cells leave n - 1 gaps: height 100 and gap 2 give cells of 100, 49 and 32 for n = 1, 2 and
    // 3.
    for (const int n : module.cellCounts)
        heights.push_back(toMetres((module.height - (n - 1) * module.gapsize) / n, module.unit));

    input::SweepParameters sweep;
    sweep.id = cellHeightId;
    sweep.unit = "m";
    sweep.target = "both";
    sweep.setValues(heights);
    if (!heights.empty()) {
        // The heights are unevenly spaced, so the step is just their mean distance: 100, 49, 32
        // give (32 - 100) / 2 = -34.
        sweep.range.start = heights.front();
        sweep.range.end = heights.back();
        // One cell count has no step; the sweep runs from its values anyway.
        sweep.range.step = heights.size() > 1 ? (sweep.range.end - sweep.range.start) / (heights.size() - 1) : 0.0;
    }
    parameters.sweeps.push_back(sweep);
}

// Call it once per result: the columns are multiplied in place, and a second call would multiply
// them again.
void processFullModuleSweepResult(const input::SimulationParameters& parameters, SweepResult& result,
                                  SimulationInfo* simulationInfo)
{
    const auto& module = parameters.fullModuleSimulation;
    const double height = toMetres(module.height, module.unit);
    const double gap = toMetres(module.gapsize, module.unit);
    if (result.parameterColumns.empty() || result.characterizationColumns.empty())
        return;
    const std::size_t rows = result.parameterColumns.begin()->second.size();

    std::vector<double> counts;
    for (const auto& [key, column] : result.parameterColumns)
        if (startsWith(key, cellHeightId))
            for (std::size_t i = 0; i < rows && i < column.size(); ++i)
                counts.push_back(cellCount(column[i], gap, height));

    // Entry i of counts belongs to row i; without a cell-height column counts is empty and the
    // columns stay as they are.
    const auto scale = [&counts](std::vector<double>& column) {
        for (std::size_t i = 0; i < column.size() && i < counts.size(); ++i)
            column[i] *= counts[i];
    };
    for (auto& [key, column] : result.parameterColumns)
        if (startsWith(key, potentialPrefix))
            scale(column);
    for (const auto quantity : {fem::CharacterizationQuantity::DissipationTopElectrode,
                                fem::CharacterizationQuantity::DissipationBottomElectrode})
        if (auto it = result.characterizationColumns.find(quantity); it != result.characterizationColumns.end())
            scale(it->second);

    if (!simulationInfo)
        return;
    FullModuleHandlingInfo info;
    info.width = module.width;
    info.height = module.height;
    info.gapsize = module.gapsize;
    info.unit = module.unit;
    info.rangeStart = module.cellCountRange.start;
    info.rangeEnd = module.cellCountRange.end;
    info.rangeStep = module.cellCountRange.step;
    simulationInfo->addFullModuleHandlingInfo(info);
    // Runs after the sweep on one thread: the step records are changed in place.
    for (auto& step : simulationInfo->sweepStepInfos)
        for (const auto& request : step.changeRequests)
            if (request.identifier == cellHeightId) {
                step.fullModuleHandlingSweepDetails.push_back(
                    {request.extendedId, 1.0, cellCount(request.value, gap, height)});
                break;
            }
}

double getFullModuleArea(const input::SimulationParameters& parameters)
{
    return parameters.fullModuleSimulation.getArea();
}

} // namespace cmd
