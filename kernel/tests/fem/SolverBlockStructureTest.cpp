/*
 * Checks how each coupling method groups the fields of the two sheets into solver blocks. The
 * structure is a list of blocks, each a list of groups of fields; it is flattened to plain values
 * and compared with a literal table. The order of blocks and of the fields within them is part of
 * the check.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fem/Vocabulary.h"
#include "fem/physics/SolverBlockStructure.h"

namespace {

using fem::BlockData;
using fem::MeshIdentifier;
using fem::PdeType;
using fem::SolutionQuantity;

const BlockData tp{MeshIdentifier::TopElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential};
const BlockData bp{MeshIdentifier::BottomElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential};
const BlockData tt{MeshIdentifier::TopElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature};
const BlockData bt{MeshIdentifier::BottomElectrode, PdeType::ThermalTransfer, SolutionQuantity::Temperature};

using Layout = std::vector<std::vector<BlockData>>;

// Drops the pointers so that two structures compare by content.
Layout flatten(const fem::SolverBlockStructurePtr& s)
{
    Layout result;
    for (const auto& block : *s) {
        result.emplace_back();
        for (const auto& group : *block) {
            // Just the front field is copied, so a group with more fields would lose some without
            // this check.
            EXPECT_EQ(group.size(), 1u);
            result.back().push_back(group.front());
        }
    }
    return result;
}

TEST(SolverBlockStructure, EveryCouplingMethod)
{
    // The position in the table is the method number. Outer braces are blocks and inner ones their
    // fields: method 4 gives two blocks, the top sheet's potential and temperature, then the
    // bottom sheet's.
    const Layout expected[] = {
        {{tp}},                   // none
        {{tp}, {bp}},             // piccard
        {{tp, bp}},               // full-newton
        {{tp, tt}},               // single-thermal
        {{tp, tt}, {bp, bt}},     // piccard-thermal
        {{tp}, {bp}, {tt}, {bt}}, // full-piccard-thermal
        {{tp, tt, bp, bt}},       // full-newton-thermal
        {{tp, bp}, {tt, bt}},     // full-newton-thermal-l
    };
    for (int method = 0; method < 8; ++method) {
        SCOPED_TRACE(method);
        EXPECT_EQ(flatten(fem::makeSolverBlockStructure(0, method)), expected[method]);
    }
}

TEST(SolverBlockStructure, FreshStructureOnEveryCall)
{
    auto a = fem::makeSolverBlockStructure(0, 4);
    auto b = fem::makeSolverBlockStructure(0, 4);
    EXPECT_NE(a, b);
    // A copy of the outer list alone would still share the blocks, so their addresses are compared
    // too.
    EXPECT_NE((*a)[0], (*b)[0]);
    EXPECT_EQ(flatten(a), flatten(b));
}

TEST(SolverBlockStructure, RejectsUnknownProblemsAndMethods)
{
    auto message = [](int physics, int method) {
        try {
            fem::makeSolverBlockStructure(physics, method);
        } catch (const std::logic_error& e) {
            return std::string(e.what());
        }
        // Reached when nothing was thrown, so a missing error shows up as readable text in the
        // comparison.
        return std::string("<no error>");
    };
    EXPECT_EQ(message(0, 8), "unsupported coupling method");
    EXPECT_EQ(message(0, -1), "unsupported coupling method");
    EXPECT_EQ(message(1, 2), "unsupported physics problem");
    // Both arguments are invalid here; the message shows that the physics number is checked before
    // the method.
    EXPECT_EQ(message(1, 99), "unsupported physics problem");
}

} // namespace
