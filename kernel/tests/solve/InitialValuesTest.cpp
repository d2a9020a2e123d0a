#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "../MessageOf.h"
#include "SolveFixture.h"
#include "cmd/CachedSweepStep.h"
#include "cmd/SweepStepResultCache.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Vocabulary.h"
#include "fem/physics/SolverBlockStructure.h"
#include "solve/InitialValues.h"

namespace {

using fem::MeshIdentifier;
using solvetest::Device;
using solvetest::Law;
using solvetest::Method;
using Mode = core::DofInitializationType;

constexpr auto top = MeshIdentifier::TopElectrode;

// Numbers the device for its coupling method and fills the start values.
fem::SolverBlockStructurePtr initialise(Device& device, Mode mode)
{
    const auto structure =
        fem::makeSolverBlockStructure(0, static_cast<int>(device.parameters.couplingElectric.method));
    auto& d = device.discretization;
    d.setupSolverBlocks(structure);
    d.getLayout()->initialize(structure, *d.getMeshes());
    d.getSolutionMap()->initialize(structure, *d.getMeshes());
    device.config.dofInitialization = mode;
    solve::initializeSolution(structure, d, device.config, device.parameters, device.refinement);
    return structure;
}

Eigen::VectorXd field(Device& device, int key, fem::SolutionQuantity q)
{
    const fem::Dof& dof = *device.discretization.getSolution(key);
    const auto& b = dof.findSolutionQuantityBlock(
        0, top, q == fem::SolutionQuantity::Potential ? fem::PdeType::ElectricTransfer : fem::PdeType::ThermalTransfer,
        q);
    return dof.getSolutionVector()->segment(b.start, b.end - b.start);
}

input::SimulationParameters thermalParameters()
{
    auto p = solvetest::parameters(Method::SingleThermal, Law::Ohm, 1.0, 1.0);
    auto& s = p.couplingElectric.subdomainCouplingParameters[0];
    s.thermalCouplingLaw = input::ThermalCouplingLaw::JouleHeatingOnlyOled;
    s.jouleHeatingParameters.ambientTemperature.setValueSI(300.0);
    return p;
}

TEST(InitialValues, ZeroAndRandomModesAroundTheStartValue)
{
    const auto pot = fem::SolutionQuantity::Potential;
    const auto temp = fem::SolutionQuantity::Temperature;
    {
        Device device(thermalParameters(), 3, 2);
        initialise(device, Mode::zero);
        for (int key : {1, 2}) {
            EXPECT_TRUE(field(device, key, pot).isZero(0.0));
            EXPECT_TRUE((field(device, key, temp).array() == 300.0).all());
        }
    }
    {
        Device device(thermalParameters(), 3, 2);
        std::srand(7);
        initialise(device, Mode::random_1);
        for (int key : {1, 2}) {
            EXPECT_LE(field(device, key, pot).cwiseAbs().maxCoeff(), 1.0);
            EXPECT_LE((field(device, key, temp).array() - 300.0).abs().maxCoeff(), 1.0);
            EXPECT_GT((field(device, key, temp).array() - 300.0).abs().maxCoeff(), 0.1);
        }
        EXPECT_NE(field(device, 1, pot), field(device, 2, pot));
    }
}

TEST(InitialValues, BoundaryRangeModesFollowTheDirichletValues)
{
    auto pot = [](Device& device, int key) { return field(device, key, fem::SolutionQuantity::Potential); };
    const struct {
        Mode mode;
        std::vector<double> values;
        double lo, hi; // bcrange: lo == hi is the expected constant
    } cases[] = {
        {Mode::random_bcrange, {0.0, 0.8}, -1.0, 1.0}, {Mode::random_bcrange, {0.0, 2.0}, -1.0, 2.0},
        {Mode::bcrange, {0.5, 0.5}, 0.5, 0.5},         {Mode::bcrange, {0.5, 0.8}, 0.0, 0.0},
        {Mode::bcrange, {0.5, 0.8, 0.5}, 0.0, 0.0},    {Mode::bcrange, {}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        Device device(solvetest::parameters(Method::None, Law::None, 1.0, 1.0), 20, 10);
        // Conditions on no node: only their values count here.
        for (double v : c.values)
            device.dirichlet(top, v, [](const fem::Node&) { return false; });
        std::srand(11);
        initialise(device, c.mode);
        const Eigen::VectorXd second = pot(device, 2);
        EXPECT_GE(second.minCoeff(), c.lo);
        EXPECT_LE(second.maxCoeff(), c.hi);
        if (c.mode == Mode::random_bcrange) {
            // The whole range is reached: the draw is mapped, not shifted first.
            EXPECT_LT(second.minCoeff(), c.lo + 0.1 * (c.hi - c.lo));
            EXPECT_GT(second.maxCoeff(), c.hi - 0.1 * (c.hi - c.lo));
        }
    }
}

TEST(InitialValues, VertexConditionsWinInTheFirstSolutionOnly)
{
    auto p = solvetest::parameters(Method::None, Law::None, 1.0, 1.0);
    Device device(p, 3, 1);
    device.curve = std::make_shared<fem::StartupCurve>(true, 10);
    auto corner = [](const fem::Node& n) { return n.getIndex() == 0; };
    device.dirichlet(top, 2.0, corner, fem::BoundaryGeomType::Vertex);
    device.dirichlet(
        top, 1.0, [](const fem::Node&) { return true; }, fem::BoundaryGeomType::Surface);
    initialise(device, Mode::zero);
    const Eigen::VectorXd first = field(device, 1, fem::SolutionQuantity::Potential);
    EXPECT_DOUBLE_EQ(first[0], 2.0 * 0.008162571153159897);
    EXPECT_DOUBLE_EQ(first[1], 1.0 * 0.008162571153159897);
    EXPECT_TRUE(field(device, 2, fem::SolutionQuantity::Potential).isZero(0.0));
}

TEST(InitialValues, LaterRefinementStepsResampleThePreviousSolution)
{
    Device device(solvetest::parameters(Method::FullNewton, Law::Ohm, 1.0, 1.0), 3, 1);
    device.refinement.stepIndex = 1;
    device.refinement.refinementIterations = 1;
    // The previous mesh in mm, holding x (top) and 2x (bottom) in m; the factory has moved its
    // nodes aside for this step's mesh.
    device.parameters.topElectrode.mesh.meshLengthUnit = "mm";
    Eigen::VectorXd a(8), b(8);
    for (const auto& n : device.mesh(top).getNodes()) {
        device.refinement.previousNodeCoordinates.emplace_back(n->getX() * 1e3, n->getY() * 1e3);
        a[n->getIndex()] = n->getX();
        b[n->getIndex()] = 2 * n->getX();
    }
    device.refinement.blockSolutions = {a, b};
    initialise(device, Mode::random_1);
    for (int key : {1, 2}) {
        const Eigen::VectorXd& s = *device.discretization.getSolution(key)->getSolutionVector();
        EXPECT_TRUE(s.head(8).isApprox(a, 1e-12));
        EXPECT_TRUE(s.tail(8).isApprox(b, 1e-12));
    }
}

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
    testing::internal::CaptureStdout();
    device.solve(cache, requests);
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
