#pragma once

namespace output {

// What an exporter writes: per-mesh field files or the global values.
enum ExportContentType : int { MESH_DATA = 0, GLOBAL_DATA = 1 };

} // namespace output
