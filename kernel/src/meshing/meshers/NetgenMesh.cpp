/*
 * Packs a NetgenMesh into a flat byte string for the way between two processes, and unpacks and
 * tests it on arrival. encodeNetgenMesh and decodeNetgenMesh go through the fields in the same
 * order, so a change to one needs the same change in the other. Decoding guards only the byte
 * layout; checkNetgenMesh tests the numbers and has to pass before they serve as indices.
 */
#include "meshing/meshers/NetgenMesh.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace meshing {

namespace {

// Copies raw bytes, so T must be trivially copyable and both processes must agree on type sizes
// and byte order.
template <class T>
void put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length goes first as 64 bits: three int32_t values take 8 + 12 = 20 bytes.
template <class T>
void putVector(std::string& out, const std::vector<T>& values)
{
    put(out, static_cast<uint64_t>(values.size()));
    if (!values.empty()) {
        out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
}

class Reader {
public:
    // Keeps only a reference, so the string must outlive the reader.
    explicit Reader(const std::string& data) : data_(data) {}
    template <class T>
    T get()
    {
        T value{};
        take(&value, sizeof value);
        return value;
    }
    template <class T>
    std::vector<T> getVector()
    {
        const auto size = get<uint64_t>();
        // Tested before the vector is allocated, so a damaged length cannot demand huge memory.
        // Dividing avoids the overflow that size * sizeof(T) could have: with 20 bytes left, at
        // most 20 / 8 = 2 doubles pass.
        if (size > (data_.size() - pos_) / sizeof(T)) {
            throw std::runtime_error("Netgen mesher: damaged result from the mesher helper vanto-mesher");
        }
        std::vector<T> values(size);
        take(values.data(), size * sizeof(T));
        return values;
    }
    bool atEnd() const { return pos_ == data_.size(); }

private:
    void take(void* target, std::size_t size)
    {
        // pos_ never exceeds the data size, so the subtraction cannot wrap.
        if (size > data_.size() - pos_) {
            throw std::runtime_error("Netgen mesher: damaged result from the mesher helper vanto-mesher");
        }
        // an empty vector's data() may be null, and memcpy must not see it
        if (size > 0) {
            std::memcpy(target, data_.data() + pos_, size);
        }
        pos_ += size;
    }
    const std::string& data_;
    std::size_t pos_ = 0;
};

} // namespace

std::string encodeNetgenMesh(const NetgenMesh& mesh)
{
    std::string out;
    // put takes its type from the field, whereas decodeNetgenMesh spells the type out; the two
    // must match, or everything after the field shifts.
    put(out, mesh.status);
    putVector(out, std::vector<char>(mesh.failure.begin(), mesh.failure.end()));
    putVector(out, mesh.points);
    putVector(out, mesh.segments);
    putVector(out, mesh.triangles);
    put(out, mesh.coarsePoints);
    put(out, mesh.meshSeconds);
    put(out, mesh.refineSeconds);
    return out;
}

NetgenMesh decodeNetgenMesh(const std::string& data)
{
    Reader in(data);
    NetgenMesh mesh;
    mesh.status = in.get<int32_t>();
    const auto failure = in.getVector<char>();
    mesh.failure.assign(failure.begin(), failure.end());
    mesh.points = in.getVector<double>();
    mesh.segments = in.getVector<int32_t>();
    mesh.triangles = in.getVector<int32_t>();
    mesh.coarsePoints = in.get<int32_t>();
    mesh.meshSeconds = in.get<double>();
    mesh.refineSeconds = in.get<double>();
    // Bytes left over show that the two layouts differ even though every field could be read.
    if (!in.atEnd()) {
        throw std::runtime_error("Netgen mesher: damaged result from the mesher helper vanto-mesher");
    }
    return mesh;
}

void checkNetgenMesh(const NetgenMesh& mesh)
{
    const auto damaged = [](const std::string& what) {
        throw std::runtime_error("Netgen mesher: the mesher helper vanto-mesher returned a damaged mesh: " + what);
    };
    // The three divisibility tests come before the loops, which read whole records and would run
    // past the end of a partial one.
    if (mesh.points.size() % 2 != 0) {
        damaged(std::to_string(mesh.points.size()) + " coordinates, not 2 per point");
    }
    if (mesh.segments.size() % 3 != 0) {
        damaged(std::to_string(mesh.segments.size()) + " segment numbers, not 3 per segment");
    }
    if (mesh.triangles.size() % 4 != 0) {
        damaged(std::to_string(mesh.triangles.size()) + " triangle numbers, not 4 per triangle");
    }
    const std::size_t points = mesh.points.size() / 2;
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        if (!std::isfinite(mesh.points[i])) {
            damaged("point " + std::to_string(i / 2 + 1) + " has the coordinate " + std::to_string(mesh.points[i]));
        }
    }
    const auto checkPoint = [&](int32_t p, const char* what, std::size_t record) {
        // With 10 points, 1 to 10 pass and 0 is refused.
        if (p < 1 || static_cast<std::size_t>(p) > points) {
            damaged(std::string(what) + " " + std::to_string(record + 1) + " names point " + std::to_string(p) +
                    " of " + std::to_string(points));
        }
    };
    for (std::size_t i = 0; i < mesh.segments.size(); i += 3) {
        checkPoint(mesh.segments[i], "segment", i / 3);
        checkPoint(mesh.segments[i + 1], "segment", i / 3);
        // Only the lower end is tested, as the number of geometry edges is not known here; the
        // caller has to test the upper end.
        if (mesh.segments[i + 2] < 0) {
            damaged("segment " + std::to_string(i / 3 + 1) + " lies on geometry segment " +
                    std::to_string(mesh.segments[i + 2]));
        }
    }
    for (std::size_t i = 0; i < mesh.triangles.size(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) {
            checkPoint(mesh.triangles[i + k], "triangle", i / 4);
        }
        if (mesh.triangles[i + 3] < 0) {
            damaged("triangle " + std::to_string(i / 4 + 1) + " lies in domain " + std::to_string(mesh.triangles[i + 3]));
        }
    }
}

} // namespace meshing
