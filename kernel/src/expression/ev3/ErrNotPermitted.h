#pragma once

#include "expression/ev3/ErrBase.h"

namespace Ev3 {

// Misuse of the library or a constant argument outside a function's domain.
class ErrNotPermitted : public ErrBase {
public:
    using ErrBase::ErrBase;
};

} // namespace Ev3
