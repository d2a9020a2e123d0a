#pragma once

#include <mutex>

#include <boost/filesystem/path.hpp>

#include "meshing/geometry/GeometryDefinition.h"

class dimeEntity;
class dimeModel;

namespace meshing {

// Writes the geometry as a DXF drawing: boundary groups and named points as
// blocks, each inserted once, other edges as plain lines.
void exportGeometryDxf(const GeometryDefinition& geometry, const boost::filesystem::path& path);

// Held around every use of dime: its process-wide state (class registry, record factories) is
// not safe for two threads at once, and the OpenMP sweeper reads and writes drawings in parallel.
std::mutex& dimeMutex();

// Gives the entity the model's next handle (group code 5, lower-case hex).
void assignEntityHandle(dimeEntity* entity, dimeModel& model);

} // namespace meshing
