#pragma once

#include <string>
#include <utility>

// The message of the exception of kind E that call throws; a marker text when it throws none of that kind.
template <typename E, typename F>
std::string messageOf(F&& call)
{
    try {
        std::forward<F>(call)();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception of the expected kind>";
}
