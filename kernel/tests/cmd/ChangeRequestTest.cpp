/*
 * Checks how sweep settings become ChangeRequests and how those requests are named and compared.
 * translateSweepParameters picks the request type from the first part of the dotted id and returns
 * one request per value. Values are converted to SI, except that an element size goes into the
 * geometry's unit when that is known. Identifier, target and conditions are carried over
 * unchanged, and the extended id is joined from these three.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "cmd/ChangeRequest.h"
#include "cmd/TranslateSweepParameters.h"

namespace {

using cmd::ChangeRequest;
using Type = cmd::ChangeRequest::Type;

input::SweepParameters sweep(const std::string& id, const std::vector<double>& values, const std::string& unit = "")
{
    input::SweepParameters s;
    s.id = id;
    s.unit = unit;
    s.target = "top";
    s.conditions = {"anode"};
    s.setValues(values);
    return s;
}

TEST(ChangeRequest, ExtendedIds)
{
    EXPECT_EQ(ChangeRequest(Type::Condition, "Condition.Dirichlet.Potential", "top", {}, 0).getExtendedId(),
              "Condition.Dirichlet.Potential_top");
    EXPECT_EQ(ChangeRequest(Type::Condition, "Condition.Dirichlet.Potential", "top", {"a", "b"}, 0).getExtendedId(),
              "Condition.Dirichlet.Potential_top_a;b");
    // Empty names add nothing; a separator before an empty trailing name stays.
    EXPECT_EQ(ChangeRequest(Type::Condition, "X", "both", {"", "a", ""}, 0).getExtendedId(), "X_both_a;");
    EXPECT_EQ(ChangeRequest(Type::Condition, "X", "both", {""}, 0).getExtendedId(), "X_both");
}

// Equal requests can have different extended ids: conditions are compared without regard to order
// but written in the order given. The id therefore cannot stand in for operator==.
TEST(ChangeRequest, EqualityIgnoresTheOrderOfConditions)
{
    const ChangeRequest ab(Type::Condition, "Condition.Dirichlet.Potential", "top", {"a", "b"}, 0.5);
    const ChangeRequest ba(Type::Condition, "Condition.Dirichlet.Potential", "top", {"b", "a"}, 0.5);
    EXPECT_TRUE(ab == ba);
    EXPECT_NE(ab.getExtendedId(), ba.getExtendedId());

    // Changes one field in a copy of ab, so a true result shows that this field takes part in the
    // comparison.
    auto differs = [&](auto change) {
        ChangeRequest other = ab;
        change(other);
        return !(ab == other);
    };
    EXPECT_TRUE(differs([](ChangeRequest& r) { r.type = Type::Electrode; }));
    EXPECT_TRUE(differs([](ChangeRequest& r) { r.value = 0.5000001; }));
    EXPECT_TRUE(differs([](ChangeRequest& r) { r.identifier = "Condition.Dirichlet.Temperature"; }));
    EXPECT_TRUE(differs([](ChangeRequest& r) { r.target = "both"; }));
    EXPECT_TRUE(differs([](ChangeRequest& r) { r.conditions = {"a"}; }));
    // The number of conditions is the same and one name differs, so comparing counts would not be
    // enough.
    EXPECT_TRUE(differs([](ChangeRequest& r) { r.conditions = {"a", "c"}; }));

    // NaN is not equal to itself, so a request holding one differs even from itself.
    ChangeRequest nan = ab;
    nan.value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
}

TEST(TranslateSweepParameters, OneRequestPerValueAscendingInSI)
{
    // The values go in as 2, 0, 1 and are expected as 0, 1, 2: requests come in ascending order of
    // value, not in input order.
    const auto requests = cmd::translateSweepParameters(sweep("Mesh.MeshRefinementIterations", {2, 0, 1}));
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].type, Type::Mesh);
        EXPECT_EQ(requests[i].value, static_cast<double>(i));
        EXPECT_EQ(requests[i].identifier, "Mesh.MeshRefinementIterations");
        EXPECT_EQ(requests[i].target, "top");
        EXPECT_EQ(requests[i].conditions, std::vector<std::string>{"anode"});
    }

    const auto milli = cmd::translateSweepParameters(sweep("Condition.Dirichlet.Potential", {500}, "mV"));
    EXPECT_EQ(milli.front().type, Type::Condition);
    EXPECT_DOUBLE_EQ(milli.front().value, 0.5);

    // The last row has a leading dot and a doubled one; empty parts are skipped, so Condition is
    // still found as the prefix.
    const struct {
        const char* id;
        Type type;
    } prefixes[] = {{"Geometry.PredefinedGeometryParameter.x2", Type::Geometry},
                    {"Electrode.ElectricTransfer.RSquare", Type::Electrode},
                    {"CouplingElectric.Ohm.Conductivity", Type::CouplingElectric},
                    {".Condition..Dirichlet", Type::Condition}};
    for (const auto& p : prefixes)
        EXPECT_EQ(cmd::translateSweepParameters(sweep(p.id, {1})).front().type, p.type) << p.id;
}

// For 250 um on a geometry in mm, the size is 0.00025 m in SI and thus 0.25 in the request.
// Leaving out this step would hand a size in metres to a geometry measured in mm.
TEST(TranslateSweepParameters, ElementSizeWithAUnitGoesIntoTheGeometryUnit)
{
    const struct {
        const char* unit;
        const char* geometryUnit;
        double value;
        double expected;
    } rows[] = {
        {"mm", "mm", 0.3, 0.3},     // same unit: the value as given
        {"um", "mm", 250, 0.25},    // converted into the geometry's unit
        {"m", "mm", 0.002, 2.0},    //
        {"mm", "m", 5, 0.005},      //
        {"", "mm", 0.25, 0.25},     // no unit: already in the geometry's unit
        {"mm", "", 0.5, 0.0005},    // no geometry unit known: SI as for every parameter
    };
    for (const auto& row : rows) {
        const auto requests = cmd::translateSweepParameters(sweep("Mesh.ElementSize", {row.value}, row.unit),
                                                            row.geometryUnit);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_DOUBLE_EQ(requests.front().value, row.expected) << row.unit << " on " << row.geometryUnit;
    }
    // other lengths stay in SI
    EXPECT_DOUBLE_EQ(
        cmd::translateSweepParameters(sweep("Geometry.PredefinedGeometryParameter.x1", {3}, "mm"), "mm").front().value,
        0.003);
    // A try block instead of EXPECT_THROW, because the exact text is checked too; if nothing is
    // thrown, ADD_FAILURE reports it.
    try {
        cmd::translateSweepParameters(sweep("Mesh.ElementSize", {1}, "mV"), "mm");
        ADD_FAILURE() << "a size in volts must be refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Mesh.ElementSize takes a length unit, not 'mV'");
    }
}

TEST(TranslateSweepParameters, Refusals)
{
    // Turns a logic_error into its text. Other exceptions pass through and fail the test, which is
    // why the unknown unit below, a runtime_error, has its own EXPECT_THROW.
    auto message = [](const input::SweepParameters& s) {
        try {
            cmd::translateSweepParameters(s);
        } catch (const std::logic_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(sweep("condition.Dirichlet.Potential", {1})),
              "unknown sweep parameter prefix 'condition', expected {Condition, Mesh, Geometry, Electrode, "
              "CouplingElectric}");
    EXPECT_EQ(message(sweep("", {1})), "failed to translate sweep parameter: empty identifier");
    // Dots alone leave no part to read, which counts as an empty identifier.
    EXPECT_EQ(message(sweep("...", {1})), "failed to translate sweep parameter: empty identifier");
    EXPECT_THROW(cmd::translateSweepParameters(sweep("Condition.Dirichlet.Potential", {1}, "parsec")),
                 std::runtime_error);
}

} // namespace
