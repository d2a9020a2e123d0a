#include "fem/physics/ElementCondition.h"

#include <cmath>

#include "fem/Element.h"
#include "fem/Node.h"

namespace fem {

double totalLineLength(const std::set<Element*>& elements)
{
    double total = 0.0;
    for (Element* element : elements) {
        if (element->getType() != EleType::LINE2 || element->getNumberOfNodes() != 2)
            continue;
        const auto& nodes = static_cast<const Element*>(element)->getNodes();
        double squared = 0.0;
        for (unsigned k = 0; k < element->getDimension(); ++k) {
            const double d = nodes[1]->getCoordinate(k) - nodes[0]->getCoordinate(k);
            squared += d * d;
        }
        total += std::sqrt(squared);
    }
    return total;
}

} // namespace fem
