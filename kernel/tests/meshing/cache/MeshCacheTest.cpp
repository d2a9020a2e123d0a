/*
 * Tests the mesh cache kept in a SQLite file, where each row holds the key fields and the mesh as
 * a zstd-compressed blob. Most tests store the unit square under basicKey() and look it up again,
 * often with a new MeshCache so that the answer must come from the file. RawDb opens the same file
 * beside the cache to inspect, damage or add rows; the table has to exist by then, so a MeshCache
 * opens the file before the first statement runs.
 */
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zstd.h>

#include "../MeshFixtures.h"
#include "../TestSupport.h"
#include "../../support/TestLog.h"
#include "meshing/cache/MeshCache.h"
#include "meshing/layouts/PredefinedGeometryBasicRect.h"

namespace meshing::test {
namespace {

// The key on which the tests build their variations. The version is left at its default, which the
// stored row shows to be 2.
MeshCacheKey basicKey()
{
    MeshCacheKey key;
    key.geometry = PredefinedGeometryBasicRect().generateGeometry({"x1=2", "x2=1"});
    key.mesher = "netgen";
    key.hmin = 0.1;
    // This is the double that 0.1 + 0.2 yields, a neighbour of 0.3. It needs all 17 digits, so a
    // shorter text form in the file would lose it.
    key.hmax = 0.30000000000000004;
    key.maxnumvert = 50000;
    return key;
}

// Direct access to the database file, beside the cache under test.
class RawDb {
public:
    // A second connection sees only what the cache has committed to the file.
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    void exec(const std::string& sql)
    {
        char* error = nullptr;
        // A failing ASSERT returns from exec() only; the calling test carries on with the failure
        // recorded.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }
    std::vector<std::string> column(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
        // Takes the first column of each row as text. SQLite converts numbers on the way, which is
        // why counts are compared as strings such as "10".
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
        // Goes around MeshCache, so no older row with the same key is replaced and the blob may be
        // any bytes. The values are given by position and must follow the column order of the
        // table: hash, mesher, hmin, hmax, vertex limit, version, time, blob. All key fields but
        // the hash match basicKey().
        sqlite3_prepare_v2(db_,
                           "INSERT INTO MeshCache VALUES (?1, 'netgen', '0.10000000000000001', "
                           "'0.30000000000000004', 50000, 2, ?2, ?3);",
                           -1, &s, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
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
    // The hash is 44 characters of the base64 alphabet and a final newline. The newline is part of
    // the stored key, so dropping it would make existing rows unreachable.
    ASSERT_EQ(hash.size(), 45u);
    EXPECT_EQ(hash.back(), '\n');
    // The first character outside the alphabet must be the last one, at index 44, so nothing
    // foreign stands before the newline.
    EXPECT_EQ(hash.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              hash.size() - 1);
    EXPECT_EQ(MeshCache::formatSize(0.1), "0.10000000000000001");
    EXPECT_EQ(MeshCache::formatSize(1e99), "9.9999999999999997e+98");
    // The sign of a NaN is dropped, while that of an infinity is kept.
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
    // Joining the fields with '|' lets one column check four of them. The sizes must be stored in
    // the text form of formatSize().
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
    // A new object on the same path, so the hit is served from the file.
    MeshCache cache;
    cache.open(path);
    ASSERT_TRUE(cache.lookup(basicKey(), out));
    EXPECT_EQ(out, unitSquareMesh());

    auto key = basicKey();
    // Two steps up from 0.1 is about 0.10000000000000003. Its text differs from the stored one,
    // yet the look-up must hit, so sizes are compared with a tolerance. The 0.1000001 below is
    // already too far off.
    key.hmin = std::nextafter(std::nextafter(key.hmin, 1.0), 1.0);
    EXPECT_TRUE(cache.lookup(key, out));
    key.hmin = 0.1000001;
    EXPECT_FALSE(cache.lookup(key, out));
    for (auto change : std::vector<std::function<void(MeshCacheKey&)>>{
             [](MeshCacheKey& k) { k.version = 3; }, [](MeshCacheKey& k) { k.mesher = "bamg"; },
             [](MeshCacheKey& k) { k.maxnumvert = 100; }, [](MeshCacheKey& k) { k.geometry.vertices[0].x += 1e-9; }}) {
        // Starts from the unchanged key each time, so that a miss is due to one change alone. The
        // geometry has no tolerance: moving one vertex by 1e-9 is enough.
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
    // Works on a copy, because opening and reading a cache may write to it.
    std::filesystem::copy_file(dataFile("meshcache-v2.db"), path);
    MeshCache cache;
    cache.open(path.string());
    MeshDefinition out;
    ASSERT_TRUE(cache.lookup(basicKey(), out));
    EXPECT_EQ(out, unitSquareMesh());
}

TEST(MeshCache, AnInsertReplacesTheRowOfItsKey)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    auto second = unitSquareMesh();
    second.subDomains[0].name = "second";
    auto other = basicKey();
    // This row differs in hmax only and must survive the inserts under basicKey().
    other.hmax = 0.5;
    MeshCache cache;
    cache.open(path);
    cache.insert(other, unitSquareMesh());
    cache.insert(basicKey(), unitSquareMesh());
    auto near = basicKey();
    near.hmin = std::nextafter(near.hmin, 1.0); // the same key to the look-up
    cache.insert(near, second);
    RawDb raw(path);
    // Three inserts leave two rows: the last replaced the row of basicKey(), although its hmin is
    // one step higher.
    EXPECT_EQ(raw.column("SELECT hmax FROM MeshCache ORDER BY rowid;"),
              (std::vector<std::string>{"0.5", "0.30000000000000004"}));
    MeshDefinition out;
    ASSERT_TRUE(cache.lookup(basicKey(), out));
    EXPECT_EQ(out.subDomains[0].name, "second");

    // duplicates left by an earlier build: the last one wins
    const auto blob = MeshCache::writeMeshBlob(unitSquareMesh());
    // The added row holds a subdomain named "absorber" and the older one "second", so the result
    // tells which of the two was read.
    raw.insertBlob(MeshCache::computeGeometryHash(basicKey().geometry), std::string(blob.begin(), blob.end()),
                   "2020-01-01 00:00:00");
    ASSERT_TRUE(cache.lookup(basicKey(), out));
    EXPECT_EQ(out, unitSquareMesh());
}

TEST(MeshCache, EvictsOldestRowsBySizeAndCount)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    MeshCache cache;
    cache.open(path);
    cache.setMaxSize(100);
    RawDb raw(path);
    // The blobs are no meshes at all; eviction goes by size, count and age and needs no readable
    // content.
    raw.insertBlob("a", std::string(40, 'a'), "2020-01-01 00:00:01");
    raw.insertBlob("b", std::string(40, 'b'), "2020-01-01 00:00:02");
    raw.insertBlob("c", std::string(40, 'c'), "2020-01-01 00:00:03");
    cache.evict(30);
    // Three blobs of 40 bytes make 120, over the limit of 100. Deleting the oldest, "a", leaves
    // 80, so "b" and "c" stay.
    EXPECT_EQ(raw.column("SELECT geomhash FROM MeshCache ORDER BY rowid;"), (std::vector<std::string>{"b", "c"}));

    cache.setMaxSize(1 << 20);
    cache.setMaxEntries(2);
    // Two rows at a limit of two already cost the older one its place: the limit counts as
    // reached, which leaves room for the row to come.
    cache.evict(1);
    EXPECT_EQ(raw.column("SELECT geomhash FROM MeshCache;"), (std::vector<std::string>{"c"}));
    cache.setMaxEntries(100);
    cache.evict(1u << 30); // fewer rows than the minimum: kept whatever the size
    EXPECT_EQ(raw.column("SELECT count(*) FROM MeshCache;"), (std::vector<std::string>{"1"}));
}

std::string hexOf(const std::vector<unsigned char>& bytes)
{
    // Two digits per byte, high half first, as an SQL literal of the form x'...' needs them: the
    // byte 47 becomes "2f".
    std::string hex;
    for (const unsigned char c : bytes) {
        static const char digits[] = "0123456789abcdef";
        hex += {digits[c >> 4], digits[c & 15]};
    }
    return hex;
}

// A blob as builds before the checksum wrote it: one frame without one.
std::vector<unsigned char> uncheckedBlob(const MeshDefinition& mesh)
{
    const auto checked = MeshCache::writeMeshBlob(mesh);
    // The buffer takes meshes that unpack to at most 65536 bytes, which is ample for the fixtures
    // here.
    std::vector<unsigned char> raw(1 << 16);
    raw.resize(ZSTD_decompress(raw.data(), raw.size(), checked.data(), checked.size()));
    std::vector<unsigned char> blob(ZSTD_compressBound(raw.size()));
    // ZSTD_compress adds no content checksum by default, so such a blob can be checked only by
    // looking at the mesh it unpacks to.
    blob.resize(ZSTD_compress(blob.data(), blob.size(), raw.data(), raw.size(), 4));
    return blob;
}

TEST(MeshCache, DamagedRowsAreLoggedDeletedMisses)
{
    auto brokenIndex = unitSquareMesh();
    // The nodes are 0 to 3, so 4 is the first index out of range.
    brokenIndex.elements[5].nodes[1] = 4;
    auto notFinite = unitSquareMesh();
    notFinite.nodes[2].x = std::nan("");
    auto outside = unitSquareMesh();
    // The value is finite and passes the check for NaN; only a comparison with the geometry of the
    // key exposes it.
    outside.nodes[2].y = 1e300;
    const struct {
        const char* name;
        std::string sql;
        const char* reason;
    } cases[] = {
        {"no frame", "UPDATE MeshCache SET meshBlob = x'6e6f742061207a737464206672616d65';", "no readable frame header"},
        {"oversized frame", "UPDATE MeshCache SET meshBlob = x'28b52ffda40000004000000000';",
         "declares 1073741824 bytes"},
        {"truncated blob", "UPDATE MeshCache SET meshBlob = substr(meshBlob, 1, length(meshBlob) / 2);", "not one whole frame"},
        {"bytes after the frame", "UPDATE MeshCache SET meshBlob = meshBlob || x'00';", "not one whole frame"},
        {"index out of range", "UPDATE MeshCache SET meshBlob = x'" + hexOf(MeshCache::writeMeshBlob(brokenIndex)) + "';",
         "element 5 refers to node 4"},
        {"old row, coordinate not finite", "UPDATE MeshCache SET meshBlob = x'" + hexOf(uncheckedBlob(notFinite)) + "';",
         "node 2 has a coordinate that is not finite"},
        {"old row, node off the geometry", "UPDATE MeshCache SET meshBlob = x'" + hexOf(uncheckedBlob(outside)) + "';",
         "node 2 lies outside the geometry"},
        {"size text", "UPDATE MeshCache SET hmin = 'small';", "a mesh size is no number"},
    };
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    // All cases share one file. Each must end with an empty table, as the next one updates and
    // counts rows without a WHERE clause.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawDb raw(path);
        {
            MeshCache cache;
            cache.open(path);
            cache.insert(basicKey(), unitSquareMesh());
        }
        raw.exec(c.sql);
        MeshDefinition out;
        MeshCache cache;
        cache.open(path);
        // Damage in a row has to look like an ordinary miss to the caller, with the cause in the
        // log and no exception.
        const auto log = logDuring([&] { EXPECT_FALSE(cache.lookup(basicKey(), out)); });
        EXPECT_NE(log.find("is damaged and was deleted: "), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(raw.column("SELECT count(*) FROM MeshCache;"), std::vector<std::string>{"0"});
    }
    const auto junk = dir.write("junk.db", std::string(4096, 'x'));
    MeshCache cache;
    // A file that is no database at all is different: open() itself fails.
    EXPECT_THROW(cache.open(junk), std::runtime_error);
}

TEST(MeshCache, ABadRowDoesNotHideAGoodOne)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    MeshCache cache;
    cache.open(path);
    cache.insert(basicKey(), unitSquareMesh());
    RawDb raw(path);
    // The damaged row has the same key and is the later one, so it takes precedence. The look-up
    // must delete it and go on to the good row before it.
    raw.insertBlob(MeshCache::computeGeometryHash(basicKey().geometry), "damaged", "2020-01-01 00:00:00");
    MeshDefinition out;
    ASSERT_TRUE(cache.lookup(basicKey(), out));
    EXPECT_EQ(out, unitSquareMesh());
    EXPECT_EQ(raw.column("SELECT count(*) FROM MeshCache;"), std::vector<std::string>{"1"});
}

TEST(MeshCache, EveryFlippedBitOfAStoredMeshIsRefusedOrHarmless)
{
    const auto mesh = unitSquareMesh();
    const auto blob = MeshCache::writeMeshBlob(mesh);
    ASSERT_GT(blob.size(), 20u);
    int unseen = 0;
    for (std::size_t bit = 0; bit < 8 * blob.size(); ++bit) {
        auto flipped = blob;
        // Bit 13, for example, is in byte 1 under the mask 1 << 5 = 0x20.
        flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        MeshDefinition out;
        try {
            MeshCache::readMeshBlob(flipped.data(), flipped.size(), out);
        } catch (const std::logic_error&) {
            // A std::logic_error is the proper refusal; any other exception ends the test as a
            // failure.
            continue;
        }
        // a bit the decoder does not read (of the window size, say) may flip unseen
        EXPECT_EQ(out, mesh) << "bit " << bit;
        ++unseen;
    }
    // Fewer than one flip in 50 may go unseen: a blob of 200 bytes has 1600 bits, so at most 31.
    EXPECT_LT(unseen, static_cast<int>(8 * blob.size() / 50)) << unseen << " of " << 8 * blob.size() << " flips went unseen";

    // through the file: the flipped row is a miss and gone
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    MeshCache cache;
    cache.open(path);
    cache.insert(basicKey(), mesh);
    RawDb raw(path);
    auto flipped = blob;
    flipped[blob.size() / 2] ^= 0x10;
    raw.exec("UPDATE MeshCache SET meshBlob = x'" + hexOf(flipped) + "';");
    MeshDefinition out;
    EXPECT_FALSE(cache.lookup(basicKey(), out));
    EXPECT_EQ(raw.column("SELECT count(*) FROM MeshCache;"), std::vector<std::string>{"0"});
}

TEST(MeshCache, LockedDatabaseFailsAfterTheBusyTimeout)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    {
        // Creates the table before the lock is taken, so that the calls below fail for the lock
        // and not for a missing table.
        MeshCache cache;
        cache.open(path);
    }
    RawDb other(path);
    other.exec("BEGIN EXCLUSIVE;");
    for (const bool lookup : {true, false}) {
        MeshCache cache;
        // Set before open(), so the short wait applies to opening as well.
        cache.setBusyTimeout(20);
        MeshDefinition out;
        try {
            // Both calls stand inside the try, because it is not fixed which of them meets the
            // lock first.
            cache.open(path);
            if (lookup) {
                cache.lookup(basicKey(), out);
            } else {
                cache.insert(basicKey(), unitSquareMesh());
            }
            ADD_FAILURE() << "a locked database must fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
        }
    }
    other.exec("COMMIT;");
}

TEST(MeshCache, ObjectsInTwoThreadsTakeTurns)
{
    TempDir dir;
    const auto path = dir.write("cache.db", "");
    auto work = [&](double hmax) {
        for (int i = 0; i < 5; ++i) {
            // Each round opens a new object, so the threads compete for opening the file as well
            // as for writing to it.
            MeshCache cache;
            cache.open(path);
            auto key = basicKey();
            // The threads use 10 to 14 and 20 to 24. No key occurs twice, so no insert replaces
            // another and a lost one shows in the count of 10.
            key.hmax = hmax + i;
            cache.insert(key, unitSquareMesh());
        }
    };
    std::thread a(work, 10.0);
    std::thread b(work, 20.0);
    a.join();
    b.join();
    EXPECT_EQ(RawDb(path).column("SELECT count(*) FROM MeshCache;"), (std::vector<std::string>{"10"}));
}

} // namespace
} // namespace meshing::test
