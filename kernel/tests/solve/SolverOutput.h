/*
 * Holds the separator line and a line splitter for tests that compare printed solver text.
 */
#pragma once
// Reading back what the solvers print.

#include <sstream>
#include <string>
#include <vector>

namespace solvertest {

inline const std::string separator = "::---------------------------------------------------------------------------::";

// A final newline adds no empty entry, but blank lines inside the text are kept.
inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

} // namespace solvertest
