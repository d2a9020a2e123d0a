/*
 * Checks the estimate of how many files a run will write and the limits that refuse a run before
 * it starts. estimateFilesPerTimeStep() gives the files of one step; checkRunSize() multiplies
 * them by the time steps and the sweep combinations and compares with 1000000, and the
 * combinations have a limit of their own, 10000. The messages are compared word for word, since
 * they tell the user which number to lower.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../support/MessageOf.h"
#include "cmd/RunLimits.h"

namespace {

// Enables both electrodes, as they add to the stored results of a step. Quantities are numbered
// from 1 so that no two inserted entries are equal.
input::SimulationParameters twoSheets(unsigned timeSteps, int characterizations)
{
    input::SimulationParameters p;
    p.topElectrode.enabled = true;
    p.bottomElectrode.enabled = true;
    p.timeIntegration.maxTimeSteps = timeSteps;
    for (int k = 0; k < characterizations; ++k) {
        input::CharacterizationProperty property;
        property.quantity = k + 1;
        p.characterizations.characterizations.insert(property);
    }
    return p;
}

TEST(RunLimits, FilesPerTimeStepFollowStorageAndExporters)
{
    // The sums show the origin of the files. With three characterizations, file storage writes 5
    // results, memory storage none; the archives add 3 and vtk another 3.
    struct Case {
        core::StorageType storage;
        std::vector<core::ExporterType> exporters;
        std::uint64_t files;
    };
    // The cereal archives are written whatever the list says; vtk adds its own files.
    const Case cases[] = {
        {core::StorageType::file, {core::ExporterType::cereal}, 5 + 3},
        {core::StorageType::file, {}, 5 + 3},
        {core::StorageType::file, {core::ExporterType::cereal, core::ExporterType::vtk}, 5 + 3 + 3},
        {core::StorageType::memory, {core::ExporterType::vtk}, 3 + 3},
        {core::StorageType::memory, {}, 3},
    };
    for (const auto& c : cases) {
        core::Config config;
        config.storageType = c.storage;
        config.exporter = c.exporters;
        EXPECT_EQ(cmd::estimateFilesPerTimeStep(twoSheets(1, 3), config), c.files);
    }
}

TEST(RunLimits, EmptyExporterListStillCountsTheArchivesTheExportWrites)
{
    // 249 999 steps of 4 stored results and 3 archives: about 1.75 million files, not 1 million.
    core::Config config;
    config.storageType = core::StorageType::file;
    config.exporter = {};
    const auto oneCharacterization = twoSheets(249999, 2);
    // One characterization fewer than in the table above means 4 stored results, and with 3
    // archives that makes 7. 249999 x 7 = 1749993, the number in the message.
    EXPECT_EQ(cmd::estimateFilesPerTimeStep(oneCharacterization, config), 7u);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { cmd::checkRunSize(oneCharacterization, config); }),
              "the run would write at least 1749993 files (249999 time steps of 7 files each), more than the "
              "limit of 1000000 per run: lower maxTimeSteps or the number of sweep values");
}

TEST(RunLimits, LongRunsAndLargeSweepsAreRefusedWithTheirSize)
{
    core::Config config;
    config.storageType = core::StorageType::file;
    config.exporter = {core::ExporterType::cereal};
    // 125000 steps of 8 files are exactly 1000000: the limit itself is still allowed.
    EXPECT_NO_THROW(cmd::checkRunSize(twoSheets(125000, 3), config));
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { cmd::checkRunSize(twoSheets(1000000, 3), config); }),
              "the run would write at least 8000000 files (1000000 time steps of 8 files each), more than the "
              "limit of 1000000 per run: lower maxTimeSteps or the number of sweep values");

    // The time steps of every combination count; a product past 64 bits does not wrap around.
    auto sweep = twoSheets(1000, 3);
    input::SweepParameters values;
    std::vector<double> list;
    for (int i = 0; i < 125; ++i)
        list.push_back(i);
    values.setValues(list);
    // 1000 time steps x 125 combinations x 8 files: exactly the limit.
    sweep.sweeps = {values};
    EXPECT_NO_THROW(cmd::checkRunSize(sweep, config));
    // A second list of 125 values gives 125 x 125 = 15625 combinations. The file limit is exceeded
    // too, but the combinations are reported first.
    sweep.sweeps.push_back(values);
    EXPECT_EQ(cmd::countSweepCombinations(sweep), 125u * 125u);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { cmd::checkRunSize(sweep, config); }),
              "the sweep has 15625 combinations of values, more than the limit of 10000 per run");
    // 125 to the power of 12 is about 1.5e25, far above the 64-bit maximum of about 1.8e19. The
    // count stays at UINT64_MAX, and the message then says "too many" in place of a number.
    sweep.sweeps.assign(12, values);
    EXPECT_EQ(cmd::countSweepCombinations(sweep), UINT64_MAX);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { cmd::checkSweepCombinations(sweep); }),
              "the sweep has too many combinations of values, more than the limit of 10000 per run");
}

} // namespace
