/*
 * Covers a sweep description held as plain data: setValues fills an ordered set, getExtendedId
 * joins the fields into one key, and validate throws for the first field it misses. The tests
 * write the public fields directly, so neither a parser nor a file takes part.
 */
#include "input/SweepParameters.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SweepParameters, ValuesAreSortedWithoutDuplicatesAndReplaced)
{
    input::SweepParameters sweep;
    sweep.setValues({3, 1, 3, 2});
    EXPECT_EQ(sweep.values, (std::set<double>{1, 2, 3}));
    sweep.setValues({0.5});
    EXPECT_EQ(sweep.values, (std::set<double>{0.5}));
}

TEST(SweepParameters, ExtendedId)
{
    input::SweepParameters sweep;
    sweep.id = "a";
    sweep.target = "b";
    EXPECT_EQ(sweep.getExtendedId(), "a_b");
    sweep.conditions = {"c1", "c2"};
    EXPECT_EQ(sweep.getExtendedId(), "a_b_c1;c2");
    // An empty condition adds neither text nor a separator, so the id is a_b_c2;c3 and not
    // a_b_;c2;c3.
    sweep.conditions = {"", "c2", "c3"};
    EXPECT_EQ(sweep.getExtendedId(), "a_b_c2;c3");
}

TEST(SweepParameters, Validation)
{
    input::SweepParameters sweep;
    // Identifier, target and values are all unset here. Each later step supplies one of them,
    // which pins the order of the checks.
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { sweep.validate(); }), "invalid sweep parameters - missing identifier");
    sweep.id = "Condition.contact.value";
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { sweep.validate(); }), "invalid sweep parameters - missing target");
    sweep.target = "top";
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { sweep.validate(); }),
              "invalid sweep parameters 'Condition.contact.value' - empty values list");
    sweep.setValues({1});
    EXPECT_NO_THROW(sweep.validate());
}

} // namespace
