/*
 * Keeps generated meshes in an SQLite table and finds them again by a hash of the geometry plus
 * the mesher settings. A caller opens the database first, then looks up or inserts. A look-up
 * selects the rows of one hash, compares the other key parts in C++, and decompresses, parses and
 * checks the mesh before handing it over. An insert prepares hash and blob, then replaces, evicts
 * and writes inside one transaction. Errors of SQLite surface as std::runtime_error, while bad
 * blob contents are std::logic_error, which the look-up turns into a deleted row.
 */
#include "meshing/cache/MeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <boost/lexical_cast.hpp>
#include <boost/lexical_cast/try_lexical_convert.hpp>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/sha.h>
#include <sqlite3.h>
#include <zstd.h>

#include "core/AlmostEqual.h"
#include "core/logging/LogService.h"

namespace {

// Locked by the constructor of MeshCache and released when the object dies. It is not recursive,
// so a thread must destroy its cache object before it makes another.
std::mutex meshCacheMutex;

// The two sizes are TEXT, so the digits from formatSize are stored as written and parsed again on
// reading. IF NOT EXISTS leaves the rows of an existing file in place.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS MeshCache (geomhash TEXT, mesher TEXT, hmin TEXT, hmax TEXT, "
    "maxnumvert INTEGER, version INTEGER, entryTime TEXT, meshBlob BLOB);";

// A null db stands for a connection that sqlite3_open_v2 could not allocate, hence the fixed text.
// The SQLite message is copied into the exception before unwinding finalises statements, which
// could change it.
[[noreturn]] void fail(const char* prefix, sqlite3* db)
{
    throw std::runtime_error(std::string(prefix) + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            // The destructor does not run when a constructor throws, so the handle is released
            // here. After a failed prepare it is null, which sqlite3_finalize accepts without
            // touching the error message read next.
            sqlite3_finalize(stmt_);
            fail("Error during sqlite3_prepare_v2: ", db);
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

    // Parameter indices count from 1, whereas the column indices used when reading a row count
    // from 0. SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the
    // call.
    void bindText(int index, const std::string& text)
    {
        if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK) {
            fail("Error during sqlite3_bind_text: ", db_);
        }
    }
    void bindInt(int index, int value)
    {
        if (sqlite3_bind_int(stmt_, index, value) != SQLITE_OK) {
            fail("Error during sqlite3_bind_int: ", db_);
        }
    }
    void bindInt64(int index, sqlite3_int64 value)
    {
        if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
            fail("Error during sqlite3_bind_int64: ", db_);
        }
    }
    void bindBlob(int index, const std::vector<unsigned char>& blob)
    {
        if (sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK) {
            fail("Error during sqlite3_bind_blob: ", db_);
        }
    }
    // True for a row, false when done.
    bool step()
    {
        // Any result other than a row or the end throws, including SQLITE_BUSY once the busy
        // timeout has run out.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        fail("Error during sqlite3_step: ", db_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("Error during sqlite3_step: ", db);
    }
}

// Holds the write lock from the first statement on, so that replacing a row,
// evicting and inserting is one step for every other process.
class WriteTransaction {
public:
    // When the lock cannot be had within the busy timeout this throws; the destructor then does
    // not run, and there is no transaction to roll back.
    explicit WriteTransaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE;"); }
    ~WriteTransaction()
    {
        // A non-null db_ means the transaction was not committed, for example because an exception
        // is unwinding. The result of the rollback is ignored, since a destructor must not throw.
        if (db_) {
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit()
    {
        exec(db_, "COMMIT;");
        // Cleared only after COMMIT succeeded, so a failed commit is still rolled back by the
        // destructor.
        db_ = nullptr;
    }

private:
    sqlite3* db_;
};

// The text is fetched before its length, because sqlite3_column_text may convert the value and so
// change the byte count. SQL NULL becomes an empty string, which later fails to parse when the
// column is a mesh size.
std::string columnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// A blob that decodes is not yet a mesh the binder can take: a damaged or
// foreign row must be a miss, not a failed run.
void checkDecodedMesh(const meshing::MeshDefinition& mesh)
{
    const auto bad = [](const std::string& what) {
        throw std::logic_error("mesh cache blob holds an inconsistent mesh: " + what);
    };
    // Indexed by element type: type 0 has 2 nodes, type 2 has 6 and type 4 has 8. The range test
    // on the type must stay in front of the array access below.
    static const std::size_t nodeCounts[] = {2, 3, 6, 4, 8};
    const std::size_t nodeCount = mesh.nodes.size();
    for (std::size_t n = 0; n < nodeCount; ++n) {
        const auto& node = mesh.nodes[n];
        if (!std::isfinite(node.x) || !std::isfinite(node.y) || !std::isfinite(node.z)) {
            bad("node " + std::to_string(n) + " has a coordinate that is not finite");
        }
    }
    std::size_t lines = 0;
    for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
        const auto& element = mesh.elements[e];
        if (element.type < 0 || element.type > 4 || element.nodes.size() != nodeCounts[element.type]) {
            bad("element " + std::to_string(e) + " has type " + std::to_string(element.type) + " and " +
                std::to_string(element.nodes.size()) + " nodes");
        }
        for (const auto n : element.nodes) {
            if (n < 0 || static_cast<std::size_t>(n) >= nodeCount) {
                bad("element " + std::to_string(e) + " refers to node " + std::to_string(n));
            }
        }
        if (element.type == 0) {
            // While only line elements have been seen, their count equals the current index. With
            // types 0, 0, 1, 0 the last element has e = 3 but lines = 2 and is refused. This keeps
            // the boundary elements first, as the element indices of the binders require.
            if (lines != e) {
                bad("line element " + std::to_string(e) + " after an area element");
            }
            ++lines;
        }
    }
    // The range is half open: begin is allowed, end is not.
    const auto inRange = [](std::int32_t i, std::size_t begin, std::size_t end) {
        return i >= 0 && static_cast<std::size_t>(i) >= begin && static_cast<std::size_t>(i) < end;
    };
    for (const auto& record : mesh.boundaryConditions) {
        if (record.type != 0 && record.type != 1) {
            bad("region \"" + record.name + "\" has type " + std::to_string(record.type));
        }
        for (const auto i : record.indices) {
            // Type 0 records index nodes and type 1 records index line elements, so each kind has
            // its own upper bound.
            if ((record.type == 0 && !inRange(i, 0, nodeCount)) || (record.type == 1 && !inRange(i, 0, lines))) {
                bad("region \"" + record.name + "\" refers to index " + std::to_string(i));
            }
        }
    }
    for (const auto& subDomain : mesh.subDomains) {
        for (const auto i : subDomain.indices) {
            // Subdomains may name area elements only. With 4 line elements among 10, the indices 4
            // to 9 pass.
            if (!inRange(i, lines, mesh.elements.size())) {
                bad("subdomain \"" + subDomain.name + "\" refers to element " + std::to_string(i));
            }
        }
    }
}

// Nodes lie on the geometry they were made from: a row whose nodes stray
// outside its bounding box was damaged. This is all that can be checked of a
// row written before blobs carried a checksum.
void checkWithinGeometry(const meshing::MeshDefinition& mesh, const meshing::GeometryDefinition& geometry)
{
    // Without vertices there is no box to compare with, so the mesh is accepted as it is.
    if (geometry.vertices.empty()) {
        return;
    }
    double xmin = geometry.vertices.front().x;
    double xmax = xmin;
    double ymin = geometry.vertices.front().y;
    double ymax = ymin;
    for (const auto& v : geometry.vertices) {
        xmin = std::min(xmin, v.x);
        xmax = std::max(xmax, v.x);
        ymin = std::min(ymin, v.y);
        ymax = std::max(ymax, v.y);
    }
    // The tolerance grows with the extent and with the distance from the origin, because rounding
    // errors do too. A box from 0 to 2 by 0 to 1 gets 2e-9; one from 1000 to 1001 in both
    // directions gets about 1e-6.
    const double slack = 1e-9 * std::max({xmax - xmin, ymax - ymin, std::abs(xmin), std::abs(xmax), std::abs(ymin),
                                          std::abs(ymax), 1e-300});
    for (std::size_t n = 0; n < mesh.nodes.size(); ++n) {
        const auto& node = mesh.nodes[n];
        // Stated as a negated "inside" test so that a NaN coordinate would count as outside. Only
        // x and y are compared; z is not.
        if (!(node.x >= xmin - slack && node.x <= xmax + slack && node.y >= ymin - slack && node.y <= ymax + slack)) {
            throw std::logic_error("mesh cache blob holds an inconsistent mesh: node " + std::to_string(n) +
                                   " lies outside the geometry");
        }
    }
}

// The geometry is not compared here; both callers have already narrowed the rows by its hash. The
// sizes went through text and are compared with almostEqual, the rest exactly.
bool sameKey(const MeshCacheKey& key, const std::string& mesher, double hmin, double hmax, std::int32_t maxnumvert,
             std::int32_t version)
{
    return almostEqual(hmin, key.hmin) && almostEqual(hmax, key.hmax) && mesher == key.mesher &&
           maxnumvert == key.maxnumvert && version == key.version;
}

} // namespace

MeshCache::MeshCache() : lock_(meshCacheMutex) {}

MeshCache::~MeshCache()
{
    // The connection is closed in the body, before the member lock_ is released, so the next cache
    // object starts only after the close call.
    if (db_) {
        sqlite3_close_v2(db_);
    }
}

void MeshCache::open(const boost::filesystem::path& path)
{
    // A repeated open drops the earlier connection first, so one object has at most one.
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    if (sqlite3_open_v2(path.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite normally supplies a handle even when opening fails. It carries the message and
        // stays in db_, to be closed by the destructor or the next open.
        fail("Error during opening the mesh cache database: ", db_);
    }
    // The timeout is handed over only here, so setBusyTimeout must come before open to have an
    // effect. It is set before the table statement, which may already meet a lock.
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    if (sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("Error during opening the mesh cache database: ", db_);
    }
}

std::string MeshCache::formatSize(double value)
{
    // Values that are not finite get fixed spellings, as printf output for them differs between
    // platforms; lexical_cast reads these back.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    // Seventeen significant digits are enough to restore any finite double exactly: 0.1 is stored
    // as 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.*g", 17, value);
    return buffer;
}

std::string MeshCache::computeGeometryHash(const meshing::GeometryDefinition& geometry)
{
    std::ostringstream archive;
    meshing::GeometryDefinition::save(geometry, archive, ".bin");
    const std::string bytes = archive.str();
    CryptoPP::SHA256 sha;
    CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
    sha.CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    std::string encoded;
    // The source owns the encoder and the encoder owns the sink, so nothing is deleted here. The
    // 32 digest bytes give 44 characters, which fit in one line of 72 and are followed by one line
    // feed. That line feed is part of the stored key.
    CryptoPP::StringSource source(digest, sizeof digest, true,
                                  new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), true, 72));
    return encoded;
}

std::vector<unsigned char> MeshCache::writeMeshBlob(const meshing::MeshDefinition& definition)
{
    std::ostringstream archive;
    meshing::MeshDefinition::save(definition, archive, ".bin");
    const std::string bytes = archive.str();
    // The bound is the largest size the compressed data can take, so the compression cannot run
    // out of room; the blob is cut to its real length afterwards.
    std::vector<unsigned char> blob(ZSTD_compressBound(bytes.size()));
    // The frame carries a checksum of its content, so that a damaged blob that
    // still decodes is found on look-up; readers of older builds take it as well.
    const std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (!context) {
        throw std::runtime_error("mesh cache compression failed: out of memory");
    }
    // Zstandard returns errors inside the size_t result, so each result has to pass through this
    // test before it is used as a size.
    const auto check = [](std::size_t result) {
        if (ZSTD_isError(result)) {
            throw std::runtime_error(std::string("mesh cache compression failed: ") + ZSTD_getErrorName(result));
        }
        return result;
    };
    check(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, 4));
    check(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1));
    // The header must state the content size, because readMeshBlob refuses a frame without it.
    check(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_contentSizeFlag, 1));
    const std::size_t size =
        check(ZSTD_compress2(context.get(), blob.data(), blob.size(), bytes.data(), bytes.size()));
    blob.resize(size);
    return blob;
}

void MeshCache::readMeshBlob(const void* data, std::size_t size, meshing::MeshDefinition& definition)
{
    // Null data counts as zero declared bytes and is then refused by the whole-frame test below,
    // since empty input holds no frame.
    const unsigned long long declared = data ? ZSTD_getFrameContentSize(data, size) : 0;
    if (declared == ZSTD_CONTENTSIZE_UNKNOWN || declared == ZSTD_CONTENTSIZE_ERROR) {
        throw std::logic_error("mesh cache blob has no readable frame header");
    }
    // A damaged or hostile row must not make us allocate without bound.
    if (declared > kMaxBlobBytes || declared > kMaxBlobRatio * static_cast<unsigned long long>(size)) {
        // A blob of 1000 bytes may declare up to 256000 bytes; 256001 ends here, before the buffer
        // is allocated.
        throw std::logic_error("mesh cache blob declares " + std::to_string(declared) + " bytes for " +
                               std::to_string(size) + " compressed bytes");
    }
    // One frame and nothing after it; the frame's checksum, when it has one,
    // is verified by the decompression.
    if (ZSTD_findFrameCompressedSize(data, size) != size) {
        throw std::logic_error("mesh cache blob is not one whole frame");
    }
    std::string bytes(static_cast<std::size_t>(declared), '\0');
    const std::size_t got = ZSTD_decompress(bytes.data(), bytes.size(), data, size);
    if (ZSTD_isError(got)) {
        throw std::logic_error(std::string("mesh cache blob does not decompress: ") + ZSTD_getErrorName(got));
    }
    if (got != bytes.size()) {
        throw std::logic_error("mesh cache blob does not decompress");
    }
    std::istringstream in(bytes);
    meshing::MeshDefinition loaded(in, ".bin");
    // The target is filled only after the parsed mesh has passed, so a throw anywhere above leaves
    // the caller's definition unchanged.
    checkDecodedMesh(loaded);
    definition.nodes = std::move(loaded.nodes);
    definition.elements = std::move(loaded.elements);
    definition.boundaryConditions = std::move(loaded.boundaryConditions);
    definition.subDomains = std::move(loaded.subDomains);
}

bool MeshCache::lookup(const MeshCacheKey& key, meshing::MeshDefinition& definition)
{
    if (!db_) {
        throw std::runtime_error("Error during sqlite3_prepare_v2: the mesh cache is not open");
    }
    const std::string hash = computeGeometryHash(key.geometry);
    // A damaged row is a miss that is logged and deleted; the walk goes on, so one bad
    // row neither hides the good ones nor fails every later look-up.
    std::vector<std::pair<sqlite3_int64, std::string>> damaged;
    bool found = false;
    {
        // Only the hash is matched in SQL. The sizes are texts that need a tolerant numeric
        // comparison, so the rest of the key is tested for each row.
        Statement select(db_, "SELECT geomhash, mesher, hmin, hmax, maxnumvert, version, meshBlob, rowid "
                              "FROM MeshCache WHERE geomhash=?;");
        select.bindText(1, hash);
        while (select.step()) {
            sqlite3_stmt* row = select.get();
            const sqlite3_int64 rowid = sqlite3_column_int64(row, 7);
            // The try covers one row, so its failure does not end the walk. An error from step()
            // lies outside it and reaches the caller.
            try {
                const std::string geomhash = columnText(row, 0);
                const std::string mesher = columnText(row, 1);
                // Both sizes are parsed before the key is compared, so an unreadable size marks a
                // row of this geometry as damaged whatever its mesher is.
                const double hmin = boost::lexical_cast<double>(columnText(row, 2));
                const double hmax = boost::lexical_cast<double>(columnText(row, 3));
                const auto maxnumvert = static_cast<std::int32_t>(sqlite3_column_int64(row, 4));
                const auto version = static_cast<std::int32_t>(sqlite3_column_int64(row, 5));
                if (!sameKey(key, mesher, hmin, hmax, maxnumvert, version) || geomhash != hash) {
                    continue;
                }
                meshing::MeshDefinition candidate;
                // The blob pointer belongs to SQLite and is valid only until the next step, so the
                // mesh is decoded while the row is current.
                readMeshBlob(sqlite3_column_blob(row, 6), static_cast<std::size_t>(sqlite3_column_bytes(row, 6)),
                             candidate);
                checkWithinGeometry(candidate, key.geometry);
                definition.nodes = std::move(candidate.nodes);
                definition.elements = std::move(candidate.elements);
                definition.boundaryConditions = std::move(candidate.boundaryConditions);
                definition.subDomains = std::move(candidate.subDomains);
                found = true;
            } catch (const boost::bad_lexical_cast& e) {
                damaged.emplace_back(rowid, std::string("a mesh size is no number: ") + e.what());
            } catch (const std::bad_alloc&) {
                // Running out of memory says nothing about the row, so it must not lead to a
                // deletion. This handler has to stand before the one for std::exception, its base
                // class.
                throw;
            } catch (const std::exception& e) {
                damaged.emplace_back(rowid, e.what());
            }
        }
    }
    // Deleting waits until the SELECT is finalised, so the table is not changed under a running
    // walk.
    for (const auto& [rowid, reason] : damaged) {
        // A failed deletion, for example on a locked database, is only logged: the look-up still
        // returns what it found.
        try {
            Statement remove(db_, "DELETE FROM MeshCache WHERE rowid=?;");
            remove.bindInt64(1, rowid);
            remove.step();
            logging::LogService::log("mesh cache row " + std::to_string(rowid) + " is damaged and was deleted: " +
                                     reason);
        } catch (const std::exception& e) {
            logging::LogService::log("mesh cache row " + std::to_string(rowid) + " is damaged (" + reason +
                                     ") and could not be deleted: " + e.what());
        }
    }
    return found;
}

void MeshCache::insert(const MeshCacheKey& key, const meshing::MeshDefinition& definition)
{
    // Hashing and compressing come before the transaction, so other processes are not locked out
    // while they run.
    const std::string hash = computeGeometryHash(key.geometry);
    const std::vector<unsigned char> blob = writeMeshBlob(definition);
    const std::string hmin = formatSize(key.hmin);
    const std::string hmax = formatSize(key.hmax);
    if (!db_) {
        throw std::runtime_error("Error during sqlite3_prepare_v2: the mesh cache is not open");
    }
    WriteTransaction transaction(db_);
    // The new row replaces every row of the same key: a key has one mesh.
    std::vector<sqlite3_int64> replaced;
    {
        Statement select(db_, "SELECT rowid, mesher, hmin, hmax, maxnumvert, version FROM MeshCache "
                              "WHERE geomhash=?;");
        select.bindText(1, hash);
        while (select.step()) {
            sqlite3_stmt* row = select.get();
            double rowHmin = 0.0;
            double rowHmax = 0.0;
            if (!boost::conversion::try_lexical_convert(columnText(row, 2), rowHmin) ||
                !boost::conversion::try_lexical_convert(columnText(row, 3), rowHmax)) {
                // A row whose sizes cannot be parsed matches no key and is left in place here; a
                // look-up for the same geometry removes it.
                continue;
            }
            if (sameKey(key, columnText(row, 1), rowHmin, rowHmax,
                        static_cast<std::int32_t>(sqlite3_column_int64(row, 4)),
                        static_cast<std::int32_t>(sqlite3_column_int64(row, 5)))) {
                replaced.push_back(sqlite3_column_int64(row, 0));
            }
        }
    }
    for (const auto rowid : replaced) {
        Statement remove(db_, "DELETE FROM MeshCache WHERE rowid=?;");
        remove.bindInt64(1, rowid);
        remove.step();
    }
    // Runs after the replaced rows are gone, so they do not count towards the limits, and before
    // the INSERT, because the new blob is counted through its size.
    evict(blob.size());
    // The numbers in the placeholders are the bind indices, so ?007 is index 7. The entry time has
    // a resolution of one second and decides the order of eviction.
    Statement statement(db_, "INSERT INTO MeshCache (geomhash, mesher, hmin, hmax, maxnumvert, version, "
                             "entryTime, meshBlob) VALUES (?001, ?002, ?003, ?004, ?005, ?006, "
                             "datetime('now'), ?007);");
    statement.bindText(1, hash);
    statement.bindText(2, key.mesher);
    statement.bindText(3, hmin);
    statement.bindText(4, hmax);
    statement.bindInt(5, key.maxnumvert);
    statement.bindInt(6, key.version);
    statement.bindBlob(7, blob);
    statement.step();
    // The INSERT has run to its end by now, and an exception before this point undoes the
    // deletions as well.
    transaction.commit();
}

// Inside insert the deletions belong to its transaction; called on its own, each one is committed
// separately.
void MeshCache::evict(std::size_t newBlobSize)
{
    if (!db_) {
        return;
    }
    std::vector<std::pair<sqlite3_int64, std::uint64_t>> rows;
    std::uint64_t total = newBlobSize;
    {
        // Oldest rows come first. An entry time that SQLite cannot read becomes NULL, sorts before
        // the others and is therefore evicted first.
        Statement select(db_, "SELECT rowid, LENGTH(meshBlob) FROM MeshCache ORDER BY datetime(entryTime) ASC;");
        while (select.step()) {
            const auto length = static_cast<std::uint64_t>(sqlite3_column_int64(select.get(), 1));
            rows.emplace_back(sqlite3_column_int64(select.get(), 0), length);
            total += length;
        }
    }
    const auto maxSize = static_cast<std::uint64_t>(maxSize_);
    const auto count = static_cast<std::int64_t>(rows.size());
    // The size limit applies only from minEntries_ existing rows on, so a few large meshes may
    // exceed it; the entry limit applies regardless of size.
    if (!((total > maxSize && count >= minEntries_) || count >= maxEntries_)) {
        return;
    }
    std::vector<sqlite3_int64> marked;
    std::uint64_t running = newBlobSize;
    std::int64_t walked = 0;
    // Walks from the newest row to the oldest, adding sizes to that of the new blob. With a limit
    // of 10, minEntries_ 3, a new blob of 2 and rows of 4, 3, 3, 3 from the oldest, the sums are
    // 5, 8, 11 and 15. The third and fourth rows walked are marked, which leaves two and the new
    // one.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        running += it->second;
        ++walked;
        if ((running > maxSize && walked >= minEntries_) || walked >= maxEntries_) {
            marked.push_back(it->first);
        }
    }
    for (const auto rowid : marked) {
        Statement remove(db_, "DELETE FROM MeshCache WHERE rowid=?;");
        remove.bindInt64(1, rowid);
        remove.step();
    }
}
