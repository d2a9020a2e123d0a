#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "meshing/geometry/GeometryDefinition.h"
#include "meshing/geometry/MeshDefinition.h"

struct sqlite3;

// What a cached mesh was made from.
struct MeshCacheKey {
    meshing::GeometryDefinition geometry;
    std::string mesher;
    double hmin = 0.0;
    double hmax = 0.0;
    int maxnumvert = 0;
    int version = 2;
};

// Generated meshes kept in an SQLite file for later runs. An object holds the
// process-wide cache lock for its whole life. The stored format (table, hash,
// number texts, blob encoding) is read by every later build: keep it fixed.
// Blobs are one Zstandard frame with a content checksum; rows written before
// the checksum are still read. A key has one row: an insert replaces it.
class MeshCache {
public:
    // Longest wait for a database another process holds. Inserts take
    // milliseconds, so this only bounds what a stuck lock costs a run.
    static constexpr int kDefaultBusyTimeoutMs = 2000;
    // A blob may declare at most this many times its compressed length, and
    // never more than kMaxBlobBytes, before it is refused as damaged.
    static constexpr std::size_t kMaxBlobRatio = 256;
    static constexpr std::size_t kMaxBlobBytes = std::size_t{1} << 32;

    MeshCache();
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    void setMaxSize(std::int64_t value) { maxSize_ = value; }
    void setMinEntries(std::int32_t value) { minEntries_ = value; }
    void setMaxEntries(std::int32_t value) { maxEntries_ = value; }
    void setBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }

    // Opens (creating when missing) the database and its table.
    void open(const boost::filesystem::path& path);
    // True when a row matches; the last sound matching row fills the definition.
    // A damaged matching row (blob, checksum, mesh or key texts) is logged,
    // deleted and passed over.
    bool lookup(const MeshCacheKey& key, meshing::MeshDefinition& definition);
    // Replaces the rows of the same key, evicts, inserts: one write transaction.
    void insert(const MeshCacheKey& key, const meshing::MeshDefinition& definition);
    // Deletes the oldest rows that the new blob of newBlobSize bytes pushes over the limits.
    void evict(std::size_t newBlobSize);

    // Base64 of the SHA-256 of the geometry's binary archive, with its line feed.
    static std::string computeGeometryHash(const meshing::GeometryDefinition& geometry);
    static std::vector<unsigned char> writeMeshBlob(const meshing::MeshDefinition& definition);
    static void readMeshBlob(const void* data, std::size_t size, meshing::MeshDefinition& definition);
    // "%.17g", with "nan", "inf" and "-inf" for the values that are not finite.
    static std::string formatSize(double value);

private:
    std::unique_lock<std::mutex> lock_;
    sqlite3* db_ = nullptr;
    std::int64_t maxSize_ = 10485760;
    std::int32_t minEntries_ = 3;
    std::int32_t maxEntries_ = 100;
    int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
};
