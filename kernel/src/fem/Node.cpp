#include "fem/Node.h"

#include <stdexcept>
#include <string>

namespace fem {

Node::Node(std::int32_t index, double x, double y, double z) : index(index), x(x), y(y), z(z) {}

double Node::getCoordinate(unsigned i) const
{
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default:
        throw std::out_of_range("index for node coordinates is out of range (" + std::to_string(i) +
                                "), expected [0..2]");
    }
}

} // namespace fem
