/*
 * Checks that power per area is derived row by row from a sweep table as potential times current
 * over electrode area, and that nothing is reported when the inputs are ambiguous, absent or of
 * unequal length.
 */
#include <gtest/gtest.h>

#include <vector>

#include "characterization/AggregateCharacterizer.h"
#include "characterization/SweepTable.h"
#include "fem/Vocabulary.h"

namespace {

using Q = fem::CharacterizationQuantity;

TEST(AggregateCharacterizer, PowerPerArea)
{
    characterization::SweepTable result;
    result.parameterColumns["Condition.Dirichlet.Potential_top"] = {1.0, 0.5};
    // A parameter column that is not a potential must not disturb the result.
    result.parameterColumns["Mesh.ElementSize_both"] = {1.0, 2.0};
    result.characterizationColumns[Q::SourceCurrentTopElectrode] = {-0.002, 0.001};
    result.characterizationColumns[Q::ElectrodeArea] = {1e-4, 1e-4};
    characterization::AggregateCharacterizer aggregator;
    aggregator.aggregate(result);
    EXPECT_EQ(aggregator.getQuantities(), std::vector<Q>{Q::PowerPerArea});
    const auto power = aggregator.getResult(Q::PowerPerArea);
    ASSERT_EQ(power.size(), 2u);
    // Row 0: 1.0 * -0.002 / 1e-4 = -20; row 1: 0.5 * 0.001 / 1e-4 = 5. The sign of the current is
    // kept.
    EXPECT_DOUBLE_EQ(power[0], -20.0);
    EXPECT_DOUBLE_EQ(power[1], 5.0);
    EXPECT_TRUE(aggregator.getResult(Q::SourcePower).empty());

    // Each variant below changes one thing in the valid table, so an empty result has a single
    // cause.
    const auto nothing = [](characterization::SweepTable r) {
        characterization::AggregateCharacterizer a;
        a.aggregate(r);
        return a.getQuantities().empty() && a.getResult(Q::PowerPerArea).empty();
    };
    // With two potential columns there is no single voltage to multiply by.
    auto twoPotentials = result;
    twoPotentials.parameterColumns["Condition.Dirichlet.Potential_bottom"] = {1.0, 0.5};
    EXPECT_TRUE(nothing(twoPotentials));
    auto noPotential = result;
    noPotential.parameterColumns.erase("Condition.Dirichlet.Potential_top");
    EXPECT_TRUE(nothing(noPotential));
    auto noArea = result;
    noArea.characterizationColumns.erase(Q::ElectrodeArea);
    EXPECT_TRUE(nothing(noArea));
    // One area for two rows.
    auto shortColumn = result;
    shortColumn.characterizationColumns[Q::ElectrodeArea] = {1e-4};
    EXPECT_TRUE(nothing(shortColumn));
}

} // namespace
