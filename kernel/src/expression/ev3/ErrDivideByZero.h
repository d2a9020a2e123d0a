/*
 * Extends the common error record with the text of the divisor, so that a handler can show which
 * expression was zero; without one, "[none]" is stored.
 */
#pragma once

#include "expression/ev3/ErrBase.h"

#include <string>
#include <utility>

namespace Ev3 {

class ErrDivideByZero : public ErrBase {
public:
    ErrDivideByZero(int32_t code_, std::string scope_, std::string operation_, std::string condition_,
                    std::string description_, std::string divisor_ = "[none]")
        : ErrBase(code_, std::move(scope_), std::move(operation_), std::move(condition_), std::move(description_)),
          divisor(std::move(divisor_))
    {
    }

    std::string divisor;
};

} // namespace Ev3
