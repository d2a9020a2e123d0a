/*
 * Gives the interface its defaulted destructor, defined out of line.
 */
#include "meshing/PredefinedGeometryInterface.h"

namespace meshing {

PredefinedGeometryInterface::~PredefinedGeometryInterface() = default;

}  // namespace meshing
