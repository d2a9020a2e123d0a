/*
 * Checks splitString with a table of texts, separators and expected tokens, among them empty texts
 * and texts made of separators alone.
 */
#include <gtest/gtest.h>

#include "core/GlobalDefinitions.h"

namespace {

TEST(SplitString, DropsEmptyTokensAndSplitsAtEverySeparator)
{
    using Tokens = std::vector<std::string>;
    // The second string is a set of single characters: ".=" cuts "a.b=c" at the dot and at the
    // equals sign.
    const std::vector<std::tuple<std::string, std::string, Tokens>> cases = {
        {"a==b", "=", {"a", "b"}},
        {"=a=", "=", {"a"}},
        {"", "=", {}},
        {"===", "=", {}},
        {"Geometry.PredefinedGeometryParameter.x2", ".", {"Geometry", "PredefinedGeometryParameter", "x2"}},
        {"x1=2.5", "=", {"x1", "2.5"}},
        {"a.b=c", ".=", {"a", "b", "c"}},
        {"no separator", "=", {"no separator"}},
    };
    for (const auto& [text, separators, expected] : cases) {
        EXPECT_EQ(expected, splitString(text, separators.c_str())) << text;
    }
}

} // namespace
