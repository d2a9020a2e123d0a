#include "meshing/cache/MeshCache.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <boost/lexical_cast.hpp>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/sha.h>
#include <sqlite3.h>
#include <zstd.h>

#include "core/AlmostEqual.h"

namespace {

std::mutex meshCacheMutex;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS MeshCache (geomhash TEXT, mesher TEXT, hmin TEXT, hmax TEXT, "
    "maxnumvert INTEGER, version INTEGER, entryTime TEXT, meshBlob BLOB);";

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
            sqlite3_finalize(stmt_);
            fail("Error during sqlite3_prepare_v2: ", db);
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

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
    static const std::size_t nodeCounts[] = {2, 3, 6, 4, 8};
    const std::size_t nodeCount = mesh.nodes.size();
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
            if (lines != e) {
                bad("line element " + std::to_string(e) + " after an area element");
            }
            ++lines;
        }
    }
    const auto inRange = [](std::int32_t i, std::size_t begin, std::size_t end) {
        return i >= 0 && static_cast<std::size_t>(i) >= begin && static_cast<std::size_t>(i) < end;
    };
    for (const auto& record : mesh.boundaryConditions) {
        for (const auto i : record.indices) {
            if ((record.type == 0 && !inRange(i, 0, nodeCount)) || (record.type == 1 && !inRange(i, 0, lines))) {
                bad("region \"" + record.name + "\" refers to index " + std::to_string(i));
            }
        }
    }
    for (const auto& subDomain : mesh.subDomains) {
        for (const auto i : subDomain.indices) {
            if (!inRange(i, lines, mesh.elements.size())) {
                bad("subdomain \"" + subDomain.name + "\" refers to element " + std::to_string(i));
            }
        }
    }
}

} // namespace

MeshCache::MeshCache() : lock_(meshCacheMutex) {}

MeshCache::~MeshCache()
{
    if (db_) {
        sqlite3_close_v2(db_);
    }
}

void MeshCache::open(const boost::filesystem::path& path)
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    if (sqlite3_open_v2(path.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        fail("Error during opening the mesh cache database: ", db_);
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    if (sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("Error during opening the mesh cache database: ", db_);
    }
}

std::string MeshCache::formatSize(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[64];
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
    CryptoPP::StringSource source(digest, sizeof digest, true,
                                  new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), true, 72));
    return encoded;
}

std::vector<unsigned char> MeshCache::writeMeshBlob(const meshing::MeshDefinition& definition)
{
    std::ostringstream archive;
    meshing::MeshDefinition::save(definition, archive, ".bin");
    const std::string bytes = archive.str();
    std::vector<unsigned char> blob(ZSTD_compressBound(bytes.size()));
    const std::size_t size = ZSTD_compress(blob.data(), blob.size(), bytes.data(), bytes.size(), 4);
    if (ZSTD_isError(size)) {
        throw std::runtime_error(std::string("mesh cache compression failed: ") + ZSTD_getErrorName(size));
    }
    blob.resize(size);
    return blob;
}

void MeshCache::readMeshBlob(const void* data, std::size_t size, meshing::MeshDefinition& definition)
{
    const unsigned long long declared = data ? ZSTD_getFrameContentSize(data, size) : 0;
    if (declared == ZSTD_CONTENTSIZE_UNKNOWN || declared == ZSTD_CONTENTSIZE_ERROR) {
        throw std::logic_error("mesh cache blob has no readable frame header");
    }
    // A damaged or hostile row must not make us allocate without bound.
    if (declared > kMaxBlobBytes || declared > kMaxBlobRatio * static_cast<unsigned long long>(size)) {
        throw std::logic_error("mesh cache blob declares " + std::to_string(declared) + " bytes for " +
                               std::to_string(size) + " compressed bytes");
    }
    std::string bytes(static_cast<std::size_t>(declared), '\0');
    const std::size_t got = ZSTD_decompress(bytes.data(), bytes.size(), data, size);
    if (ZSTD_isError(got) || got != bytes.size()) {
        throw std::logic_error("mesh cache blob does not decompress");
    }
    std::istringstream in(bytes);
    meshing::MeshDefinition loaded(in, ".bin");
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
    Statement select(db_, "SELECT geomhash, mesher, hmin, hmax, maxnumvert, version, meshBlob FROM MeshCache "
                          "WHERE geomhash=?;");
    select.bindText(1, hash);
    bool found = false;
    while (select.step()) {
        sqlite3_stmt* row = select.get();
        const std::string geomhash = columnText(row, 0);
        const std::string mesher = columnText(row, 1);
        const double hmin = boost::lexical_cast<double>(columnText(row, 2));
        const double hmax = boost::lexical_cast<double>(columnText(row, 3));
        const auto maxnumvert = static_cast<std::int32_t>(sqlite3_column_int64(row, 4));
        const auto version = static_cast<std::int32_t>(sqlite3_column_int64(row, 5));
        if (almostEqual(hmin, key.hmin) && almostEqual(hmax, key.hmax) && mesher == key.mesher &&
            maxnumvert == key.maxnumvert && version == key.version && geomhash == hash) {
            readMeshBlob(sqlite3_column_blob(row, 6), static_cast<std::size_t>(sqlite3_column_bytes(row, 6)),
                         definition);
            found = true;
        }
    }
    return found;
}

void MeshCache::insert(const MeshCacheKey& key, const meshing::MeshDefinition& definition)
{
    const std::string hash = computeGeometryHash(key.geometry);
    const std::vector<unsigned char> blob = writeMeshBlob(definition);
    const std::string hmin = formatSize(key.hmin);
    const std::string hmax = formatSize(key.hmax);
    if (!db_) {
        throw std::runtime_error("Error during sqlite3_prepare_v2: the mesh cache is not open");
    }
    evict(blob.size());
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
}

void MeshCache::evict(std::size_t newBlobSize)
{
    if (!db_) {
        return;
    }
    std::vector<std::pair<sqlite3_int64, std::uint64_t>> rows;
    std::uint64_t total = newBlobSize;
    {
        Statement select(db_, "SELECT rowid, LENGTH(meshBlob) FROM MeshCache ORDER BY datetime(entryTime) ASC;");
        while (select.step()) {
            const auto length = static_cast<std::uint64_t>(sqlite3_column_int64(select.get(), 1));
            rows.emplace_back(sqlite3_column_int64(select.get(), 0), length);
            total += length;
        }
    }
    const auto maxSize = static_cast<std::uint64_t>(maxSize_);
    const auto count = static_cast<std::int64_t>(rows.size());
    if (!((total > maxSize && count >= minEntries_) || count >= maxEntries_)) {
        return;
    }
    std::vector<sqlite3_int64> marked;
    std::uint64_t running = newBlobSize;
    std::int64_t walked = 0;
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
