/*
 * Gives the layout interface its virtual destructor, defined outside the header.
 */
#include "meshing/layouts/PredefinedGeometryInterface.h"

namespace meshing {

PredefinedGeometryInterface::~PredefinedGeometryInterface() = default;

} // namespace meshing
