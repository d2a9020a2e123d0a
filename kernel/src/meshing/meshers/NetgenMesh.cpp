#include "meshing/meshers/NetgenMesh.h"

#include <cstring>
#include <stdexcept>

namespace meshing {

namespace {

template <class T>
void put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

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
        if (size > (data_.size() - pos_) / sizeof(T)) {
            throw std::runtime_error("Netgen mesher: damaged result from the meshing process");
        }
        std::vector<T> values(size);
        take(values.data(), size * sizeof(T));
        return values;
    }
    bool atEnd() const { return pos_ == data_.size(); }

private:
    void take(void* target, std::size_t size)
    {
        if (size > data_.size() - pos_) {
            throw std::runtime_error("Netgen mesher: damaged result from the meshing process");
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
    if (!in.atEnd()) {
        throw std::runtime_error("Netgen mesher: damaged result from the meshing process");
    }
    return mesh;
}

} // namespace meshing
