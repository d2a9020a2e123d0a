/*
 * Fills the library's error record by moving the caller's strings into it, and adds a help text
 * that is built once on first use and then copied into each error.
 */
#include "expression/ev3/ErrBase.h"

#include <utility>

namespace Ev3 {

const std::string& ev3HelpReference()
{
    static const std::string text = "see the Ev3 expression library notes";
    return text;
}

ErrBase::ErrBase(int32_t code_, std::string scope_, std::string operation_, std::string condition_,
                 std::string description_)
    : code(code_), scope(std::move(scope_)), operation(std::move(operation_)), condition(std::move(condition_)),
      description(std::move(description_)), helpReference(ev3HelpReference())
{
}

} // namespace Ev3
