/*
 * Reduces the rows of a potential sweep to the key figures of solar cell curves. setup() copies
 * voltages, currents and areas out of the sweep table, groups the rows by the values of the other
 * swept parameters and sets valid; write() then passes the valid rows of each group through
 * evaluateCurve(), prints the figures and hands a record to SimulationInfo. setup() has to run
 * first, because write() reads the member vectors it fills. Power is voltage times current and the
 * maximum power point is its minimum, so delivered power counts as negative.
 */
#include "characterization/CharacterizationFindMPP.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>

#include "characterization/SweepTable.h"
#include "fem/Vocabulary.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"
#include "interpolation/SplineInterpolation.h"

namespace characterization {

using namespace fem;

namespace {

// Compared as a prefix, so a key that carries further text after it still counts as a potential
// column.
const std::string potentialPrefix = "Condition.Dirichlet.Potential";

// The spline through the converged points needs three of them.
constexpr std::size_t minimumInterpolatedPoints = 3;
const std::string notInterpolated = "not found (fewer than 3 converged points)";

// The result is NaN if the spline writes no value, so a failed evaluation cannot pass for a real
// current.
double splineValue(const interpolation::SplineInterpolation& spline, double at)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    spline.evaluate(at, value);
    return value;
}

double splineSlope(const interpolation::SplineInterpolation& spline, double at)
{
    double slope = std::numeric_limits<double>::quiet_NaN();
    spline.evaluateDerivative(at, slope);
    return slope;
}

// Each search owns its spline, so the objects stay valid whatever the caller does with its own.
struct PowerObjective {
    interpolation::SplineInterpolation spline;
    double operator()(double v) const { return v * splineValue(spline, v); }
};

// Returns the value and the slope together, the pair that Boost's Newton iteration expects from
// its functor.
struct CurrentRoot {
    interpolation::SplineInterpolation spline;
    std::pair<double, double> operator()(double v) const { return {splineValue(spline, v), splineSlope(spline, v)}; }
};

// Zero is a sign of its own, so a sample lying exactly on the axis already counts as a change of
// sign. The test comes before signbit, which would otherwise tell -0.0 from 0.0.
int currentSign(double current)
{
    if (current == 0.0)
        return 0;
    return std::signbit(current) ? -1 : 1;
}

} // namespace

// Both pointers are stored without ownership and may be null: without parameters no module area is
// applied, without simulationInfo no step paths are gathered and no records are stored.
CharacterizationFindMPP::CharacterizationFindMPP(const input::SimulationParameters* parameters,
                                                 SimulationInfo* simulationInfo)
    : parameters(parameters), simulationInfo(simulationInfo)
{
}

// The magnitude is taken because delivered power is negative here: power -1.2 with voc 0.6 and isc
// 3 gives 1.2 / 1.8, about 0.67. The zero test keeps a figure that was not found from causing a
// division by zero.
double CharacterizationFindMPP::fillFactor(double power, double voc, double isc)
{
    if (voc == 0.0 || isc == 0.0)
        return 0.0;
    return std::abs(power / (isc * voc));
}

// Works in four stages on a sorted copy: discrete minimum of the power, its spline refinement, the
// two axis crossings by straight lines, then their spline refinement. For voltages 0, 0.2, 0.4,
// 0.6 and currents -3, -3, -2, 1 the powers are 0, -0.6, -0.8, 0.6, so vMpp is 0.4 and pMpp is
// -0.8; isc is 3 and voc is 0.4 + 2 * 0.2 / 3, about 0.533.
void CharacterizationFindMPP::evaluateCurve(const std::vector<double>& voltagesIn,
                                            const std::vector<double>& currentsIn, double& vMpp, double& pMpp,
                                            double& vMppInterpolated, double& pMppInterpolated, double& voc,
                                            double& vocInterpolated, double& isc, double& iscInterpolated)
{
    vMpp = pMpp = vMppInterpolated = pMppInterpolated = voc = vocInterpolated = isc = iscInterpolated = 0.0;
    // Surplus entries of the longer vector are ignored; an empty curve leaves each output at 0.
    const std::size_t n = std::min(voltagesIn.size(), currentsIn.size());
    if (n == 0)
        return;

    std::vector<std::pair<double, double>> points(n);
    for (std::size_t i = 0; i < n; ++i)
        points[i] = {voltagesIn[i], currentsIn[i]};
    // The neighbour lookups and both crossing searches below need ascending voltages, whatever
    // order the sweep ran in. Pairs are sorted so that each current stays with its voltage.
    std::sort(points.begin(), points.end(),
              [](const std::pair<double, double>& a, const std::pair<double, double>& b) { return a.first < b.first; });
    std::vector<double> v(n);
    std::vector<double> current(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = points[i].first;
        current[i] = points[i].second;
    }

    // Discrete point: the first of equal minima wins.
    double minimum = std::numeric_limits<double>::max();
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double power = v[i] * current[i];
        // A NaN power fails this comparison and is therefore passed over.
        if (power < minimum) {
            minimum = power;
            k = i;
        }
    }
    vMpp = v[k];
    pMpp = minimum;

    // This limit has to agree with minimumInterpolatedPoints, by which write() decides whether to
    // print the interpolated figures.
    if (n >= 3) {
        PowerObjective objective;
        if (objective.spline.init(v, current) && objective.spline.isInitialized()) {
            // The search interval spans the samples on either side of the discrete minimum and is
            // cut off at the ends of the curve. With k = 2 in voltages 0, 0.2, 0.4, 0.6 it is 0.2
            // to 0.6; with k = 0 it would be 0 to 0.2.
            const double a = k == 0 ? v.front() : v[k - 1];
            const double b = k == n - 1 ? v.back() : v[k + 1];
            std::uintmax_t iterations = 100;
            // 26 bits is about half the precision of a double, which is as finely as a minimum can
            // be located from function values. Boost takes the iteration count as a limit and
            // overwrites it with the number used, so it must be a variable.
            const auto found = boost::math::tools::brent_find_minima(objective, a, b, 26, iterations);
            vMppInterpolated = found.first;
            pMppInterpolated = found.second;
        }
    }

    // Short-circuit current: the line between the samples on both sides of V = 0.
    bool iscFound = false;
    {
        std::size_t last = 0;
        std::size_t first = 0;
        bool firstSet = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (v[i] < 0.0)
                last = i;
            else if (!firstSet) {
                first = i;
                firstSet = true;
            }
        }
        // Holds only if a negative voltage is followed by one at or above 0. For voltages -0.1 and
        // 0.1 with currents -3.1 and -2.9 the line gives -2.9 - 0.2 / 0.2 * 0.1, so isc is 3. A
        // curve that starts exactly at 0 takes the other branch, and one wholly on one side of 0
        // has no isc.
        if (first > last && first > 0) {
            if (v[first] == 0.0)
                isc = std::abs(current[first]);
            else
                isc = std::abs(current[first] - (current[first] - current[last]) / (v[first] - v[last]) * v[first]);
            iscFound = true;
        } else if (v.front() == 0.0) {
            isc = std::abs(current.front());
            iscFound = true;
        }
    }

    // Open-circuit voltage: the first change of sign from the first point on; later changes
    // (a noisy or kinked curve) must not widen the bracket.
    bool vocFound = false;
    double vocCrossing = 0.0;
    std::size_t vocLast = 0;
    std::size_t vocFirst = 0;
    {
        // The reference is the sign of the lowest voltage's current. If that current is 0, the
        // next nonzero sample ends the bracket and the line formula yields the first voltage
        // itself.
        const int s0 = currentSign(current.front());
        for (std::size_t i = 1; i < n; ++i) {
            if (currentSign(current[i]) != s0) {
                vocFirst = i;
                vocLast = i - 1;
                break;
            }
        }
        // Both indices are still 0 when no sign change was seen, and voc then stays 0.
        if (vocFirst > vocLast && vocFirst > 0) {
            // In the other branch the two currents have different signs, so their difference in
            // the denominator is not 0.
            if (current[vocFirst] == 0.0)
                vocCrossing = v[vocFirst];
            else
                vocCrossing =
                    v[vocLast] - current[vocLast] * (v[vocFirst] - v[vocLast]) / (current[vocFirst] - current[vocLast]);
            voc = std::abs(vocCrossing);
            vocFound = true;
        }
    }

    if (n >= 3) {
        CurrentRoot root;
        if (root.spline.init(v, current) && root.spline.isInitialized()) {
            // iscFound means that the samples reach V = 0, so the spline is not extrapolated here.
            if (iscFound)
                iscInterpolated = std::abs(splineValue(root.spline, 0.0));
            if (vocFound) {
                std::uintmax_t iterations = 20;
                // The signed crossing lies inside the bracket; its magnitude would not for a negative Voc.
                const double guess = vocCrossing;
                // The two samples around the sign change bound the iteration, so Newton steps
                // cannot run off to another crossing of the spline.
                vocInterpolated = std::abs(
                    boost::math::tools::newton_raphson_iterate(root, guess, v[vocLast], v[vocFirst], 31, iterations));
            }
        }
    }
}

// Rows with equal values of the other parameters form one curve: a second parameter running 300,
// 300, 320, 320 gives combinations {300} and {320} with rows {0, 1} and {2, 3}. All members are
// refilled, so the object can be set up again with another table.
void CharacterizationFindMPP::setup(const SweepTable& result)
{
    parameterNames.clear();
    voltages.clear();
    std::vector<const std::vector<double>*> otherColumns;
    int potentialColumns = 0;
    for (const auto& [key, column] : result.parameterColumns) {
        if (key.compare(0, potentialPrefix.size(), potentialPrefix) == 0) {
            // With several potential columns the last one stays in voltages, but the count then
            // makes valid false.
            ++potentialColumns;
            voltages = column;
        } else {
            parameterNames.push_back(key);
            otherColumns.push_back(&column);
        }
    }

    combinations.clear();
    combinationRows.clear();
    // Exact comparison, looked up in a map so that many curves stay linear; a NaN starts a
    // combination of its own every time.
    std::map<std::vector<double>, std::size_t> groupOf;
    const auto hasNaN = [](const std::vector<double>& values) {
        return std::any_of(values.begin(), values.end(), [](double x) { return std::isnan(x); });
    };
    // Without other swept parameters combinations stays empty, which write() takes as one single
    // curve.
    if (!otherColumns.empty()) {
        const std::size_t rows = otherColumns.front()->size();
        for (std::size_t r = 0; r < rows; ++r) {
            std::vector<double> combination;
            combination.reserve(otherColumns.size());
            for (const auto* column : otherColumns)
                combination.push_back(column->at(r));
            std::size_t g = combinations.size();
            // NaN has no place in the ordering of the map's keys, so such a combination must not
            // be inserted there.
            if (!hasNaN(combination)) {
                const auto [it, added] = groupOf.emplace(combination, g);
                g = it->second;
                if (!added) {
                    combinationRows[g].push_back(static_cast<int>(r));
                    continue;
                }
            }
            combinations.push_back(combination);
            combinationRows.emplace_back(1, static_cast<int>(r));
        }
    }

    currents.clear();
    areas.clear();
    if (auto it = result.characterizationColumns.find(CharacterizationQuantity::SourceCurrentTopElectrode);
        it != result.characterizationColumns.end())
        currents = it->second;
    if (auto it = result.characterizationColumns.find(CharacterizationQuantity::ElectrodeArea);
        it != result.characterizationColumns.end())
        areas = it->second;

    // Rows for which the table holds no flag stay invalid.
    rowValid.assign(currents.size(), false);
    for (std::size_t r = 0; r < currents.size() && r < result.rowValid.size(); ++r)
        rowValid[r] = result.rowValid[r];

    stepPaths.clear();
    combinationStepPaths.clear();
    if (simulationInfo) {
        combinationStepPaths.assign(combinations.size(), {});
        for (const auto& step : simulationInfo->sweepStepInfos) {
            stepPaths.push_back(step.path);
            if (combinations.empty())
                continue;
            // The step's value of each other parameter; a step without one belongs to no curve.
            std::vector<double> combination;
            combination.reserve(parameterNames.size());
            for (const auto& name : parameterNames) {
                const auto request =
                    std::find_if(step.changeRequests.begin(), step.changeRequests.end(),
                                 [&](const ChangeRequestInfo& candidate) { return candidate.extendedId == name; });
                // Stopping at the first absent parameter leaves the combination short, and the
                // size test below then drops the step.
                if (request == step.changeRequests.end())
                    break;
                combination.push_back(request->value);
            }
            if (combination.size() != parameterNames.size())
                continue;
            // Parameter names and columns were collected in the same order, so this key lines up
            // with those built from the rows. The values must match exactly.
            if (const auto group = groupOf.find(combination); group != groupOf.end())
                combinationStepPaths[group->second].push_back(step.path);
        }
    }

    // The lengths must agree because write() uses one row index for voltages, currents and areas.
    valid = potentialColumns == 1 && !voltages.empty() && !currents.empty() && !areas.empty() &&
            voltages.size() == currents.size() && currents.size() == areas.size();
}

namespace {

struct CurveFigures {
    double vMpp = 0.0, pMpp = 0.0, vMppInterpolated = 0.0, pMppInterpolated = 0.0;
    double voc = 0.0, vocInterpolated = 0.0, isc = 0.0, iscInterpolated = 0.0;
};

CurveFigures evaluate(const std::vector<double>& v, const std::vector<double>& i)
{
    CurveFigures f;
    CharacterizationFindMPP::evaluateCurve(v, i, f.vMpp, f.pMpp, f.vMppInterpolated, f.pMppInterpolated, f.voc,
                                           f.vocInterpolated, f.isc, f.iscInterpolated);
    return f;
}

// Both details are filled by position: voltage, power, power per area, fill factor, voc, isc. For
// a curve with fewer than three points the interpolated figures in the record are 0, while the
// printed report says they were not found.
SolarCellCharacterizationData makeRecord(const std::vector<std::string>& paths, const CurveFigures& f, double area)
{
    SolarCellCharacterizationData data;
    data.paths = paths;
    data.discreteDetail = {f.vMpp, f.pMpp, f.pMpp / area, CharacterizationFindMPP::fillFactor(f.pMpp, f.voc, f.isc),
                           f.voc,  f.isc};
    data.interpolatedDetail = {
        f.vMppInterpolated,
        f.pMppInterpolated,
        f.pMppInterpolated / area,
        CharacterizationFindMPP::fillFactor(f.pMppInterpolated, f.vocInterpolated, f.iscInterpolated),
        f.vocInterpolated,
        f.iscInterpolated};
    return data;
}

} // namespace

// Prints either two lines for a single curve or a table with one line per combination, using valid
// rows only. Each curve written is also recorded when simulationInfo is set, so a second call adds
// the records again.
void CharacterizationFindMPP::write(std::ostream& out)
{
    // Curves that lost steps say so; a complete sweep keeps its lines as they were.
    const bool stepsLeftOut =
        std::find(rowValid.begin(), rowValid.end(), false) != rowValid.end() || rowValid.size() < voltages.size();
    const auto fromSteps = [](std::size_t used, std::size_t all) {
        return "from " + std::to_string(used) + " of " + std::to_string(all) + " steps";
    };

    if (combinations.empty()) {
        std::vector<double> v;
        std::vector<double> i;
        for (std::size_t r = 0; r < rowValid.size() && r < voltages.size(); ++r)
            if (rowValid[r]) {
                v.push_back(voltages[r]);
                i.push_back(currents[r]);
            }
        if (v.empty() || areas.empty())
            return;
        const CurveFigures f = evaluate(v, i);
        const double area = areas.front();
        const std::string source = stepsLeftOut ? "\t(" + fromSteps(v.size(), voltages.size()) + ")" : "";
        out << "\n";
        out << "Maximum Power Point (discrete): " << f.vMpp << "\t"
            << "(power: " << f.pMpp << " W, power/area: " << f.pMpp / area << " W/m2)" << source << "\n";
        out << "Maximum Power Point (interpolated): ";
        if (v.size() < minimumInterpolatedPoints)
            out << notInterpolated;
        else
            out << f.vMppInterpolated << "\t"
                << "(power: " << f.pMppInterpolated << " W, power/area: " << f.pMppInterpolated / area << " W/m2)";
        out << source << "\n";
        if (simulationInfo)
            simulationInfo->addSolarCellCharacterizationData(makeRecord(stepPaths, f, area));
        return;
    }

    // For a full module the power is related to the module's area instead of the electrode area
    // found in the rows.
    const bool fullModule = parameters && parameters->fullModuleSimulation.enabled;
    const double moduleArea = fullModule ? parameters->fullModuleSimulation.getArea() : 0.0;
    out << "\n";
    for (const auto& name : parameterNames)
        out << name << "\t";
    out << "Maximum Power Point (discrete)\tPower (W)\tPower/area (W/m2)\tMaximum Power Point (interpolated)\tPower "
           "(W)\tPower/area (W/m2)"
        << (stepsLeftOut ? "\tSteps" : "") << "\n";
    for (std::size_t g = 0; g < combinations.size(); ++g) {
        std::vector<double> v;
        std::vector<double> i;
        double area = 0.0;
        for (const int r : combinationRows[g]) {
            const auto row = static_cast<std::size_t>(r);
            if (row < rowValid.size() && row < voltages.size() && rowValid[row]) {
                v.push_back(voltages[row]);
                i.push_back(currents[row]);
                // Each valid row overwrites the area, so the last one of the curve counts.
                area = areas[row];
            }
        }
        // A combination without a valid step gets neither a line nor a record.
        if (v.empty())
            continue;
        if (fullModule)
            area = moduleArea;
        const CurveFigures f = evaluate(v, i);
        for (const double value : combinations[g])
            out << value << "\t";
        out << f.vMpp << "\t" << f.pMpp << "\t" << f.pMpp / area << "\t";
        // The two dashes stand in for power and power per area, which keeps the columns aligned.
        if (v.size() < minimumInterpolatedPoints)
            out << notInterpolated << "\t-\t-";
        else
            out << f.vMppInterpolated << "\t" << f.pMppInterpolated << "\t" << f.pMppInterpolated / area;
        if (stepsLeftOut)
            out << "\t" << fromSteps(v.size(), combinationRows[g].size());
        out << "\n";
        if (simulationInfo)
            simulationInfo->addSolarCellCharacterizationData(makeRecord(
                g < combinationStepPaths.size() ? combinationStepPaths[g] : std::vector<std::string>{}, f, area));
    }
}

} // namespace characterization
