#include "meshing/meshers/NetgenRun.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

namespace nglib {
#include <nglib.h>
}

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

NetgenMesh runNetgen(const std::string& geometryFile, double hmin, double hmax, int refinements)
{
    using namespace nglib;
    struct Session {
        Session() { Ng_Init(); }
        ~Session() { Ng_Exit(); }
    } session;

    Ng_Geometry_2D* geometry = Ng_LoadGeometry_2D(geometryFile.c_str());
    if (geometry == nullptr) {
        throw std::runtime_error("Netgen cannot read the geometry");
    }
    Ng_Meshing_Parameters parameters;
    const double scale = std::ldexp(1.0, refinements);
    parameters.maxh = hmax * scale;
    parameters.minh = hmin * scale;
    parameters.fineness = 0.4;
    parameters.second_order = 0;

    NetgenMesh result;
    Ng_Mesh* mesh = nullptr;
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    try {
        const auto start = Clock::now();
        const Ng_Result status = Ng_GenerateMesh_2D(geometry, &mesh, &parameters);
        if (status != NG_OK || mesh == nullptr) {
            result.status = status != NG_OK ? static_cast<int32_t>(status) : -1;
            result.failure = "Netgen reported failure " + std::to_string(result.status);
            return result;
        }
        result.meshSeconds = since(start);
        result.coarsePoints = Ng_GetNP_2D(mesh);
        const auto refined = Clock::now();
        for (int i = 0; i < refinements; ++i)
            Ng_2D_Uniform_Refinement(geometry, mesh);
        result.refineSeconds = since(refined);
    } catch (const std::bad_alloc&) {
        throw; // the helper reports its memory limit
    } catch (const std::exception& e) {
        result.status = -1;
        result.failure = e.what();
        return result;
    }

    const int np = Ng_GetNP_2D(mesh);
    result.points.reserve(2 * static_cast<std::size_t>(np));
    for (int i = 1; i <= np; ++i) {
        double x[3] = {0.0, 0.0, 0.0};
        Ng_GetPoint_2D(mesh, i, x);
        result.points.push_back(x[0]);
        result.points.push_back(x[1]);
    }
    const int nseg = Ng_GetNSeg_2D(mesh);
    for (int i = 1; i <= nseg; ++i) {
        int p[8] = {0};
        int segment = 0;
        Ng_GetSegment_2D(mesh, i, p, &segment);
        result.segments.insert(result.segments.end(), {p[0], p[1], segment});
    }
    const int ne = Ng_GetNE_2D(mesh);
    for (int i = 1; i <= ne; ++i) {
        int p[8] = {0};
        int domain = 0;
        Ng_GetElement_2D(mesh, i, p, &domain);
        result.triangles.insert(result.triangles.end(), {p[0], p[1], p[2], domain});
    }
    return result;
}

} // namespace meshing
