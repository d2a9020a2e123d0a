/*
 * Checks a cache that writes each distinct set of change requests of a sweep step to its own
 * binary file and later returns the stored step nearest to a new set. Most tests call store with
 * values that start with a tag number and then read the tag back through nearestTag, so one number
 * tells which step was chosen. FileLayout goes past the lookup and compares the written bytes with
 * a hand-built string. The remaining tests remove, cut short or block files, and check the bounds
 * test on a single block.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "../support/FileSizeLimit.h"
#include "../support/MessageOf.h"
#include "TestSupport.h"
#include "cmd/SweepStepResultCache.h"

namespace {

namespace fs = boost::filesystem;
using cmd::ChangeRequest;
using Cache = cmd::SweepStepResultCache;
using Type = ChangeRequest::Type;

ChangeRequest potential(double v) { return {Type::Condition, "Condition.Dirichlet.Potential", "top", {"anode"}, v}; }

ChangeRequest sheetResistance(double r)
{
    return {Type::Electrode, "Electrode.ElectricTransfer.RSquare", "top", {"electrode"}, r};
}

// Two values per step, to agree with the two coordinates and with the block below; the first one
// is the tag.
std::vector<double> valuesOf(double tag) { return {tag, tag + 1}; }

const Cache::Coordinates coordinates = {{0.0, 0.0}, {1.0, 0.5}};
// The last two fields are start and size: this block covers values 0 and 1.
const std::vector<Cache::DofDataBlockInfo> blocks = {{0, 0, 1, 1, 1, 0, 2}};

// Returns the tag of the chosen step, or -1 for no match, which is why stored tags must not be -1.
// Each hit also checks that coordinates and block came back with the values.
double nearestTag(Cache& cache, const std::vector<ChangeRequest>& requests)
{
    std::vector<double> values{-1};
    Cache::Coordinates coords;
    std::vector<Cache::DofDataBlockInfo> infos;
    if (!cache.findNearest(requests, values, coords, infos))
        return -1;
    EXPECT_EQ(coords, coordinates);
    EXPECT_EQ(infos.size(), 1u);
    return values.front();
}

TEST(SweepStepResultCache, FilesPerDistinctStepAndRewriteOfAnEqualSet)
{
    TempDir dir;
    {
        // The inner scope ends the cache's life before the directory is checked, while the
        // directory itself still exists.
        Cache cache(dir.path);
        cache.store({potential(0.0), sheetResistance(10)}, valuesOf(1), coordinates, blocks);
        EXPECT_TRUE(fs::exists(dir.path / "sweepStepResult_0.bin"));
        cache.store({potential(0.5), sheetResistance(10)}, valuesOf(2), coordinates, blocks);
        EXPECT_TRUE(fs::exists(dir.path / "sweepStepResult_1.bin"));
        // Same set in another order: the first file is rewritten, no entry added.
        cache.store({sheetResistance(10), potential(0.0)}, valuesOf(3), coordinates, blocks);
        EXPECT_FALSE(fs::exists(dir.path / "sweepStepResult_2.bin"));
        // 0.1 is 0.1 away from the step at 0.0 and 0.4 away from the one at 0.5. Tag 3 instead of
        // 1 proves that the first file was overwritten.
        EXPECT_EQ(nearestTag(cache, {potential(0.1), sheetResistance(10)}), 3);
    }
    EXPECT_TRUE(fs::is_empty(dir.path)); // the destructor removes the step files
}

TEST(SweepStepResultCache, NearestPotentialWithEqualOtherParameters)
{
    TempDir dir;
    Cache cache(dir.path);
    cache.store({potential(0.25), sheetResistance(10)}, valuesOf(25), coordinates, blocks);
    cache.store({potential(0.75), sheetResistance(10)}, valuesOf(75), coordinates, blocks);
    cache.store({potential(0.5), sheetResistance(20)}, valuesOf(50), coordinates, blocks);

    // Both steps are exactly 0.25 away, and these values have no rounding error in binary.
    EXPECT_EQ(nearestTag(cache, {potential(0.5), sheetResistance(10)}), 25); // a tie: the earlier entry
    EXPECT_EQ(nearestTag(cache, {potential(0.51), sheetResistance(10)}), 75);
    // The 0.5 V step with another sheet resistance is never chosen.
    EXPECT_EQ(nearestTag(cache, {potential(0.49), sheetResistance(10)}), 25);
    // No stored step has a sheet resistance of 30, so there is no candidate, however close the
    // potential.
    EXPECT_EQ(nearestTag(cache, {potential(0.5), sheetResistance(30)}), -1);
    EXPECT_EQ(nearestTag(cache, {potential(0.45), sheetResistance(20)}), 50);
}

TEST(SweepStepResultCache, NoConditionRequestNoKey)
{
    TempDir dir;
    Cache cache(dir.path);
    const ChangeRequest x2(Type::Geometry, "Geometry.PredefinedGeometryParameter.x2", "both", {}, 0.01);
    cache.store({x2}, valuesOf(1), coordinates, blocks);
    // Even the identical set is not found, because a geometry request gives no value to measure a
    // distance by.
    EXPECT_EQ(nearestTag(cache, {x2}), -1);
    // Another Condition identifier keys the search when no potential is swept.
    const ChangeRequest neumann(Type::Condition, "Condition.Neumann.Current", "top", {"c"}, 1.0);
    cache.store({neumann}, valuesOf(2), coordinates, blocks);
    EXPECT_EQ(nearestTag(cache, {ChangeRequest(Type::Condition, "Condition.Neumann.Current", "top", {"c"}, 3.0)}), 2);
}

TEST(SweepStepResultCache, MissingFileIsNoMatch)
{
    TempDir dir;
    Cache cache(dir.path);
    cache.store({potential(0.0)}, valuesOf(1), coordinates, blocks);
    // The cache still has its entry for this step; only the file behind it is gone.
    fs::remove(dir.path / "sweepStepResult_0.bin");
    // The 7 is a marker: it must survive a lookup that finds nothing.
    std::vector<double> values{7};
    Cache::Coordinates coords;
    std::vector<Cache::DofDataBlockInfo> infos;
    EXPECT_FALSE(cache.findNearest({potential(0.1)}, values, coords, infos));
    EXPECT_EQ(values, std::vector<double>{7});
}

std::string readBytes(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the value's bytes in the machine's own order. Callers name T where a plain number would
// otherwise be written with the wrong width.
template <class T>
void append(std::string& bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// Text is an 8-byte length followed by the characters, without a terminating zero.
void appendText(std::string& bytes, const std::string& text)
{
    append<std::uint64_t>(bytes, text.size());
    bytes += text;
}

TEST(SweepStepResultCache, FileLayout)
{
    TempDir dir;
    Cache cache(dir.path);
    // Expected size: 4 leading bytes, 8 for the request count, 8 + 16 for two values, 8 + 16 for
    // one coordinate pair and 8 for the block count, 68 in all.
    cache.writeStepFile(0, {}, {1.5, 2.5}, {{3.0, 4.0}}, {});
    std::string expected;
    append<std::uint32_t>(expected, 0);
    append<std::uint64_t>(expected, 0);
    append<std::uint64_t>(expected, 2);
    append(expected, 1.5);
    append(expected, 2.5);
    append<std::uint64_t>(expected, 1);
    append(expected, 3.0);
    append(expected, 4.0);
    append<std::uint64_t>(expected, 0);
    EXPECT_EQ(readBytes(dir.path / "sweepStepResult_0.bin"), expected);

    cache.writeStepFile(1, {potential(0.5), potential(0.25)}, {}, {}, blocks);
    expected.clear();
    append<std::uint32_t>(expected, 0);
    append<std::uint64_t>(expected, 2);
    append<std::uint32_t>(expected, 0); // class version, once before the first request
    for (const double v : {0.5, 0.25}) {
        append<std::int32_t>(expected, 0);
        // The value comes before the texts, although it is the last constructor argument of a
        // request.
        append(expected, v);
        appendText(expected, "Condition.Dirichlet.Potential");
        appendText(expected, "top");
        append<std::uint64_t>(expected, 1);
        appendText(expected, "anode");
    }
    // Empty values and coordinates still write their zero counts.
    append<std::uint64_t>(expected, 0);
    append<std::uint64_t>(expected, 0);
    append<std::uint64_t>(expected, 1);
    append<std::uint32_t>(expected, 0);
    // The seven fields of the block as 4-byte integers, in declaration order.
    for (const std::int32_t field : {0, 0, 1, 1, 1, 0, 2})
        append(expected, field);
    EXPECT_EQ(readBytes(dir.path / "sweepStepResult_1.bin"), expected);
    fs::remove(dir.path / "sweepStepResult_0.bin");
    fs::remove(dir.path / "sweepStepResult_1.bin");
}

TEST(SweepStepResultCache, DamagedAndUnwritableFiles)
{
    TempDir dir;
    Cache cache(dir.path);
    cache.store({potential(0.0)}, valuesOf(1), coordinates, blocks);
    // By the layout above, 20 bytes end just before the first request's value: 4 leading, 8 count,
    // 4 class version and 4 for the integer in front of the value. A cut file throws, whereas a
    // missing one is merely no match.
    fs::resize_file(dir.path / "sweepStepResult_0.bin", 20);
    std::vector<double> values{7};
    Cache::Coordinates coords;
    std::vector<Cache::DofDataBlockInfo> infos;
    EXPECT_THROW(cache.findNearest({potential(0.1)}, values, coords, infos), std::logic_error);
    EXPECT_EQ(values, std::vector<double>{7});

    // A full disk: refused with the file and the cause, and no truncated file stays.
    {
        // 16 bytes are too few for a step with even one request, so the write has to fail partway.
        const FileSizeLimit limit(16);
        EXPECT_EQ(
            messageOf<std::runtime_error>([&] { cache.store({potential(0.5)}, valuesOf(2), coordinates, blocks); }),
            "unable to write file " + (dir.path / "sweepStepResult_1.bin").string() + " (File too large)");
    }
    // symlink_status looks at the directory entry itself, so even a dangling link would count as
    // left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / "sweepStepResult_1.bin")));
}

TEST(SweepStepResultCache, BlockFitsCachedStep)
{
    // Start 2 and size 3 end exactly at 5, the largest range that five values allow.
    const Cache::DofDataBlockInfo block{0, 0, 1, 1, 1, 2, 3};
    EXPECT_TRUE(block.fitsCachedStep(5, 3));
    EXPECT_FALSE(block.fitsCachedStep(4, 3)); // start + size beyond the values
    EXPECT_FALSE(block.fitsCachedStep(5, 4)); // not one value per cached node
    // -1 + 1 is 0 and would pass a check of the end alone, so a negative start needs its own
    // refusal.
    EXPECT_FALSE((Cache::DofDataBlockInfo{0, 0, 1, 1, 1, -1, 1}).fitsCachedStep(5, 1));
    // 2147483647 + 1 does not fit a 32-bit int; the range must be refused and not wrap to a
    // negative end.
    EXPECT_FALSE((Cache::DofDataBlockInfo{0, 0, 1, 1, 1, 2147483647, 1}).fitsCachedStep(5, 1));
}

} // namespace
