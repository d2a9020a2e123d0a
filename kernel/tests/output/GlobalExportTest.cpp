/*
 * Tests the two writers for global results: one prints a text table, the other appends a record to
 * the run information in memory. Both get content type 1 and containers built by global, whose
 * order is deliberately mixed so that sorting becomes visible. The table is compared as one exact
 * string, while the record is checked entry by entry. Both writers must leave no trace for an
 * empty query.
 */
#include <gtest/gtest.h>

#include "../support/FileSizeLimit.h"
#include "ExportTestSupport.h"
#include "fem/Discretization.h"
#include "info/SimulationInfo.h"
#include "output/AsciiExporter.h"
#include "output/StructuredExporter.h"

using namespace testsupport;
using output::AsciiExporter;
using output::StructuredExporter;

namespace {

ContainerPtr global(const std::string& name, int32_t type, int32_t quantity, const std::string& unit, double time,
                    std::vector<double> values, uint32_t iteration = 0)
{
    auto c = std::make_shared<storage::Container>(name, storage::QuantityIdentifier(type, type == 1 ? 1 : 0, quantity),
                                                  2, 1, 1);
    c->unitStr = unit;
    c->timeStep = time;
    c->iteration = iteration;
    c->values = std::move(values);
    // Field values that a global writer must ignore; 99 or 98 in a table would show that it read
    // the wrong member.
    c->fieldValues = {99.0, 98.0};
    return c;
}

const std::string separator = "#-------------------------------------------------------------------------------\n";

} // namespace

using AsciiExportTest = TempDirTest;

// Covers grouping, sorting and the column rules in one table. Type 1 goes under Solution, type 2
// under Characterization, and the type 3 entry is left out. Rows are ordered by time and then by
// iteration, whatever the order in the query.
TEST_F(AsciiExportTest, TableOfGlobalResults)
{
    fem::Discretization d;
    AsciiExporter exporter("characterization", {1}, dir, nullptr);
    exporter.exportContainers(
        ContainerQuery({global("Luminance", 2, 16, "cd", 1.0, {3.0}), global("Luminance", 2, 16, "cd", 2.0, {}),
                        global("Electrode area", 2, 8, "m^2", 0.5, {1, 2, 3}),
                        global("Electrode area", 2, 8, "m^2", 0.0, {2e-4}, 1),
                        global("Luminance", 2, 16, "cd", 0.0, {2.5}),
                        global("Electrode area", 2, 8, "m^2", 0.0, {1e-4}), global("Potential_0", 1, 0, "", 0.0, {0.5}),
                        global("Other", 3, 0, "", 0.0, {7.0})}),
        d);
    // The iteration column appears only for Electrode area, which has a row with iteration 1;
    // Luminance has only iteration 0. A single value is printed plainly, several are put in
    // parentheses, and a result without values leaves its cell empty but keeps its time. An empty
    // unit still gives its pair of parentheses.
    const std::string expected = "\n" + separator + "# Solution\n" + separator +
                                 "# Potential_0 ()\tTimestep (s)\t\n"
                                 "5.000000e-01\t0.000000e+00\t\n"
                                 "\n"
                                 "\n" +
                                 separator + "# Characterization\n" + separator +
                                 "# Electrode area (m^2)\tTimestep (s)\tIteration ()\t\n"
                                 "1.000000e-04\t0.000000e+00\t0\n"
                                 "2.000000e-04\t0.000000e+00\t1\n"
                                 "(1.000000e+00, 2.000000e+00, 3.000000e+00)\t5.000000e-01\t0\n"
                                 "\n"
                                 "# Luminance (cd)\tTimestep (s)\t\n"
                                 "2.500000e+00\t0.000000e+00\t\n"
                                 "3.000000e+00\t1.000000e+00\t\n"
                                 "\t2.000000e+00\t\n"
                                 "\n";
    EXPECT_EQ(readFile(dir / "characterization_globaldata.txt"), expected);
}

TEST_F(AsciiExportTest, EmptyQueryWritesNothingAndOtherTypesAnEmptyFile)
{
    fem::Discretization d;
    AsciiExporter exporter("characterization", {1}, dir, nullptr);
    exporter.exportContainers(ContainerQuery(), d);
    EXPECT_FALSE(fs::exists(dir / "characterization_globaldata.txt"));
    // A query with entries does create the file, but types 0 and 3 belong to neither section, so
    // not even a heading is written.
    exporter.exportContainers(ContainerQuery({global("x", 0, 0, "", 0, {1}), global("y", 3, 0, "", 0, {1})}), d);
    ASSERT_TRUE(fs::exists(dir / "characterization_globaldata.txt"));
    EXPECT_EQ(fs::file_size(dir / "characterization_globaldata.txt"), 0u);
}

TEST_F(AsciiExportTest, TableThatCannotBeWrittenIsAnExportFailure)
{
    fem::Discretization d;
    const ContainerQuery query({global("Luminance", 2, 16, "cd", 0.0, {1.0})});
    const fs::path gone = dir / "gone";
    LogCapture log;
    AsciiExporter exporter("characterization", {1}, gone, nullptr);
    const std::string text = "failed to export ASCII file (unable to open file " +
                             (gone / "characterization_globaldata.txt").string() + " (No such file or directory))";
    try {
        exporter.exportContainers(query, d);
        // FAIL() returns from the test at once, so a missing exception is reported here and the
        // checks below are not reached.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
    // The failure is logged once with the same text as the exception. newMessages returns
    // everything since the mark, so this exact comparison belongs before the second failing
    // export.
    EXPECT_EQ(log.newMessages(), std::vector<std::string>{text});

    // A full disk: the file and the cause are named, and no partial table stays.
    AsciiExporter full("characterization", {1}, dir, nullptr);
    // The first separator line alone is longer than 16 bytes, so the table cannot fit.
    const FileSizeLimit limit(16);
    try {
        full.exportContainers(query, d);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "failed to export ASCII file (unable to write file " +
                                             (dir / "characterization_globaldata.txt").string() + " (File too large))");
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

// Needs no temporary directory: the result goes into SimulationInfo and the path is only stored as
// text.
TEST(StructuredExport, OneRecordWithEntriesInTimeOrder)
{
    fem::Discretization d;
    SimulationInfo info;
    std::vector<ContainerPtr> items;
    for (double t : {2.0, 0.0, 1.0})
        for (int32_t q : {16, 8}) {
            // The value is built from the container's own time and quantity, for example 1 + 8 = 9
            // for the area at time 1. An entry that mixes fields of two containers then fails the
            // check below.
            auto c = global(q == 16 ? "Luminance" : "Electrode area", 2, q, q == 16 ? "cd" : "m^2", t, {t + q}, 3);
            c->valuesPerSubdomain = {{"electrode", t}, {"grid", q}};
            // Replaces the mesh id 1 set by global, so the check on mesh id 2 shows that the id is
            // taken from the container.
            c->meshId = 2;
            items.push_back(c);
        }
    const ContainerQuery query(items);
    StructuredExporter exporter("characterization", {1}, "out/step_1", &info);
    exporter.exportContainers(query, d);
    ASSERT_EQ(info.globalDataInfos.size(), 1u);
    const GlobalDataInfo& g = info.globalDataInfos[0];
    EXPECT_EQ(g.path, "out/step_1");
    ASSERT_EQ(g.globalDataEntries.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        const GlobalDataEntry& e = g.globalDataEntries[k];
        // Integer division gives 0, 0, 1, 1, 2, 2: two quantities per time, in ascending time. The
        // order of the two within one time is left open, which is why the later checks use the
        // entry's own quantity.
        EXPECT_EQ(e.timeStep, static_cast<double>(k / 2));
        EXPECT_EQ(e.quantityType, 2);
        EXPECT_EQ(e.meshId, 2);
        EXPECT_EQ(e.pdeType, 1);
        EXPECT_EQ(e.iteration, 3);
        EXPECT_EQ(e.values, (std::vector<double>{e.timeStep + e.characterizationQuantity}));
        EXPECT_EQ(e.unitStr, e.characterizationQuantity == 16 ? "cd" : "m^2");
        EXPECT_EQ(e.valuesPerSubdomain.at("electrode"), e.timeStep);
        EXPECT_EQ(e.valuesPerSubdomain.size(), 2u);
    }
    // Sorting in place would have put time 0.0 first.
    EXPECT_EQ(query.results[0]->timeStep, 2.0); // the given query keeps its order

    exporter.exportContainers(ContainerQuery(), d);
    // The empty query adds no record, so the count stays at 1 from the first export.
    EXPECT_EQ(info.globalDataInfos.size(), 1u);
    // A null run record is a valid argument; the export then has nowhere to store its result and
    // must not throw.
    StructuredExporter unrecorded("characterization", {1}, "out", nullptr);
    EXPECT_NO_THROW(unrecorded.exportContainers(query, d));
}
