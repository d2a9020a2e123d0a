#pragma once

#include <cstdint>
#include <string>

namespace Ev3 {

// The library's own error record. Deliberately not a std::exception: the facade
// translates it into a std::runtime_error at its boundary.
class ErrBase {
public:
    ErrBase(int32_t code, std::string scope, std::string operation, std::string condition, std::string description);
    virtual ~ErrBase() = default;

    int32_t code;
    std::string scope;
    std::string operation;
    std::string condition;
    std::string description;
    std::string helpReference;
};

const std::string& ev3HelpReference();

} // namespace Ev3
