/*
 * Prepares a configuration for tests of the geometry mesher and counts the rows of the mesh cache
 * it writes to. Both helpers use the cache path in the config, so useBasicRect has to run before
 * meshCacheRows.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/Config.h"
#include "input/SimulationParameters.h"

namespace meshing::test {

// The geometry mesher with its output and mesh cache in dir; both electrodes the predefined basic
// rectangle in mm, only the top one enabled.
inline void useBasicRect(core::Config& config, input::SimulationParameters& parameters,
                         const std::filesystem::path& dir, const std::vector<std::string>& geometryParameters)
{
    config.meshTool = core::MeshTool::geometry;
    config.outputDirectory = dir.string();
    config.meshCachePath = (dir / "cache.db").string();
    for (auto* electrode : {&parameters.topElectrode, &parameters.bottomElectrode}) {
        auto& mesh = electrode->mesh;
        mesh.meshSource = input::MeshSource::Geometry;
        mesh.geometryFormatType = input::GeometryFormatType::PredefinedGeom;
        mesh.predefinedGeometryName = "basicrect";
        mesh.predefinedGeometryParameters = geometryParameters;
        mesh.meshLengthUnit = "mm";
    }
    // Only the top electrode is switched on; the bottom one has the same geometry, so a test can
    // enable it without further setup.
    parameters.topElectrode.enabled = true;
}

// Returns -1 when the query fails, for instance without the table, so that differs from an empty
// cache, which gives 0.
inline int meshCacheRows(const core::Config& config)
{
    sqlite3* db = nullptr;
    sqlite3_open(config.meshCachePath.string().c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM MeshCache;", -1, &s, nullptr);
    const int rows = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

} // namespace meshing::test
