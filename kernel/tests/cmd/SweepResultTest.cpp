/*
 * Exercises the path from finished sweep steps to a result table, plus the module calculation
 * wrapped around it. Rows pair change requests with a query over hand-made containers; collect
 * turns them into parameter columns, characterization columns and a validity flag per row, and the
 * exporter writes those as text. The module tests call the prepare step, which rewrites the
 * parameters before a sweep, and the process step, which rescales finished columns in place. The
 * interruption test raises real signals, so it has to clear the process-wide interruption state
 * and restore the default handlers before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "cmd/FullModuleHandling.h"
#include "cmd/SweepResult.h"
#include "cmd/SweepResultExporter.h"
#include "core/Interruption.h"
#include "fem/Vocabulary.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"
#include "storage/StorageManager.h"

namespace {

using cmd::ChangeRequest;
using fem::CharacterizationQuantity;
using Q = CharacterizationQuantity;
using Type = ChangeRequest::Type;

// Builds a container holding one number for one characterization quantity. Time step and iteration
// default to 0, so tests that don't care about solver progress can omit them, while others use
// them to compete for the same quantity.
ContainerPtr total(Q quantity, double value, double timeStep = 0.0, std::uint32_t iteration = 0)
{
    auto c = std::make_shared<storage::Container>("c", storage::QuantityIdentifier(2, 0, static_cast<int>(quantity)), 0,
                                                  1, 1);
    c->values = {value};
    c->timeStep = timeStep;
    c->iteration = iteration;
    return c;
}

// Id, target and conditions together form the column key, joined by underscores, as in
// Condition.Dirichlet.Potential_both_anode. They must therefore match the change requests of the
// rows. No unit is set here, which shows up later as empty parentheses in the table header.
input::SweepParameters sweep(const std::string& id, const std::string& target,
                             const std::vector<std::string>& conditions, const std::vector<double>& values)
{
    input::SweepParameters s;
    s.id = id;
    s.target = target;
    s.conditions = conditions;
    s.setValues(values);
    return s;
}

// Id, target and condition match the potential sweeps that use target both and condition anode, so
// row values and sweep end up under one column key.
ChangeRequest potential(double v) { return {Type::Condition, "Condition.Dirichlet.Potential", "both", {"anode"}, v}; }
ChangeRequest rSquare(double r)
{
    return {Type::Electrode, "Electrode.ElectricTransfer.RSquare", "top", {"electrode"}, r};
}

input::SimulationParameters sweepParameters()
{
    input::SimulationParameters p;
    // The sheet resistance is declared first although its key sorts after the potential, so a test
    // can tell key order from declaration order.
    p.sweeps = {sweep("Electrode.ElectricTransfer.RSquare", "top", {"electrode"}, {10, 20, 30}),
                sweep("Condition.Dirichlet.Potential", "both", {"anode"}, {0.0, 0.6})};
    // The two flags ask for the total and for the local distribution. Quantities 3 and 8 want
    // totals, while 5 wants a distribution alone and must not produce a column.
    p.characterizations.characterizations = {{3, true, false}, {8, true, false}, {5, false, true}};
    return p;
}

// A 100 mm x 50 mm module of one to three cells, 1 mm gaps.
input::SimulationParameters moduleOfThreeCells()
{
    input::SimulationParameters p;
    auto& module = p.fullModuleSimulation;
    module.enabled = true;
    module.width = 100;
    module.height = 50;
    module.gapsize = 1;
    module.unit = "mm";
    module.setCellCountRange(1, 3, 1);
    return p;
}

// Six steps: two potentials over three sheet resistances; current -0.01 + 0.02 V per step.
std::vector<cmd::SweepResult::Row> sixRows()
{
    std::vector<cmd::SweepResult::Row> rows;
    // The potential is the inner loop, so it changes fastest: rows 0 and 1 share 10 and differ in
    // voltage. The expected columns in the tests rely on this order.
    for (const double r : {10.0, 20.0, 30.0})
        for (const double v : {0.0, 0.6}) {
            // The 99.0 is a decoy that must lose against the value at 1e-3. The area exists at
            // time 0 alone, so the latest time step has to be found per quantity and not once for
            // the whole row.
            ContainerQuery query({total(Q::SourceCurrentTopElectrode, 99.0, 0.0), // an earlier time step
                                  total(Q::SourceCurrentTopElectrode, -0.01 + 0.02 * v, 1e-3),
                                  total(Q::ElectrodeArea, 1e-4)});
            rows.push_back({{rSquare(r), potential(v)}, query});
        }
    return rows;
}

TEST(SweepResult, CollectColumnsInKeyAndQuantityOrder)
{
    cmd::SweepResult result(sixRows());
    result.collect(sweepParameters(), nullptr);
    ASSERT_EQ(result.parameterColumns.size(), 2u);
    // Columns come out sorted by key, so the potential leads although its sweep was declared
    // second.
    EXPECT_EQ(result.parameterColumns.begin()->first, "Condition.Dirichlet.Potential_both_anode");
    EXPECT_EQ(result.parameterColumns.begin()->second, (std::vector<double>{0, 0.6, 0, 0.6, 0, 0.6}));
    EXPECT_EQ(result.parameterColumns["Electrode.ElectricTransfer.RSquare_top_electrode"],
              (std::vector<double>{10, 10, 20, 20, 30, 30}));
    // Totals only: quantity 5 asks for a local distribution alone. 9 is the aggregate.
    std::vector<Q> quantities;
    // The columns follow the numeric order of the quantities: 3, 8, then the derived 9.
    for (const auto& c : result.characterizationColumns)
        quantities.push_back(c.first);
    EXPECT_EQ(quantities, (std::vector<Q>{Q::SourceCurrentTopElectrode, Q::ElectrodeArea, Q::PowerPerArea}));
    EXPECT_DOUBLE_EQ(result.characterizationColumns[Q::SourceCurrentTopElectrode][1], 0.002);
    // Row 1 has 0.6 V and a current of -0.01 + 0.02 * 0.6 = 0.002, so the power per area is 0.6 *
    // 0.002 / 1e-4 = 12. It is computed from the other two columns, as no container supplies it.
    EXPECT_DOUBLE_EQ(result.characterizationColumns[Q::PowerPerArea][1], 0.6 * 0.002 / 1e-4);
    EXPECT_EQ(result.rowValid, std::vector<bool>(6, true));
}

TEST(SweepResult, LatestTimeStepThenHighestIteration)
{
    // In the first row the later time step wins even though the older one has iteration 5, so time
    // outranks iteration. In the second row the times are equal and iteration 2 beats 1. Both
    // winners are listed first, so simply taking the last container would not pass.
    std::vector<cmd::SweepResult::Row> rows = {
        {{potential(0)}, ContainerQuery({total(Q::ElectrodeArea, 2.0, 1e-3, 0), total(Q::ElectrodeArea, 1.0, 0.0, 5)})},
        {{potential(1)},
         ContainerQuery({total(Q::ElectrodeArea, 4.0, 1e-3, 2), total(Q::ElectrodeArea, 3.0, 1e-3, 1)})}};
    cmd::SweepResult result(rows);
    // The column is requested without a preceding collect, so this getter works from the rows
    // directly.
    EXPECT_EQ(result.getCharacterizationColumn(Q::ElectrodeArea), (std::vector<double>{2.0, 4.0}));
}

TEST(SweepResult, MissingValuesAreErrors)
{
    cmd::SweepResult result(sixRows());
    try {
        result.getCharacterizationColumn(Q::Luminance);
        // Reached when nothing was thrown; without it the test would pass silently in that case.
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "requested characterization quantity 'Luminance' could not be found in result set");
    }
    // A number cast to the enum gives out_of_range instead of the message above. That type derives
    // from logic_error, so a handler for logic_error catches both.
    EXPECT_THROW(result.getCharacterizationColumn(static_cast<Q>(42)), std::out_of_range);
    try {
        // The rows do carry this id, but with target both and condition anode. A lookup needs the
        // complete key, and a shared prefix is not enough.
        result.getParameterColumn("Condition.Dirichlet.Potential_top");
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "ChangeRequest with id 'Condition.Dirichlet.Potential_top' could not be found in result set");
    }
    std::vector<cmd::SweepResult::Row> rows = {{{potential(0)}, ContainerQuery({total(Q::ElectrodeArea, 1.0)})}};
    // The container is still found but holds no number. This must be reported like a missing
    // quantity, not read as element 0 of an empty vector.
    rows[0].characterizations.results[0]->values.clear();
    EXPECT_THROW(cmd::SweepResult(rows).getCharacterizationColumn(Q::ElectrodeArea), std::logic_error);
}

TEST(SweepResult, RowsOfTasksThatDidNotConvergeAreInvalid)
{
    auto rows = sixRows();
    // Convergence is recorded per row, so the flags at positions 1 and 4 turn false while the
    // neighbours stay valid.
    rows[1].converged = false;
    rows[4].converged = false;
    cmd::SweepResult result(rows);
    result.collect(sweepParameters(), nullptr);
    EXPECT_EQ(result.rowValid, (std::vector<bool>{true, false, true, true, false, true}));
}

TEST(SweepResult, TenThousandStepsAreCollectedInLinearTime)
{
    // Collecting once translated every sweep and walked every convergence record per row:
    // 846 s for 10 000 steps.
    input::SimulationParameters p;
    std::vector<double> values;
    for (int k = 0; k < 10000; ++k)
        values.push_back(1e-4 * k);
    p.sweeps = {sweep("Condition.Dirichlet.Potential", "both", {"anode"}, values)};
    p.characterizations.characterizations = {{3, true, false}, {8, true, false}};
    std::vector<cmd::SweepResult::Row> rows;
    rows.reserve(values.size());
    // One row in the middle, index 5000, is marked as not converged and each row gets its own
    // name, so the convergence bookkeeping takes part in the timing as well.
    for (std::size_t k = 0; k < values.size(); ++k)
        rows.push_back({{potential(values[k])},
                        ContainerQuery({total(Q::SourceCurrentTopElectrode, -0.01 + 0.02 * values[k]),
                                        total(Q::ElectrodeArea, 1e-4)}),
                        k != 5000,
                        "sweep_" + std::to_string(k + 1)});
    cmd::SweepResult result(std::move(rows));
    // Building the rows stays outside the measured span, so the limit applies to collect alone.
    // Visiting all 10 000 sweep values for each of the 10 000 rows would already mean 100 million
    // steps.
    const auto start = std::chrono::steady_clock::now();
    result.collect(p, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 0.5);
    ASSERT_EQ(result.rowValid.size(), 10000u);
    EXPECT_FALSE(result.rowValid[5000]);
    EXPECT_EQ(std::count(result.rowValid.begin(), result.rowValid.end(), false), 1);
    // The invalid row keeps its place in the column. Columns and rowValid share one index, so
    // dropping an entry would shift the rows after it.
    EXPECT_EQ(result.characterizationColumns[Q::PowerPerArea].size(), 10000u);
}

TEST(SweepResult, PhasesAfterTheStepsStopOnAnInterruption)
{
    TempDir dir;
    const auto parameters = sweepParameters();
    // The handlers must be in place before the raise, because the default action of SIGTERM would
    // end the whole test process.
    installInterruptionHandlers();
    std::raise(SIGTERM);
    cmd::SweepResult result(sixRows());
    EXPECT_THROW(result.collect(parameters, nullptr), RunInterrupted);
    // The interruption stays pending until it is cleared. Afterwards the same result object can be
    // collected again, so an interrupted collect leaves it usable.
    clearInterruption();
    result.collect(parameters, nullptr);
    // Installed again so that the second signal does not depend on the handlers having survived
    // the first one.
    installInterruptionHandlers();
    std::raise(SIGINT);
    EXPECT_THROW(cmd::SweepResultExporter(&parameters, dir.path).write(result, "sweepResult.txt", nullptr),
                 RunInterrupted);
    // An interrupted export must not leave a file behind that could be taken for a finished table.
    EXPECT_FALSE(boost::filesystem::exists(dir.path / "sweepResult.txt"));
    clearInterruption();
    // Signal handlers belong to the process, so leaving them installed would change how later
    // tests in the same binary react to signals.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST(SweepResult, RowsFromATaskStorage)
{
    TempDir dir;
    StorageManager storage(core::StorageType::memory, dir.path);
    storage.getStorage()->store(total(Q::ElectrodeArea, 1e-4));
    auto solution = std::make_shared<storage::Container>("u", storage::QuantityIdentifier(1, 1, 0), 1, 1, 1);
    // The solution container sits in the same storage but is no characterization, so makeRow has
    // to filter it out. The single result expected below is the electrode area.
    storage.getStorage()->store(solution);
    const auto row = cmd::SweepResult::makeRow({potential(0.5)}, storage);
    EXPECT_EQ(row.changeRequests.size(), 1u);
    ASSERT_EQ(row.characterizations.results.size(), 1u);
    EXPECT_EQ(row.characterizations.results[0]->quantityIdentifier.characterizationQuantity, 8);
}

TEST(FullModuleHandling, PrepareAddsTheCellHeightSweep)
{
    input::SimulationParameters p = moduleOfThreeCells();
    p.topElectrode.mesh.geometryFormatType = input::GeometryFormatType::PredefinedGeom;
    p.topElectrode.mesh.meshLengthUnit = "mm";
    // The last entry has no equals sign and must pass through unchanged, and the different list on
    // the bottom electrode must be replaced by that of the top.
    p.topElectrode.mesh.predefinedGeometryParameters = {"x1=1", "x2=1", "x1"};
    p.bottomElectrode.mesh.predefinedGeometryParameters = {"x9=1"};
    p.sweeps.push_back(sweep("Condition.Dirichlet.Potential", "top", {}, {0.5}));

    // Copied before the first call because the preparation changes its argument in place.
    auto metres = p;
    metres.topElectrode.mesh.meshLengthUnit = "m";
    cmd::prepareFullModuleSimulation(p);
    // x1 takes the module width, expressed in the length unit of the mesh: 100 for mm.
    EXPECT_EQ(p.topElectrode.mesh.predefinedGeometryParameters, (std::vector<std::string>{"x1=100", "x2=1", "x1"}));
    EXPECT_EQ(p.bottomElectrode.mesh.predefinedGeometryParameters, p.topElectrode.mesh.predefinedGeometryParameters);
    ASSERT_EQ(p.sweeps.size(), 2u);
    // The new sweep is appended, so the potential sweep given by the user stays at index 0.
    const auto& added = p.sweeps[1];
    EXPECT_EQ(added.id, "Geometry.PredefinedGeometryParameter.x2");
    EXPECT_EQ(added.unit, "m");
    EXPECT_EQ(added.target, "both");
    EXPECT_TRUE(added.conditions.empty());
    ASSERT_EQ(added.values.size(), 3u);
    const std::vector<double> heights(added.values.begin(), added.values.end());
    // For n cells the gaps take n - 1 mm of the 50 mm height. Three cells give (50 - 2) / 3 = 16
    // mm, two give 49 / 2 = 24.5 mm and one gives 50 mm. The sweep is in metres and sorted
    // upwards, so the largest cell count comes first.
    EXPECT_NEAR(heights[0], 0.016, 1e-15);
    EXPECT_NEAR(heights[1], 0.0245, 1e-15);
    EXPECT_NEAR(heights[2], 0.05, 1e-15);
    EXPECT_NEAR(added.range.start, 0.05, 1e-15);
    EXPECT_NEAR(added.range.end, 0.016, 1e-15);
    // The range runs in the order of the cell count, from one cell to three, and so falls. Its
    // step is the mean (0.016 - 0.05) / 2 = -0.017; the real distances between the heights are
    // uneven.
    EXPECT_NEAR(added.range.step, -0.017, 1e-15);

    cmd::prepareFullModuleSimulation(metres);
    // 100 mm is 0.1 m, written with 17 significant digits so that reading the text back gives the
    // same double.
    EXPECT_EQ(metres.topElectrode.mesh.predefinedGeometryParameters[0], "x1=0.10000000000000001");

    input::SimulationParameters dxf = metres;
    dxf.topElectrode.mesh.geometryFormatType = input::GeometryFormatType::Dxf;
    try {
        cmd::prepareFullModuleSimulation(dxf);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Full module simulation only works with predefined geometry");
    }
    // The area is that of the whole module in square metres, 0.1 * 0.05, whatever number of cells
    // it is divided into.
    EXPECT_DOUBLE_EQ(cmd::getFullModuleArea(p), 0.005);
}

TEST(FullModuleHandling, ProcessScalesPotentialAndDissipationPerRow)
{
    input::SimulationParameters p = moduleOfThreeCells();

    const std::string x2 = "Geometry.PredefinedGeometryParameter.x2_both";
    cmd::SweepResult result;
    // The columns are filled by hand, without rows or collect, since the processing works on the
    // columns. Heights rise from three cells to one, so the scaling factors run 3, 2, 1.
    result.parameterColumns[x2] = {0.016, 0.0245, 0.05};
    result.parameterColumns["Condition.Dirichlet.Potential_top"] = {0.5, 0.5, 0.5};
    result.characterizationColumns[Q::DissipationTopElectrode] = {1, 1, 1};
    result.characterizationColumns[Q::DissipationBottomElectrode] = {2, 2, 2};
    result.characterizationColumns[Q::SourceCurrentTopElectrode] = {-1, -1, -1};
    result.characterizationColumns[Q::PowerPerArea] = {-5, -5, -5};

    SimulationInfo info;
    for (const double h : {0.016, 0.0245, 0.05}) {
        SweepStepInfo step;
        step.path = "sweep";
        // The last field repeats the column key, which ties the cell count of a step to the change
        // request it came from.
        step.changeRequests.push_back({2, h, "Geometry.PredefinedGeometryParameter.x2", "both", {}, x2});
        info.addSweepStepInfo(step);
    }
    // A step without a cell height must be skipped and not given a cell count; the last check of
    // this test relies on it.
    info.addSweepStepInfo({"other", {}, {}});
    cmd::processFullModuleSweepResult(p, result, &info);
    // The cells count as connected in series: voltages add up, so 0.5 V becomes 1.5 V for three
    // cells, and the dissipations grow by the same factor. The current is common to all cells and
    // the power per area does not depend on their number, so both stay as they were.
    EXPECT_EQ(result.parameterColumns["Condition.Dirichlet.Potential_top"], (std::vector<double>{1.5, 1.0, 0.5}));
    EXPECT_EQ(result.characterizationColumns[Q::DissipationTopElectrode], (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(result.characterizationColumns[Q::DissipationBottomElectrode], (std::vector<double>{6, 4, 2}));
    EXPECT_EQ(result.characterizationColumns[Q::SourceCurrentTopElectrode], (std::vector<double>(3, -1)));
    EXPECT_EQ(result.characterizationColumns[Q::PowerPerArea], (std::vector<double>(3, -5)));
    EXPECT_EQ(result.parameterColumns[x2], (std::vector<double>{0.016, 0.0245, 0.05}));

    ASSERT_EQ(info.fullModuleHandlingInfos.size(), 1u);
    EXPECT_EQ(info.fullModuleHandlingInfos[0].unit, "mm");
    EXPECT_EQ(info.fullModuleHandlingInfos[0].rangeEnd, 3);
    ASSERT_EQ(info.sweepStepInfos[1].fullModuleHandlingSweepDetails.size(), 1u);
    EXPECT_EQ(info.sweepStepInfos[1].fullModuleHandlingSweepDetails[0].connectedChangeRequestExtId, x2);
    // The module is divided along its height alone, so the count in x remains 1 while y follows
    // the cell height.
    EXPECT_EQ(info.sweepStepInfos[1].fullModuleHandlingSweepDetails[0].numberOfCellsX, 1.0);
    EXPECT_EQ(info.sweepStepInfos[0].fullModuleHandlingSweepDetails[0].numberOfCellsY, 3.0);
    EXPECT_EQ(info.sweepStepInfos[1].fullModuleHandlingSweepDetails[0].numberOfCellsY, 2.0);
    EXPECT_EQ(info.sweepStepInfos[2].fullModuleHandlingSweepDetails[0].numberOfCellsY, 1.0);
    EXPECT_TRUE(info.sweepStepInfos[3].fullModuleHandlingSweepDetails.empty());
}

TEST(SweepResultExporter, TableRowsAndMaximumPowerPointBlock)
{
    TempDir dir;
    input::SimulationParameters p;
    p.sweeps = {sweep("Condition.Dirichlet.Potential", "both", {"anode"}, {-0.2, 0, 0.2, 0.4, 0.6})};
    p.characterizations.characterizations = {{3, true, false}, {8, true, false}};
    const std::vector<double> v = {-0.2, 0, 0.2, 0.4, 0.6};
    // Negative power is power delivered, so the maximum power point is the most negative product.
    // 0.4 * -0.006 = -0.0024 W beats 0.2 * -0.009 = -0.0018 W.
    const std::vector<double> current = {-0.01, -0.01, -0.009, -0.006, 0.002};
    std::vector<cmd::SweepResult::Row> rows;
    for (std::size_t i = 0; i < v.size(); ++i)
        rows.push_back(
            {{potential(v[i])},
             ContainerQuery({total(Q::SourceCurrentTopElectrode, current[i]), total(Q::ElectrodeArea, 1e-4)})});
    cmd::SweepResult result(rows);
    result.collect(p, nullptr);
    SimulationInfo info;
    // The out directory is not created by the test, so the exporter has to create it.
    cmd::SweepResultExporter(&p, dir.path / "out").write(result, "sweepResult.txt", &info);
    const std::string text = readTextFile(dir.path / "out" / "sweepResult.txt");
    // The first row gives -0.2 * -0.01 / 1e-4 = 20. At 0 V the product is a negative zero, which
    // is printed with its sign. Every line of the table ends with a tab.
    const std::string expectedStart = "#\n# Sweep result for VANTO\n#\n\n"
                                      "# Condition.Dirichlet.Potential_both_anode ()\tSource Current Top "
                                      "Electrode\tElectrode area\tPower per area\t\n"
                                      "-2.000000e-01\t-1.000000e-02\t1.000000e-04\t2.000000e+01\t\n"
                                      "0.000000e+00\t-1.000000e-02\t1.000000e-04\t-0.000000e+00\t\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart) << text;
    // The interpolated value is left open here; the text is compared up to its label.
    EXPECT_NE(text.find("6.000000e-01\t2.000000e-03\t1.000000e-04\t1.200000e+01\t\n\n"
                        "Maximum Power Point (discrete): 4.000000e-01\t(power: -2.400000e-03 W, power/area: "
                        "-2.400000e+01 W/m2)\n"
                        "Maximum Power Point (interpolated): "),
              std::string::npos)
        << text;
    EXPECT_EQ(info.solarCellCharacterizationData.size(), 1u);

    // A hidden row leaves no trace; the others keep their order.
    result.rowValid[1] = false;
    cmd::SweepResultExporter(&p, dir.path).write(result, "sweepResult.txt", nullptr);
    const std::string hidden = readTextFile(dir.path / "sweepResult.txt");
    EXPECT_EQ(hidden.find("0.000000e+00\t-1.000000e-02"), std::string::npos);
    // The tab and the -9 single out the row at 0.2 V, because the row at -0.2 V contains the same
    // digits but continues with -1.
    EXPECT_LT(hidden.find("-2.000000e-01\t"), hidden.find("2.000000e-01\t-9"));
}

TEST(SweepResultExporter, StepsLeftOutAreNamedAndTheMaximumPowerPointSaysWhatItComesFrom)
{
    TempDir dir;
    input::SimulationParameters p;
    const std::vector<double> v = {-0.2, 0, 0.2, 0.4, 0.6};
    p.sweeps = {sweep("Condition.Dirichlet.Potential", "both", {"anode"}, v)};
    p.characterizations.characterizations = {{3, true, false}, {8, true, false}};
    const std::vector<double> current = {-0.01, -0.01, -0.009, -0.006, 0.002};
    // Runs the whole path for one convergence pattern and returns the file text. Each call
    // overwrites the same file, and step names count from 1, so index 1 appears as sweep_2.
    const auto write = [&](const std::vector<bool>& converged) {
        std::vector<cmd::SweepResult::Row> rows;
        for (std::size_t i = 0; i < v.size(); ++i)
            rows.push_back(
                {{potential(v[i])},
                 ContainerQuery({total(Q::SourceCurrentTopElectrode, current[i]), total(Q::ElectrodeArea, 1e-4)}),
                 converged[i],
                 "sweep_" + std::to_string(i + 1)});
        cmd::SweepResult result(rows);
        result.collect(p, nullptr);
        cmd::SweepResultExporter(&p, dir.path).write(result, "sweepResult.txt", nullptr);
        return readTextFile(dir.path / "sweepResult.txt");
    };

    // Three converged points: the curve is interpolated, and both lines say from how many steps.
    const std::string three = write({true, false, true, true, false});
    EXPECT_NE(three.find("2.000000e-01\t-9.000000e-03\t1.000000e-04\t-1.800000e+01\t\n"
                         "4.000000e-01\t-6.000000e-03\t1.000000e-04\t-2.400000e+01\t\n"
                         "# steps left out as not converged: sweep_2 (Condition.Dirichlet.Potential_both_anode = "
                         "0.000000e+00), sweep_5 (Condition.Dirichlet.Potential_both_anode = 6.000000e-01)\n\n"
                         "Maximum Power Point (discrete): 4.000000e-01\t(power: -2.400000e-03 W, power/area: "
                         "-2.400000e+01 W/m2)\t(from 3 of 5 steps)\nMaximum Power Point (interpolated): "),
              std::string::npos)
        << three;
    // The search starts at the interpolated line, so the same suffix on the discrete line above
    // cannot satisfy it.
    EXPECT_NE(three.find(" W/m2)\t(from 3 of 5 steps)\n", three.find("(interpolated)")), std::string::npos) << three;
    // The note also mentions 0 V, but there a closing parenthesis follows the number. The tab in
    // the pattern limits the check to table rows.
    EXPECT_EQ(three.find("0.000000e+00\t-1.000000e-02"), std::string::npos) << three;

    // Two: no interpolated point, where 0 was printed as if found.
    const std::string two = write({true, false, false, true, false});
    EXPECT_NE(two.find("Maximum Power Point (interpolated): not found (fewer than 3 converged points)\t(from 2 of 5 "
                       "steps)\n"),
              std::string::npos)
        << two;

    // Every step converged: the table is as it always was.
    const std::string all = write(std::vector<bool>(5, true));
    // Searching behind the header for another hash sign shows that no note about omitted steps
    // follows the table.
    EXPECT_EQ(all.find("#", all.find("Power per area")), std::string::npos) << all;
    EXPECT_EQ(all.find("from "), std::string::npos) << all;
}

TEST(SweepResultExporter, NoDataAndUnwritableFile)
{
    TempDir dir;
    input::SimulationParameters p;
    cmd::SweepResult empty;
    cmd::SweepResultExporter(&p, dir.path).write(empty, "sweepResult.txt", nullptr);
    // A result without columns still produces a file, with the usual heading, an empty column line
    // and a marker, instead of failing.
    EXPECT_EQ(readTextFile(dir.path / "sweepResult.txt"), "#\n# Sweep result for VANTO\n#\n\n# \n\n# NO DATA\n");

    // A directory occupying the file name makes opening it for writing fail without depending on
    // the permissions of the user running the test.
    boost::filesystem::create_directories(dir.path / "sweepResult.txt.d");
    const std::string log = logDuring([&] {
        EXPECT_THROW(cmd::SweepResultExporter(&p, dir.path).write(empty, "sweepResult.txt.d", nullptr),
                     std::runtime_error);
    });
    // The failure has to appear in the log as well as in the exception.
    EXPECT_NE(log.find("unable to open file"), std::string::npos) << log;
}

} // namespace
