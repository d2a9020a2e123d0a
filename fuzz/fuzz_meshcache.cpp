#include "FuzzSupport.h"
#include "meshing/cache/MeshCache.h"

#include <vector>

#include <boost/exception/exception.hpp>
#include <zstd.h>

// A looked-up row's blob, decoded and checked as the cache does, without the database. The
// first byte picks the layer: 1 takes the rest as the stored blob; anything else takes it as
// the archive inside, compressed here, so the mutations reach the archive reader and the mesh
// checks rather than dying in the frame checksum.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const bool quiet = (fuzz::scratch(), true);
    (void)quiet;
    const bool stored = data[0] == 1;
    ++data;
    --size;
    std::vector<unsigned char> blob;
    if (!stored) {
        blob.resize(ZSTD_compressBound(size));
        const std::size_t packed = ZSTD_compress(blob.data(), blob.size(), data, size, 1);
        if (ZSTD_isError(packed)) {
            return 0;
        }
        blob.resize(packed);
        data = blob.data();
        size = blob.size();
    }
    meshing::MeshDefinition mesh;
    try {
        MeshCache::readMeshBlob(data, size, mesh);
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
