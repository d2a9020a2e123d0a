#include "fem/physics/solvers/LinearSolver.h"
#include "output/storage/DofContainers.h"

namespace {

// The linear solvers hand out their block's solution through the storage's container maker.
const bool registered = [] {
    fem::setBlockContainerMaker(&fem::createBlockContainers);
    return true;
}();

} // namespace
