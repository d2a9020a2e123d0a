#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "../MeshFixtures.h"
#include "../TestSupport.h"
#include "meshing/cache/MeshCache.h"
#include "meshing/layouts/PredefinedGeometryBasicRect.h"

namespace meshing::test {
namespace {

MeshCacheKey basicKey()
{
    MeshCacheKey key;
    key.geometry = PredefinedGeometryBasicRect().generateGeometry({"x1=2", "x2=1"});
    key.mesher = "netgen";
    key.hmin = 0.1;
    key.hmax = 0.30000000000000004;
    key.maxnumvert = 50000;
    return key;
}

// Direct access to the database file, beside the cache under test.
class RawDb {
public:
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    void exec(const std::string& sql)
    {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }
    std::vector<std::string> column(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(s, 0);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        sqlite3_finalize(s);
        return out;
    }
    void insertBlob(const std::string& hash, const std::string& blob, const std::string& time)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_,
                           "INSERT INTO MeshCache VALUES (?1, 'netgen', '0.10000000000000001', "
                           "'0.30000000000000004', 50000, 2, ?2, ?3);",
                           -1, &s, nullptr);
        sqlite3_bind_text(s, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(s, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_finalize(s);
    }

private:
    sqlite3* db_ = nullptr;
};

TEST(MeshCache, StoredFormat)
{
    const std::string hash = MeshCache::computeGeometryHash(basicKey().geometry);
    ASSERT_EQ(hash.size(), 45u);
    EXPECT_EQ(hash.back(), '\n');
    EXPECT_EQ(hash.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              hash.size() - 1);
    EXPECT_EQ(MeshCache::formatSize(0.1), "0.10000000000000001");
    EXPECT_EQ(MeshCache::formatSize(1e99), "9.9999999999999997e+98");
    EXPECT_EQ(MeshCache::formatSize(-std::nan("")), "nan");
    EXPECT_EQ(MeshCache::formatSize(-INFINITY), "-inf");

    TempDir dir;
    const auto path = dir.write("cache.db", "");
    {
        MeshCache cache;
        cache.open(path);
        cache.insert(basicKey(), unitSquareMesh());
    }
    RawDb raw(path);
    EXPECT_EQ(raw.column("SELECT geomhash FROM MeshCache;"), std::vector<std::string>{hash});
    EXPECT_EQ(raw.column("SELECT hmin || '|' || hmax || '|' || maxnumvert || '|' || version FROM MeshCache;"),
              std::vector<std::string>{"0.10000000000000001|0.30000000000000004|50000|2"});
}

TEST(MeshCache, MissHitAndNearMisses)
{
    TempDir dir;
    const auto path = (dir.path() / "new.db").string();
    MeshDefinition out;
    {
        MeshCache cache;
        cache.open(path); // creates the file
        EXPECT_FALSE(cache.lookup(basicKey(), out));
        cache.insert(basicKey(), unitSquareMesh());
    }
    MeshCache cache;
    cache.open(path);
    ASSERT_TRUE(cache.lookup(basicKey(), out));
    EXPECT_EQ(out, unitSquareMesh());

    auto key = basicKey();
    key.hmin = std::nextafter(std::nextafter(key.hmin, 1.0), 1.0);
    EXPECT_TRUE(cache.lookup(key, out));
    key.hmin = 0.1000001;
    EXPECT_FALSE(cache.lookup(key, out));
    for (auto change : std::vector<std::function<void(MeshCacheKey&)>>{
             [](MeshCacheKey& k) { k.version = 3; }, [](MeshCacheKey& k) { k.mesher = "bamg"; },
             [](MeshCacheKey& k) { k.maxnumvert = 100; }, [](MeshCacheKey& k) { k.geometry.vertices[0].x += 1e-9; }}) {
        key = basicKey();
        change(key);
        EXPECT_FALSE(cache.lookup(key, out));
    }
}

TEST(MeshCache, ReadsTheCacheFileOfAnEarlierBuild)
{
    // data/meshcache-v2.db holds one row written by an earlier build: basicKey() and the unit square
    TempDir dir;
    const auto path = dir.path() / "cache.db";
    std::filesystem::copy_file(dataFile("meshcache-v2.db"), path);
    MeshCache cache;
    cache.open(path.string());
    MeshDefinition out;
    ASSERT_TRUE(cache.lookup(basicKey(), out));
    EXPECT_EQ(out, unitSquareMesh());
}

TEST(MeshCache, LastMatchingRowWins)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    auto second = unitSquareMesh();
    second.subDomains[0].name = "second";
    MeshCache cache;
    cache.open(path);
    cache.insert(basicKey(), unitSquareMesh());
    cache.insert(basicKey(), second);
    MeshDefinition out;
    ASSERT_TRUE(cache.lookup(basicKey(), out));
    EXPECT_EQ(out.subDomains[0].name, "second");
}

TEST(MeshCache, EvictsOldestRowsBySizeAndCount)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    MeshCache cache;
    cache.open(path);
    cache.setMaxSize(100);
    RawDb raw(path);
    raw.insertBlob("a", std::string(40, 'a'), "2020-01-01 00:00:01");
    raw.insertBlob("b", std::string(40, 'b'), "2020-01-01 00:00:02");
    raw.insertBlob("c", std::string(40, 'c'), "2020-01-01 00:00:03");
    cache.evict(30);
    EXPECT_EQ(raw.column("SELECT geomhash FROM MeshCache ORDER BY rowid;"), (std::vector<std::string>{"b", "c"}));

    cache.setMaxSize(1 << 20);
    cache.setMaxEntries(2);
    cache.evict(1);
    EXPECT_EQ(raw.column("SELECT geomhash FROM MeshCache;"), (std::vector<std::string>{"c"}));
    cache.setMaxEntries(100);
    cache.evict(1u << 30); // fewer rows than the minimum: kept whatever the size
    EXPECT_EQ(raw.column("SELECT count(*) FROM MeshCache;"), (std::vector<std::string>{"1"}));
}

TEST(MeshCache, DamagedRowsFailTheLookup)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    const std::string hash = MeshCache::computeGeometryHash(basicKey().geometry);
    MeshDefinition out;
    {
        MeshCache cache;
        cache.open(path);
        RawDb(path).insertBlob(hash, "not a zstd frame", "2020-01-01 00:00:00");
        EXPECT_THROW(cache.lookup(basicKey(), out), std::logic_error);
    }
    {
        // a real frame header that declares 1 GiB for a handful of bytes
        RawDb raw(path);
        raw.exec("DELETE FROM MeshCache;");
        const std::string header("\x28\xb5\x2f\xfd\xa4\x00\x00\x00\x40\x00\x00\x00\x00", 13);
        raw.insertBlob(hash, header, "2020-01-01 00:00:00");
        MeshCache cache;
        cache.open(path);
        try {
            cache.lookup(basicKey(), out);
            ADD_FAILURE() << "an oversized blob must fail";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("declares 1073741824 bytes"), std::string::npos) << e.what();
        }
    }
    {
        // decodes, but an element names a node the mesh does not have
        auto broken = unitSquareMesh();
        broken.elements[5].nodes[1] = 4;
        const auto blob = MeshCache::writeMeshBlob(broken);
        RawDb raw(path);
        raw.exec("DELETE FROM MeshCache;");
        raw.insertBlob(hash, std::string(blob.begin(), blob.end()), "2020-01-01 00:00:00");
        MeshCache cache;
        cache.open(path);
        EXPECT_THROW(cache.lookup(basicKey(), out), std::logic_error);
    }
    {
        RawDb raw(path);
        raw.exec("UPDATE MeshCache SET hmin='small';");
        MeshCache cache;
        cache.open(path);
        EXPECT_THROW(cache.lookup(basicKey(), out), std::bad_cast);
    }
    const auto junk = dir.write("junk.db", std::string(4096, 'x'));
    MeshCache cache;
    EXPECT_THROW(cache.open(junk), std::runtime_error);
}

TEST(MeshCache, LockedDatabaseFailsAfterTheBusyTimeout)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    {
        MeshCache cache;
        cache.open(path);
    }
    RawDb other(path);
    other.exec("BEGIN EXCLUSIVE;");
    MeshCache cache;
    cache.setBusyTimeout(20);
    MeshDefinition out;
    try {
        cache.open(path);
        cache.lookup(basicKey(), out);
        FAIL() << "a locked database must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    other.exec("COMMIT;");
}

TEST(MeshCache, ObjectsInTwoThreadsTakeTurns)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    auto work = [&] {
        for (int i = 0; i < 5; ++i) {
            MeshCache cache;
            cache.open(path);
            cache.insert(basicKey(), unitSquareMesh());
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(RawDb(path).column("SELECT count(*) FROM MeshCache;"), (std::vector<std::string>{"10"}));
}

} // namespace
} // namespace meshing::test
