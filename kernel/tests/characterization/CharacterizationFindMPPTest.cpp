/*
 * Checks how the maximum power point, open-circuit voltage, short-circuit current and fill factor
 * are obtained from current-voltage curves. The first tests pass bare point lists to evaluateCurve
 * and compare discrete figures, worked out from the points, with figures from a spline. The later
 * ones feed sweep tables through setup and then write, checking the validity flag, the text and
 * the records left in SimulationInfo. Generated current is negative, so the maximum power point is
 * the smallest product of voltage and current.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "characterization/CharacterizationFindMPP.h"
#include "characterization/SweepTable.h"
#include "fem/Vocabulary.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"

namespace {

using characterization::CharacterizationFindMPP;
using fem::CharacterizationQuantity;

// Starts at -1 because 0 is the value reported for a figure that was not found: an output that
// evaluateCurve left unwritten would show as -1 and fail the comparisons with 0.
struct Figures {
    double vMpp = -1, pMpp = -1, vMppI = -1, pMppI = -1, voc = -1, vocI = -1, isc = -1, iscI = -1;
};

Figures evaluate(const std::vector<double>& v, const std::vector<double>& i)
{
    Figures f;
    CharacterizationFindMPP::evaluateCurve(v, i, f.vMpp, f.pMpp, f.vMppI, f.pMppI, f.voc, f.vocI, f.isc, f.iscI);
    return f;
}

// The same five points as the shuffled input of SolarCellCurve, in ascending voltage, so the table
// tests can expect the same figures.
const std::vector<double> curveV = {-0.2, 0.0, 0.2, 0.4, 0.6};
const std::vector<double> curveI = {-0.01, -0.01, -0.009, -0.006, 0.002};

TEST(CharacterizationFindMPP, SolarCellCurve)
{
    // Shuffled input: the evaluation sorts by voltage first.
    const Figures f = evaluate({0.4, -0.2, 0.6, 0.0, 0.2}, {-0.006, -0.01, 0.002, -0.01, -0.009});
    // The products in voltage order are 0.002, 0, -0.0018, -0.0024 and 0.0012; the smallest
    // belongs to 0.4 V.
    EXPECT_DOUBLE_EQ(f.vMpp, 0.4);
    EXPECT_DOUBLE_EQ(f.pMpp, -0.0024);
    EXPECT_DOUBLE_EQ(f.isc, 0.01);
    // Linear interpolation between the points around the sign change: 0.4 + 0.2 * 0.006 / 0.008 =
    // 0.55.
    EXPECT_NEAR(f.voc, 0.55, 1e-15);
    // The fill factor is positive although the power is negative: 0.0024 / (0.55 * 0.01) =
    // 0.436364.
    EXPECT_NEAR(CharacterizationFindMPP::fillFactor(f.pMpp, f.voc, f.isc), 0.436364, 1e-6);

    // The spline places the minimum between the sampled voltages and makes it deeper than the best
    // sample, -2.514e-3 against -2.4e-3. The short-circuit current stays at 0.01 because 0 V is
    // itself a sample.
    EXPECT_NEAR(f.vMppI, 0.35296, 1e-5);
    EXPECT_NEAR(f.pMppI, -2.514071e-3, 1e-9);
    EXPECT_NEAR(f.vocI, 0.556314, 1e-6);
    EXPECT_NEAR(f.iscI, 0.01, 1e-15);
    EXPECT_NEAR(CharacterizationFindMPP::fillFactor(f.pMppI, f.vocI, f.iscI), 0.45192, 1e-5);
}

TEST(CharacterizationFindMPP, TwoPointsGiveOnlyTheDiscreteFigures)
{
    // The discrete figures need no spline: the products are 0 and 0.0012, so the minimum is at 0
    // V, and the line between the points crosses zero at 0.6 * 0.01 / 0.012 = 0.5.
    const Figures f = evaluate({0.0, 0.6}, {-0.01, 0.002});
    EXPECT_DOUBLE_EQ(f.vMpp, 0.0);
    EXPECT_DOUBLE_EQ(f.pMpp, 0.0);
    EXPECT_DOUBLE_EQ(f.isc, 0.01);
    EXPECT_NEAR(f.voc, 0.5, 1e-15);
    // With fewer than three points the interpolated figures are written as 0, not left at their
    // initial -1, and fillFactor returns 0 for them instead of dividing by zero.
    EXPECT_EQ(f.vMppI, 0.0);
    EXPECT_EQ(f.pMppI, 0.0);
    EXPECT_EQ(f.vocI, 0.0);
    EXPECT_EQ(f.iscI, 0.0);
    EXPECT_EQ(CharacterizationFindMPP::fillFactor(f.pMppI, f.vocI, f.iscI), 0.0);
}

TEST(CharacterizationFindMPP, EqualProductsTheFirstAfterSortingWins)
{
    // 0.2 * -0.01 and 0.4 * -0.005 are both -0.002.
    const Figures f = evaluate({0.4, 0.2, 0.0}, {-0.005, -0.01, -0.011});
    EXPECT_DOUBLE_EQ(f.vMpp, 0.2);
    EXPECT_DOUBLE_EQ(f.pMpp, -0.002);
}

TEST(CharacterizationFindMPP, OpenCircuitVoltageStopsAtTheFirstSignChange)
{
    // The current crosses zero between 0.4 and 0.6, dips back below and rises again; the Voc is
    // the first crossing, the spline root stays inside that first bracket.
    const Figures f = evaluate({0.0, 0.2, 0.4, 0.6, 0.8, 1.0}, {-0.01, -0.008, -0.002, 0.002, -0.001, 0.01});
    // Halfway between 0.4 and 0.6, since the currents there are -0.002 and 0.002. The later sign
    // changes, in 0.6 to 0.8 and 0.8 to 1.0, must not be picked.
    EXPECT_NEAR(f.voc, 0.5, 1e-12);
    EXPECT_GT(f.vocI, 0.4);
    EXPECT_LT(f.vocI, 0.6);
}

TEST(CharacterizationFindMPP, CurvesWithoutZeroCrossings)
{
    struct Case {
        std::vector<double> v, i;
        double isc, voc;
    };
    // The open-circuit voltages follow from the last two points: 0.2 + 0.1 * 0.009 / 0.01 = 0.29
    // and 0.2 + 0.2 * 0.009 / 0.01 = 0.38.
    const std::vector<Case> cases = {
        {{0.1, 0.2, 0.3}, {-0.01, -0.009, 0.001}, 0.0, 0.29},    // no V = 0: no Isc
        {{0.0, 0.2, 0.4}, {-0.01, -0.009, 0.001}, 0.01, 0.38},   // first V exactly 0
        {{-0.2, 0.0, 0.2}, {-0.01, -0.009, -0.008}, 0.009, 0.0}, // no sign change: no Voc
    };
    for (const auto& c : cases) {
        const Figures f = evaluate(c.v, c.i);
        EXPECT_NEAR(f.isc, c.isc, 1e-15);
        EXPECT_NEAR(f.voc, c.voc, 1e-12);
        // A figure missing from the discrete set must be missing from the spline set as well: the
        // spline is not extrapolated to find it.
        if (c.isc == 0.0)
            EXPECT_EQ(f.iscI, 0.0);
        if (c.voc == 0.0)
            EXPECT_EQ(f.vocI, 0.0);
        // An open-circuit voltage of 0 gives a fill factor of 0 whatever the current, as the
        // quotient would have no finite value.
        EXPECT_EQ(CharacterizationFindMPP::fillFactor(f.pMpp, 0.0, f.isc), 0.0);
    }
}

TEST(CharacterizationFindMPP, MinimumAtTheLowestVoltageSearchesTheFirstInterval)
{
    // The smallest product is at the first point, which has no left neighbour, so the spline
    // search is confined to 0 to 0.1 V.
    const Figures f = evaluate({0.0, 0.1, 0.2}, {0.0, 0.5, 1.0}); // products 0, 0.05, 0.2
    EXPECT_DOUBLE_EQ(f.vMpp, 0.0);
    EXPECT_GE(f.vMppI, 0.0);
    EXPECT_LE(f.vMppI, 0.1);
}

// Five converged rows in which the top anode potential is the only parameter column, which makes
// the table a single curve. The area is the same in each row.
characterization::SweepTable singleCurveResult()
{
    characterization::SweepTable result;
    result.parameterColumns["Condition.Dirichlet.Potential_top_anode"] = curveV;
    result.characterizationColumns[CharacterizationQuantity::SourceCurrentTopElectrode] = curveI;
    result.characterizationColumns[CharacterizationQuantity::ElectrodeArea] = std::vector<double>(5, 1e-4);
    result.rowValid.assign(5, true);
    return result;
}

TEST(CharacterizationFindMPP, SingleCurveReportAndRecord)
{
    SimulationInfo info;
    // The steps carry no change requests, and there are two of them for five rows; with a single
    // curve the record simply lists the path of each step.
    info.addSweepStepInfo({"out/sweep_1", {}, {}});
    info.addSweepStepInfo({"out/sweep_2", {}, {}});
    CharacterizationFindMPP mpp(nullptr, &info);
    mpp.setup(singleCurveResult());
    ASSERT_TRUE(mpp.valid);
    std::ostringstream out;
    out << std::scientific << std::setprecision(6);
    mpp.write(out);
    EXPECT_EQ(out.str().substr(0, 1), "\n");
    // No simulation parameters are given, so the area comes from the table: -0.0024 W / 1e-4 m2 =
    // -24 W/m2.
    EXPECT_NE(out.str().find("Maximum Power Point (discrete): 4.000000e-01\t(power: -2.400000e-03 W, power/area: "
                             "-2.400000e+01 W/m2)\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("Maximum Power Point (interpolated): 3.529"), std::string::npos) << out.str();

    ASSERT_EQ(info.solarCellCharacterizationData.size(), 1u);
    const auto& record = info.solarCellCharacterizationData.front();
    EXPECT_EQ(record.paths, (std::vector<std::string>{"out/sweep_1", "out/sweep_2"}));
    EXPECT_DOUBLE_EQ(record.discreteDetail.maximumPowerPerArea, -24.0);
    EXPECT_NEAR(record.discreteDetail.fillFactor, 0.436364, 1e-6);
    EXPECT_NEAR(record.discreteDetail.openCircuitVoltage, 0.55, 1e-15);
    EXPECT_DOUBLE_EQ(record.discreteDetail.shortCircuitCurrent, 0.01);
    EXPECT_NEAR(record.interpolatedDetail.fillFactor, 0.45192, 1e-5);
    EXPECT_NEAR(record.interpolatedDetail.openCircuitVoltage, 0.556314, 1e-6);
}

// Separates two outcomes: a table that cannot be read as curves leaves valid false, while a
// readable table without converged rows stays valid and produces empty text.
TEST(CharacterizationFindMPP, InvalidTablesWriteNothing)
{
    {
        auto result = singleCurveResult();
        // A second potential column leaves no unique voltage axis.
        result.parameterColumns["Condition.Dirichlet.Potential_bottom_anode"] = curveV;
        CharacterizationFindMPP mpp(nullptr, nullptr);
        mpp.setup(result);
        EXPECT_FALSE(mpp.valid);
    }
    {
        auto result = singleCurveResult();
        // A sweep over a sheet resistance alone has no voltage axis.
        result.parameterColumns.clear();
        result.parameterColumns["Electrode.ElectricTransfer.RSquare_top_electrode"] = curveV;
        CharacterizationFindMPP mpp(nullptr, nullptr);
        mpp.setup(result);
        EXPECT_FALSE(mpp.valid);
    }
    for (const auto missing :
         {CharacterizationQuantity::SourceCurrentTopElectrode, CharacterizationQuantity::ElectrodeArea}) {
        auto result = singleCurveResult();
        result.characterizationColumns.erase(missing);
        CharacterizationFindMPP mpp(nullptr, nullptr);
        mpp.setup(result);
        EXPECT_FALSE(mpp.valid);
    }
    {
        auto result = singleCurveResult();
        result.rowValid.assign(5, false);
        CharacterizationFindMPP mpp(nullptr, nullptr);
        mpp.setup(result);
        ASSERT_TRUE(mpp.valid);
        std::ostringstream out;
        mpp.write(out);
        EXPECT_EQ(out.str(), "");
    }
}

// Two sheet resistances, three potentials each (odometer order: the potential fastest).
characterization::SweepTable combinationResult()
{
    characterization::SweepTable result;
    result.parameterColumns["Condition.Dirichlet.Potential_top_anode"] = {0.0, 0.4, 0.6, 0.0, 0.4, 0.6};
    result.parameterColumns["Electrode.ElectricTransfer.RSquare_top_electrode"] = {10, 10, 10, 20, 20, 20};
    result.characterizationColumns[CharacterizationQuantity::SourceCurrentTopElectrode] = {-0.01, -0.006, 0.002,
                                                                                           -0.01, -0.005, 0.003};
    // The area differs between the two resistances, so power per area shows whether each
    // combination uses the area of its own rows.
    result.characterizationColumns[CharacterizationQuantity::ElectrodeArea] = {1e-4, 1e-4, 1e-4, 2e-4, 2e-4, 2e-4};
    result.rowValid.assign(6, true);
    return result;
}

// Builds the step that belongs to one row of combinationResult. The last string of each change
// request repeats the table's column name, and the values must equal that row's entries.
SweepStepInfo step(const std::string& path, double potential, double rSquare)
{
    SweepStepInfo info;
    info.path = path;
    info.changeRequests.push_back(
        {0, potential, "Condition.Dirichlet.Potential", "top", {"anode"}, "Condition.Dirichlet.Potential_top_anode"});
    info.changeRequests.push_back({3,
                                   rSquare,
                                   "Electrode.ElectricTransfer.RSquare",
                                   "top",
                                   {"electrode"},
                                   "Electrode.ElectricTransfer.RSquare_top_electrode"});
    return info;
}

TEST(CharacterizationFindMPP, OneLineAndRecordPerCombination)
{
    SimulationInfo info;
    const double potentials[] = {0.0, 0.4, 0.6};
    // Repeats the table's order, the potential changing fastest: r = 4 gives sweep_5 with 0.4 V
    // and a resistance of 20, as in row 4.
    for (int r = 0; r < 6; ++r)
        info.addSweepStepInfo(step("sweep_" + std::to_string(r + 1), potentials[r % 3], r < 3 ? 10 : 20));
    auto result = combinationResult();
    result.rowValid[1] = false; // left out of the first curve
    CharacterizationFindMPP mpp(nullptr, &info);
    mpp.setup(result);
    ASSERT_TRUE(mpp.valid);
    EXPECT_EQ(mpp.parameterNames, (std::vector<std::string>{"Electrode.ElectricTransfer.RSquare_top_electrode"}));
    // Row 1 is still listed although it did not converge: grouping covers all rows, and invalid
    // ones are dropped only when the curve is evaluated.
    EXPECT_EQ(mpp.combinationRows, (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(mpp.combinationStepPaths[1], (std::vector<std::string>{"sweep_4", "sweep_5", "sweep_6"}));

    std::ostringstream out;
    out << std::scientific << std::setprecision(6);
    mpp.write(out);
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "");
    std::getline(lines, line);
    EXPECT_EQ(line, "Electrode.ElectricTransfer.RSquare_top_electrode\tMaximum Power Point (discrete)\tPower (W)\t"
                    "Power/area (W/m2)\tMaximum Power Point (interpolated)\tPower (W)\tPower/area (W/m2)\tSteps");
    std::getline(lines, line);
    // Two valid points: the products are -0 and 0.0012, so the discrete point is at 0 V; no spline,
    // which the row says instead of a point at 0. A step left out: each row says from how many.
    EXPECT_EQ(line, "1.000000e+01\t0.000000e+00\t-0.000000e+00\t-0.000000e+00\tnot found (fewer than 3 converged "
                    "points)\t-\t-\tfrom 2 of 3 steps");
    std::getline(lines, line);
    // The products are 0, -0.002 and 0.0018, and -0.002 W / 2e-4 m2 = -10 W/m2. Searching
    // backwards from position 0 can only match at the start, so this is a prefix test; the spline
    // columns that follow are not compared.
    EXPECT_EQ(line.rfind("2.000000e+01\t4.000000e-01\t-2.000000e-03\t-1.000000e+01\t", 0), 0u) << line;
    EXPECT_NE(line.find("\tfrom 3 of 3 steps"), std::string::npos) << line;
    EXPECT_FALSE(std::getline(lines, line));

    ASSERT_EQ(info.solarCellCharacterizationData.size(), 2u);
    // The record names sweep_2 too, although its row was left out of the evaluation.
    EXPECT_EQ(info.solarCellCharacterizationData[0].paths, (std::vector<std::string>{"sweep_1", "sweep_2", "sweep_3"}));
    EXPECT_DOUBLE_EQ(info.solarCellCharacterizationData[1].discreteDetail.maximumPowerPerArea, -10.0);
}

TEST(CharacterizationFindMPP, CombinationWithoutValidRowsAndModuleArea)
{
    auto result = combinationResult();
    result.rowValid[0] = result.rowValid[1] = result.rowValid[2] = false;
    input::SimulationParameters parameters;
    // An enabled full module replaces the area column as the divisor; with the column's 2e-4 m2
    // the result would be -10 instead of -0.4.
    parameters.fullModuleSimulation.enabled = true;
    parameters.fullModuleSimulation.width = 100;
    parameters.fullModuleSimulation.height = 50;
    parameters.fullModuleSimulation.unit = "mm";
    SimulationInfo info;
    CharacterizationFindMPP mpp(&parameters, &info);
    mpp.setup(result);
    std::ostringstream out;
    out << std::scientific << std::setprecision(6);
    mpp.write(out);
    // A combination without a converged row gets no line at all, rather than a line of zeros.
    EXPECT_EQ(out.str().find("1.000000e+01\t"), std::string::npos) << out.str();
    // -0.002 W over the module's 0.005 m^2.
    EXPECT_NE(out.str().find("2.000000e+01\t4.000000e-01\t-2.000000e-03\t-4.000000e-01\t"), std::string::npos)
        << out.str();
    // The skipped combination leaves no record either, so index 0 is the one for a resistance of
    // 20.
    ASSERT_EQ(info.solarCellCharacterizationData.size(), 1u);
    EXPECT_DOUBLE_EQ(info.solarCellCharacterizationData[0].discreteDetail.maximumPowerPerArea, -0.4);
}

} // namespace
