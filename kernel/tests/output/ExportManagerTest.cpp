/*
 * Runs the whole export chain on a small set of stored results and checks which files, log lines
 * and run records come out, and in what order. storeResults fills a storage, runExport builds the
 * storage, mesh and manager around it and leaves the outcome in an ExportRun, and the tests
 * compare that outcome with the directory on disk. The expected sequence is solution files,
 * characterization files, the text table, then the global data record.
 */
#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "core/Config.h"
#include "fem/Discretization.h"
#include "info/SimulationInfo.h"
#include "output/ExportManager.h"
#include "storage/StorageManager.h"

using namespace testsupport;

namespace {

// Time 1.0 is stored before 0.0, so tests that expect step 0 first also prove that the export
// sorts by time. The value counts fit the mesh of runExport: four per potential for its four
// nodes, two per luminance for its two triangles.
void storeResults(StorageManager& storage, bool withCharacterization)
{
    auto backend = storage.getStorage();
    for (double t : {1.0, 0.0}) {
        backend->store(container("Potential_0", 1, 1, 1, t, {t, t, t, t}));
        if (!withCharacterization)
            continue;
        auto c = container("Luminance", 2, 2, 1, t, {0.5, 0.25});
        // The same container carries per-cell field values and one global value, so it feeds both
        // the mesh files and the table; at time 1.0 the global value is 1.75.
        c->values = {0.75 + t};
        c->unitStr = "cd";
        backend->store(c);
    }
}

struct ExportRun {
    SimulationInfo info;
    std::vector<std::string> messages;
};

// The manager writes into run.info through a pointer, so records made before an exception stay
// visible to the caller. run.messages is assigned only after a successful export.
void runExport(const fs::path& out, core::StorageType storageType, std::vector<core::ExporterType> exporters,
               ExportRun& run, bool withCharacterization = true)
{
    core::Config config;
    config.exporter = std::move(exporters);
    StorageManager storage(storageType, out);
    storeResults(storage, withCharacterization);
    fem::Discretization d;
    d.addMesh(twoTriangleMesh("TopElectrode", fem::TopElectrode));
    // Taken after the results are stored, so lines logged by the storage setup do not count as
    // export messages.
    LogCapture log;
    output::ExportManager manager(&config, out, &run.info);
    manager.exportResults(storage, d);
    run.messages = log.newMessages();
}

std::vector<std::string> recordedFiles(const SimulationInfo& info)
{
    std::vector<std::string> out;
    for (const auto& r : info.exportedFileDetailsList)
        out.push_back(r.filename);
    return out;
}

} // namespace

using ExportManagerTest = TempDirTest;

TEST_F(ExportManagerTest, FixedOrderWithVtk)
{
    ExportRun run;
    const fs::path out = dir / "task";
    runExport(out, core::StorageType::file, {core::ExporterType::vtk}, run);
    const std::vector<std::string> expected = {
        "vtk_solution_TopElectrode_0_p.vtu",          "vtk_solution_TopElectrode_1_p.vtu",
        "cereal_solution_TopElectrode_0.bin",         "cereal_solution_TopElectrode_1.bin",
        "vtk_characterization_TopElectrode_0_p.vtu",  "vtk_characterization_TopElectrode_1_p.vtu",
        "cereal_characterization_TopElectrode_0.bin", "cereal_characterization_TopElectrode_1.bin"};
    EXPECT_EQ(recordedFiles(run.info), expected);
    std::vector<std::string> logged;
    // A message ends in the full path of the written file, so reading it as a path and taking the
    // last component leaves the bare file name, even with words in front.
    for (const auto& m : run.messages)
        logged.push_back(fs::path(m).filename().string());
    EXPECT_EQ(logged, expected);
    for (const auto& f : expected)
        EXPECT_TRUE(fs::exists(out / f)) << f;
    EXPECT_TRUE(fs::exists(out / "characterization_globaldata.txt"));
    ASSERT_EQ(run.info.globalDataInfos.size(), 1u);
    EXPECT_EQ(run.info.globalDataInfos[0].globalDataEntries.size(), 2u);
    EXPECT_EQ(run.info.globalDataInfos[0].path, out.generic_string());
}

TEST_F(ExportManagerTest, VtkOnlyWhenConfiguredAndOncePerStep)
{
    using E = core::ExporterType;
    struct Case {
        std::vector<E> exporters;
        size_t files;
        bool vtk;
    } cases[] = {{{}, 4, false}, {{E::cereal}, 4, false}, {{E::vtk, E::vtk}, 8, true}, {{E::cereal, E::vtk}, 8, true}};
    int k = 0;
    for (const auto& c : cases) {
        ExportRun run;
        // A separate directory for each case keeps files of an earlier case from satisfying the
        // existence checks.
        const fs::path out = dir / std::to_string(k++);
        runExport(out, core::StorageType::memory, c.exporters, run);
        EXPECT_EQ(run.info.exportedFileDetailsList.size(), c.files);
        EXPECT_EQ(fs::exists(out / "vtk_solution_TopElectrode_0_p.vtu"), c.vtk);
        EXPECT_TRUE(fs::exists(out / "cereal_characterization_TopElectrode_1.bin"));
    }
}

TEST_F(ExportManagerTest, MemoryAndFileStorageExportTheSame)
{
    ExportRun memoryRun, fileRun;
    runExport(dir / "m", core::StorageType::memory, {core::ExporterType::vtk}, memoryRun);
    runExport(dir / "f", core::StorageType::file, {core::ExporterType::vtk}, fileRun);
    for (const auto& f : recordedFiles(memoryRun.info))
        EXPECT_EQ(readFile(dir / "m" / f), readFile(dir / "f" / f)) << f;
    EXPECT_EQ(readFile(dir / "m" / "characterization_globaldata.txt"),
              readFile(dir / "f" / "characterization_globaldata.txt"));
}

TEST_F(ExportManagerTest, NoCharacterizationResultsGiveNoTableAndNoGlobalRecord)
{
    ExportRun run;
    runExport(dir, core::StorageType::file, {}, run, false);
    // Only the potential remains, at two time steps, and with no vtk configured each step gives
    // one cereal file.
    EXPECT_EQ(run.info.exportedFileDetailsList.size(), 2u);
    EXPECT_TRUE(run.info.globalDataInfos.empty());
    EXPECT_FALSE(fs::exists(dir / "characterization_globaldata.txt"));
}

TEST_F(ExportManagerTest, FailingTableStopsTheLaterSteps)
{
    // A directory in the table's place cannot be opened as a file.
    fs::create_directories(dir / "characterization_globaldata.txt");
    ExportRun run;
    EXPECT_THROW(runExport(dir, core::StorageType::file, {}, run), std::runtime_error);
    // Two solution and two characterization files are recorded before the table fails; the global
    // record comes after the table and is therefore missing.
    EXPECT_EQ(run.info.exportedFileDetailsList.size(), 4u);
    EXPECT_TRUE(run.info.globalDataInfos.empty());
}
