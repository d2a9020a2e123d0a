/*
 * Runs one Netgen 2D meshing job from a geometry file and copies the outcome into plain arrays. An
 * unreadable geometry and exhausted memory leave as exceptions, while a failed meshing comes back
 * as a result with a non-zero status and empty arrays. On success the mesh is generated coarse,
 * refined uniformly, and only then read out.
 */
#include "meshing/meshers/NetgenRun.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>

namespace nglib {
#include <nglib.h>
}

namespace meshing {

NetgenMesh runNetgen(const std::string& geometryFile, double hmin, double hmax, int refinements)
{
    using namespace nglib;
    // The destructor pairs Ng_Exit with Ng_Init on every way out, early returns and exceptions
    // included.
    struct Session {
        Session() { Ng_Init(); }
        ~Session() { Ng_Exit(); }
    } session;

    Ng_Geometry_2D* geometry = Ng_LoadGeometry_2D(geometryFile.c_str());
    if (geometry == nullptr) {
        throw std::runtime_error("Netgen cannot read the geometry");
    }
    Ng_Meshing_Parameters parameters;
    // With refinements = 2 and hmax = 0.1 the scale is 4: meshing runs at 0.4, and two halvings
    // bring the edges back to about 0.1.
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
            // A null mesh reported as NG_OK becomes -1, so status 0 always means there is a mesh
            // to read.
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

    // Counted again, since refinement has added points after coarsePoints was taken.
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
        // With second_order at 0 only the first three entries are used, the triangle's corners.
        int p[8] = {0};
        int domain = 0;
        Ng_GetElement_2D(mesh, i, p, &domain);
        result.triangles.insert(result.triangles.end(), {p[0], p[1], p[2], domain});
    }
    return result;
}

} // namespace meshing
