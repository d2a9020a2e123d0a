/*
 * Checks an electrode part by part: the electric transfer only if that is enabled, then the mesh,
 * then the thickness, which may be zero but not negative.
 */
#include "input/ElectrodeParameters.h"

#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace input {

void ElectrodeParameters::validate() const
{
    if (electricTransfer.enabled)
        electricTransfer.validate();
    mesh.validate();
    const double value = thickness.getValueSI();
    if (value < 0.0) {
        std::ostringstream message;
        message << "thickness must not be negative (is " << std::setprecision(17) << value << ").";
        throw std::invalid_argument(message.str());
    }
}

} // namespace input
