#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "../support/MessageOf.h"
#include "../solve/SolveFixture.h"
#include "cmd/CachedSweepStep.h"
#include "cmd/ChangeRequest.h"
#include "cmd/SweepStepResultCache.h"
#include "fem/Vocabulary.h"

// The warm start of a sweep step from the steps the sweep cached, on the solver's test devices.

namespace {

using fem::MeshIdentifier;
using solvetest::Device;
using solvetest::initialise;
using solvetest::Law;
using solvetest::Method;
using Mode = core::DofInitializationType;

constexpr auto top = MeshIdentifier::TopElectrode;

struct CacheDirectory {
    boost::filesystem::path path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("nonlin-cache-%%%%%%%%");
    CacheDirectory() { boost::filesystem::create_directories(path); }
    ~CacheDirectory() { boost::filesystem::remove_all(path); }
};

std::vector<cmd::ChangeRequest> at(double v)
{
    return {cmd::ChangeRequest(cmd::ChangeRequest::Type::Condition, "Condition.Dirichlet.Potential.contact", "value",
                               {}, v)};
}

std::unique_ptr<Device> ohmStrip(double v, Method method = Method::FullNewton, Law law = Law::Ohm, int nx = 6)
{
    // 1 cm long: the photocurrent of the diode law drops a tenth of a volt along it.
    auto device = std::make_unique<Device>(solvetest::parameters(method, law, 10.0, 2.0), nx, 1, 0.01, 0.002);
    device->leftEdge(top, v);
    device->leftEdge(MeshIdentifier::BottomElectrode, 0.0);
    return device;
}

void solveQuietly(Device& device, cmd::SweepStepResultCache* cache, const std::vector<cmd::ChangeRequest>& requests)
{
    cmd::CachedSweepStep sweepStep(cache, device.config, requests);
    testing::internal::CaptureStdout();
    device.solve(&sweepStep);
    testing::internal::GetCapturedStdout();
}

TEST(SweepStepWarmStart, ConvergedStepsAreCachedAndStartTheNearestNextStep)
{
    CacheDirectory dir;
    cmd::SweepStepResultCache cache(dir.path);
    const auto firstDevice = ohmStrip(0.5);
    auto& first = *firstDevice;
    solveQuietly(first, &cache, at(0.5));
    const Eigen::VectorXd solved = *first.discretization.getSolution(2)->getSolutionVector();

    // A diode step starts from the cached diode step at 0.7 V: fewer Newton steps than from zero.
    const auto diodeDevice = ohmStrip(0.7, Method::FullNewton, Law::DiodeModel);
    solveQuietly(*diodeDevice, &cache, at(0.7));
    const auto warmDevice = ohmStrip(0.7, Method::FullNewton, Law::DiodeModel);
    auto& warm = *warmDevice;
    solveQuietly(warm, &cache, at(0.7));
    const auto coldDevice = ohmStrip(0.7, Method::FullNewton, Law::DiodeModel);
    auto& cold = *coldDevice;
    solveQuietly(cold, nullptr, at(0.7));
    EXPECT_LT(warm.info.convergenceInfos.at(0).majorNorms.size(), cold.info.convergenceInfos.at(0).majorNorms.size())
        << testing::PrintToString(warm.info.convergenceInfos.at(0).majorNorms)
        << testing::PrintToString(cold.info.convergenceInfos.at(0).majorNorms);

    // Directly: the warm start puts the cached step into the second solution only.
    const auto probeDevice = ohmStrip(0.55);
    auto& probe = *probeDevice;
    initialise(probe, Mode::zero);
    cmd::warmStartFromSweepCache(&cache, probe.discretization, probe.config, at(0.55));
    EXPECT_EQ(*probe.discretization.getSolution(2)->getSolutionVector(), solved); // the same nodes: copied
    EXPECT_EQ((*probe.discretization.getSolution(1)->getSolutionVector())[0], 0.55);

    // On another mesh the cached step is resampled onto its nodes: the linear potential of the
    // strip stays within the cached one's range and is no longer zero.
    const auto finerDevice = ohmStrip(0.55, Method::FullNewton, Law::Ohm, 9);
    auto& finer = *finerDevice;
    initialise(finer, Mode::zero);
    cmd::warmStartFromSweepCache(&cache, finer.discretization, finer.config, at(0.55));
    const Eigen::VectorXd& resampled = *finer.discretization.getSolution(2)->getSolutionVector();
    EXPECT_NE(resampled.size(), solved.size());
    EXPECT_GT(resampled.maxCoeff(), 0.0);
    EXPECT_LE(resampled.maxCoeff(), solved.maxCoeff());
    EXPECT_GE(resampled.minCoeff(), solved.minCoeff());

    // Switched off, nothing is read or written.
    const auto offDevice = ohmStrip(0.6);
    auto& off = *offDevice;
    initialise(off, Mode::zero);
    off.config.enableSweepStepCache = false;
    cmd::warmStartFromSweepCache(&cache, off.discretization, off.config, at(0.6));
    EXPECT_TRUE(off.discretization.getSolution(2)->getSolutionVector()->isZero(0.0));
}

TEST(SweepStepWarmStart, IncompatibleCachedStepsAreRefused)
{
    CacheDirectory dir;
    cmd::SweepStepResultCache cache(dir.path);
    const auto probeDevice = ohmStrip(0.5);
    auto& probe = *probeDevice;
    initialise(probe, Mode::zero);
    const std::vector<std::pair<double, double>> coordinates(14, {0.0, 0.0});
    using Row = cmd::SweepStepResultCache::DofDataBlockInfo;
    const struct {
        std::vector<Row> rows;
        std::size_t values;
    } cases[] = {
        {{Row{0, 0, 1, 1, 1, 0, 14}}, 28},                             // one row for two blocks
        {{Row{0, 0, 1, 1, 1, 0, 14}, Row{1, 0, 2, 1, 1, 20, 14}}, 28}, // past the cached values
        {{Row{0, 0, 1, 1, 1, 0, 14}, Row{1, 0, 2, 1, 1, 14, 10}}, 28}, // not one value per node
    };
    for (const auto& c : cases) {
        cache.store(at(0.5), std::vector<double>(c.values, 0.25), coordinates, c.rows);
        EXPECT_EQ(messageOf<std::logic_error>(
                      [&] { cmd::warmStartFromSweepCache(&cache, probe.discretization, probe.config, at(0.5)); }),
                  "Sweep step result from cache is incompatible!");
    }
}

TEST(SweepStepWarmStart, PicardStepsInADirectoryWithABackslashReachTheCache)
{
    for (Method method : {Method::FullNewton, Method::Piccard}) {
        SCOPED_TRACE(static_cast<int>(method));
        CacheDirectory dir;
        cmd::SweepStepResultCache cache(dir.path);
        const auto deviceDevice = ohmStrip(0.5, method);
        auto& device = *deviceDevice;
        device.config.outputDirectory = dir.path / "step\\0";
        solveQuietly(device, &cache, at(0.5));
        ASSERT_EQ(device.info.convergenceInfos.size(), 1u);
        EXPECT_EQ(device.info.convergenceInfos[0].path, (dir.path / "step/0").generic_string());
        std::vector<double> values;
        cmd::SweepStepResultCache::Coordinates coordinates;
        std::vector<cmd::SweepStepResultCache::DofDataBlockInfo> rows;
        EXPECT_TRUE(cache.findNearest(at(0.5), values, coordinates, rows));
        EXPECT_EQ(rows.size(), 2u);
    }
}

} // namespace
