/*
 * Drives the geometry mesher factory with a substitute mesher, so the tests can tell whether a
 * mesh was made, read from the SQLite cache or taken over from the previous step. Every call of
 * run() builds a new factory, so state passes between runs through the fixture's config,
 * parameters and refinement, through the cache file and through the kept step meshes. The
 * substitute's run counter is the main evidence: a run that leaves it unchanged got its mesh
 * elsewhere. Log texts show the path taken, and the cache's row count shows what was stored.
 */
#include <filesystem>
#include <stdexcept>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "../../support/TestLog.h"
#include "../MeshFixtures.h"
#include "../TestSupport.h"
#include "FactoryFixtures.h"
#include "core/Config.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/Mesh.h"
#include "input/SimulationParameters.h"
#include "meshing/cache/MeshCache.h"
#include "meshing/factories/GeometryMesherDiscretizationFactory.h"
#include "meshing/factories/StepMeshes.h"
#include "meshing/layouts/PredefinedGeometryBasicRect.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing::test {
namespace {

// Stands in for the real meshers: counts its runs and returns the unit square.
class CountingFactory : public GeometryMesherDiscretizationFactory {
public:
    using GeometryMesherDiscretizationFactory::GeometryMesherDiscretizationFactory;
    // Static because run() destroys its factory after one discretisation; a member would lose the
    // count. SetUp must reset it, since it also outlives the test.
    static inline int runs = 0;
    static inline bool fail = false;

protected:
    std::unique_ptr<MesherBaseclass> createMesher(const std::string& name) const override
    {
        // The comparison is case-sensitive: "BAMG" goes on to the base class, whose refusal of
        // unknown tools is thereby tested too.
        if (name != "netgen" && name != "bamg") {
            return GeometryMesherDiscretizationFactory::createMesher(name);
        }
        return std::make_unique<MesherBaseclass>();
    }
    MeshDefinition runMesher(MesherBaseclass& mesher, const std::string& name, std::string&,
                             const input::MeshParameters&) const override
    {
        // Counted before the failure check, so a run that throws counts as well.
        ++runs;
        if (fail) {
            throw std::runtime_error("mesher failed");
        }
        if (name == "bamg") {
            // The run number makes the text traceable: "mesh text 2" can only come from the second
            // run, so a third meshing would show up here.
            mesher.refinementDefinition().mesherText = "mesh text " + std::to_string(runs);
        }
        return unitSquareMesh();
    }
};

class GeometryMesherFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both statics keep their values from one test to the next, so without this a count or a
        // requested failure would leak into the following test.
        CountingFactory::runs = 0;
        CountingFactory::fail = false;
        useBasicRect(config, parameters, dir.path(), {"x1=1", "x2=1"});
    }

    std::unique_ptr<fem::Discretization> run()
    {
        // A new factory for every call ensures that nothing a test sees in a second run was
        // remembered by the first factory.
        CountingFactory factory(config);
        return factory.createDiscretization(parameters, refinement);
    }

    std::string failure()
    {
        try {
            run();
        } catch (const std::exception& e) {
            return e.what();
        }
        // A text that equals no expected message, so a missing exception fails the comparison with
        // a readable result.
        return "no exception";
    }

    int cacheRows() { return meshCacheRows(config); }

    TempDir dir;
    core::Config config;
    input::SimulationParameters parameters;
    MeshRefinementDefinition refinement;
};

TEST_F(GeometryMesherFactory, RefusesBadGeometrySettings)
{
    auto& mesh = parameters.topElectrode.mesh;
    mesh.predefinedGeometryName = "basicRect";
    // Geometry names are matched by exact case, so "basicRect" is refused while "basicrect" passes
    // the same check below.
    EXPECT_EQ(failure(), "Unkonwn predefined geometry name 'basicRect' (valid names: basicrect, metalfinger, "
                         "metalstripes, rectmetalgrid, hexmetalgrid)");
    mesh.predefinedGeometryName = "basicrect";
    mesh.meshTool = "BAMG";
    EXPECT_EQ(failure(), "Unknown mesh tool");

    mesh.geometryFormatType = input::GeometryFormatType::Dxf;
    mesh.meshPath = (dir.path() / "missing.dxf").wstring();
    mesh.meshSource = input::MeshSource::Generate;
    EXPECT_EQ(failure(), "Geometry input file not found ");
    // An empty file is enough to get past the existence check. The source type was already wrong
    // in the previous call, so the file is evidently checked first.
    mesh.meshPath = std::filesystem::path(dir.write("square.dxf", "")).wstring();
    EXPECT_EQ(failure(), "Illegal parameter for mesh source type");
    // All four refusals came before a mesher was started.
    EXPECT_EQ(CountingFactory::runs, 0);
}

TEST_F(GeometryMesherFactory, MeshesOnceCachesAndHitsOnTheNextRun)
{
    const auto log = logDuring([&] {
        const auto discretization = run();
        const auto top = discretization->getMesh(fem::TopElectrode);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->getName(), "TopElectrode");
        // The definition's corner lies at 1.0 in mm; the bound mesh holds it in metres, hence
        // 1e-3.
        EXPECT_DOUBLE_EQ(top->getNodes()[2]->getX(), 1e-3);
    });
    EXPECT_NE(log.find("geometry mesher discretization factory: running"), std::string::npos);
    EXPECT_NE(log.find("generate top mesh"), std::string::npos);
    EXPECT_NE(log.find("geometry mesher discretization factory: terminated successfully"), std::string::npos);
    EXPECT_EQ(CountingFactory::runs, 1);
    EXPECT_EQ(cacheRows(), 1);
    // refinement state in the mesh length unit, by node index
    ASSERT_EQ(refinement.nodeCoordinates.size(), 4u);
    EXPECT_EQ(refinement.nodeCoordinates[2], (std::pair<double, double>{1.0, 1.0}));
    // The first run has no predecessor. Later runs move the old coordinates here, which is why
    // four are expected at the end of the test.
    EXPECT_TRUE(refinement.previousNodeCoordinates.empty());

    std::filesystem::remove(dir.path() / "geometry.dxf");
    refinement.mesherText = "kept";
    parameters.topElectrode.mesh.meshTool = "bamg";
    run(); // another mesher text: a miss, meshed and stored
    EXPECT_EQ(CountingFactory::runs, 2);
    EXPECT_EQ(refinement.mesherText, "mesh text 2");
    run();
    // Still 2: the third run repeats the second one's settings and finds its row, although
    // refinement.mesherText changed from "kept" in between.
    EXPECT_EQ(CountingFactory::runs, 2);
    EXPECT_EQ(refinement.mesherText, "mesh text 2");
    EXPECT_EQ(cacheRows(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "geometry.dxf"));
    EXPECT_EQ(refinement.previousNodeCoordinates.size(), 4u);
}

TEST_F(GeometryMesherFactory, RefinementSkipsTheLookupButStoresTheFirstMesh)
{
    run();
    refinement.refinementIterations = 2;
    run();
    EXPECT_EQ(CountingFactory::runs, 2);
    EXPECT_EQ(cacheRows(), 1); // the same key: its row replaced
    // From here the run counts as a refined step: it meshes, but the row count stays as it was.
    refinement.refinedStep = true;
    run();
    EXPECT_EQ(cacheRows(), 1);
    config.maxSize = 0;
    refinement = {};
    run();
    // One plain run, one with iterations pending, one refined step and one with maxSize 0 make
    // four. The last would have hit the stored row if a size of 0 did not switch the lookup off.
    EXPECT_EQ(CountingFactory::runs, 4);
}

TEST_F(GeometryMesherFactory, DamagedCacheIsALoggedMiss)
{
    // These bytes carry no SQLite header, so the database is rejected when it is read, and the
    // factory has to mesh as if there were no cache.
    dir.write("cache.db", std::string(8192, '\x7f'));
    const auto log = logDuring([&] { EXPECT_TRUE(run()->getMesh(fem::TopElectrode)); });
    EXPECT_NE(log.find("mesh cache lookup failed"), std::string::npos) << log;
    EXPECT_EQ(CountingFactory::runs, 1);
}

TEST_F(GeometryMesherFactory, HostileCacheRowsAreLoggedMisses)
{
    // A blob that decodes into a mesh the binder cannot take.
    auto broken = unitSquareMesh();
    // The mesh has four nodes, so index 99 points nowhere. The blob is still well formed, so the
    // error appears only after decoding.
    broken.elements[4].nodes[2] = 99;
    const auto brokenBlob = MeshCache::writeMeshBlob(broken);
    std::string hex;
    for (const unsigned char c : brokenBlob) {
        static const char digits[] = "0123456789abcdef";
        // One byte gives two digits, high half first: 0x3f becomes "3f". The loop variable is
        // unsigned because a negative char would index before the table.
        hex += {digits[c >> 4], digits[c & 15]};
    }
    const char* const damagedRow = "is damaged and was deleted";
    const std::vector<std::tuple<const char*, std::string, const char*>> cases = {
        {"damaged blob", "UPDATE MeshCache SET meshBlob = x'0011223344';", damagedRow},
        {"truncated blob", "UPDATE MeshCache SET meshBlob = substr(meshBlob, 1, length(meshBlob) / 2);", damagedRow},
        {"oversized blob", "UPDATE MeshCache SET meshBlob = x'28b52ffda40000004000000000';", damagedRow},
        {"inconsistent mesh", "UPDATE MeshCache SET meshBlob = x'" + hex + "';", damagedRow},
        {"non-numeric hmax", "UPDATE MeshCache SET hmax = 'large';", damagedRow},
        {"wrong schema", "DROP TABLE MeshCache; CREATE TABLE MeshCache (geomhash TEXT);", "mesh cache lookup failed"},
    };
    for (const auto& [name, sql, logged] : cases) {
        SCOPED_TRACE(name);
        // Every case starts without a cache file; the run that follows stores one good row for the
        // SQL to spoil.
        std::filesystem::remove(config.meshCachePath.string());
        run();
        sqlite3* db = nullptr;
        sqlite3_open(config.meshCachePath.string().c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Forgets the seeding run, so the count below covers only the run that meets the spoiled
        // cache.
        CountingFactory::runs = 0;
        const auto log = logDuring([&] { EXPECT_EQ(run()->getMesh(fem::TopElectrode)->getNodes().size(), 4u); });
        EXPECT_NE(log.find(logged), std::string::npos) << log;
        EXPECT_EQ(CountingFactory::runs, 1);
        // Compares pointers, not texts, which works because the row cases all hold this very
        // pointer. The schema case is left out: its table has no columns for a mesh row.
        if (logged == damagedRow) {
            // the bad row made way for the new mesh: the next run hits
            EXPECT_EQ(cacheRows(), 1);
            run();
            EXPECT_EQ(CountingFactory::runs, 1);
        }
    }
}

TEST_F(GeometryMesherFactory, InsertFailuresAreLogged)
{
    // SQLite creates a missing file but no missing directory, so opening fails here. The caller
    // must still get its mesh.
    config.meshCachePath = dir.path() / "nodir" / "cache.db";
    const auto log = logDuring([&] { EXPECT_TRUE(run()->getMesh(fem::TopElectrode)); });
    EXPECT_NE(log.find("mesh cache insert failed: Error during opening the mesh cache database: unable to open"),
              std::string::npos)
        << log;
    EXPECT_EQ(CountingFactory::runs, 1);
}

TEST_F(GeometryMesherFactory, TwoProcessesSharingOneCacheFileBothFinish)
{
    // Room for all 41 rows, so that trimming the cache cannot disturb the final count.
    config.maxEntries = 1000;
    refinement.refinementIterations = 1; // every run meshes and inserts
    run();                               // the file and its table exist before the two start
    constexpr int kRuns = 20;
    // every run its own key, so that each insert adds a row
    const auto work = [&](double hmax) {
        for (int i = 0; i < kRuns; ++i) {
            // The child uses 100 to 119 and the parent 200 to 219, so no key occurs twice and no
            // insert replaces a row.
            parameters.topElectrode.mesh.hmax = hmax + i;
            run();
        }
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which runs neither destructors nor exit handlers; the
    // fixture and the test report stay the parent's business. An exception becomes exit code 1.
    if (child == 0) {
        int code = 0;
        try {
            work(100.0);
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    EXPECT_NO_THROW(work(200.0));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // the busy timeout made every insert of both wait its turn
    EXPECT_EQ(cacheRows(), 2 * kRuns + 1);
}

TEST_F(GeometryMesherFactory, BothElectrodesShareOneMesh)
{
    parameters.bottomElectrode.enabled = true;
    parameters.bottomElectrode.mesh.zPosition = 0.5;
    auto discretization = run();
    EXPECT_EQ(CountingFactory::runs, 1);
    const auto bottom = discretization->getMesh(fem::BottomElectrode);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->getNodes().size(), 4u);
    // The sheet position is taken over unscaled, unlike x and y, which are converted from the mesh
    // length unit.
    EXPECT_EQ(bottom->getNodes()[0]->getZ(), 0.5);
    EXPECT_EQ(discretization->getMesh(fem::TopElectrode)->getNodes()[0]->getZ(), 0.0);

    // One mesh serves both electrodes, so differing length units are refused, and the message
    // names both.
    parameters.bottomElectrode.mesh.meshLengthUnit = "um";
    const auto message = failure();
    EXPECT_NE(message.find("'mm'"), std::string::npos) << message;
    EXPECT_NE(message.find("'um'"), std::string::npos) << message;

    parameters.topElectrode.enabled = false;
    refinement = {};
    // Keeps the cache out of the last run, which has only the bottom electrode. The refinement
    // state must then stay empty.
    config.maxSize = 0;
    discretization = run();
    EXPECT_EQ(discretization->getMeshes()->count(fem::TopElectrode), 0u);
    EXPECT_EQ(discretization->getMeshes()->count(fem::BottomElectrode), 1u);
    EXPECT_TRUE(refinement.nodeCoordinates.empty());
}

TEST_F(GeometryMesherFactory, NextSweepStepTakesOverTheKeptMeshesAndBindsItsOwnConditions)
{
    // Kept meshes outlive the factory, so whatever an earlier test left behind is dropped first.
    dropStepMeshes();
    parameters.bottomElectrode.enabled = true;
    input::DirichletConditionParameters corner(2, "corner", 1, fem::PdeType::ElectricTransfer,
                                               fem::SolutionQuantity::Potential);
    corner.unit = "V";
    parameters.topElectrode.mesh.conditionParameters.dirichlet.push_back(corner);
    auto first = run();
    // A weak pointer observes the mesh without owning it, so its expiry tells when the step store
    // let go.
    const std::weak_ptr<fem::Mesh> top = first->getMesh(fem::TopElectrode);
    const auto bottom = first->getMesh(fem::BottomElectrode).get();
    const auto coordinates = refinement.nodeCoordinates;
    keepStepMeshes(*first);
    first.reset();
    ASSERT_FALSE(top.expired());

    // The same mesh: no mesher, no cache, the very meshes with this step's conditions bound.
    std::filesystem::remove(config.meshCachePath.string());
    // With the cache file gone, an unchanged mesh can only come from the step store, and the run
    // nested below has to mesh for itself.
    const auto log = logDuring([&] {
        auto second = run();
        EXPECT_EQ(second->getMesh(fem::TopElectrode), top.lock());
        EXPECT_EQ(second->getMesh(fem::BottomElectrode).get(), bottom);
        const auto& dirichlet = second->getConditionMap()->getDirichletConditionList();
        ASSERT_EQ(dirichlet.size(), 1u);
        ASSERT_EQ(dirichlet[0]->getEntities().size(), 1u);
        EXPECT_EQ(dirichlet[0]->getEntities()[0], top.lock()->getNodes()[0].get());
        EXPECT_EQ(refinement.nodeCoordinates, coordinates);
        // Lent to this step alone: a step beside it makes its own.
        EXPECT_NE(run()->getMesh(fem::TopElectrode), top.lock());
        keepStepMeshes(*second);
    });
    EXPECT_NE(log.find("meshes of the previous step reused"), std::string::npos);
    // The first run and the nested one meshed; the second took over the kept meshes.
    EXPECT_EQ(CountingFactory::runs, 2);

    // Another mesh size: the kept meshes are dropped before the new ones are made.
    parameters.topElectrode.mesh.hmax = 0.5;
    const auto third = run();
    // The store was the last owner once the lambda's discretisation was gone, so expiry proves
    // that the store dropped the mesh.
    EXPECT_TRUE(top.expired());
    EXPECT_EQ(CountingFactory::runs, 3);
}

TEST_F(GeometryMesherFactory, MesherFailureReleasesTheMesherLock)
{
    CountingFactory::fail = true;
    EXPECT_EQ(failure(), "mesher failed");
    // The mutex is shared by all factories, so a lock left behind by the exception would block
    // every later meshing. It is released again at once for the same reason.
    ASSERT_TRUE(mesherMutex.try_lock());
    mesherMutex.unlock();
}

} // namespace
} // namespace meshing::test
