/*
 * Checks how a JSON object becomes mesh refinement parameters, both when it is accepted and when
 * it is refused. Each test goes through read, which starts from default parameters and lets the
 * binder overwrite what the text mentions. The failure table runs the same helper inside failureOf
 * and compares one string holding the exception type and its message, so a change in wording or in
 * exception type breaks it.
 */
#include "input/json/MeshRefinementParametersBinder.h"

#include "InputFilesTestSupport.h"

#include <gtest/gtest.h>

using inputfilestest::failureOf;
using inputfilestest::object;

namespace {

// The parameters are default constructed before parsing, so a key missing from the text shows up
// as its default. Exceptions pass straight through, which the failure table relies on.
input::MeshRefinementParameters read(const std::string& text)
{
    input::MeshRefinementParameters parameters;
    input::json::MeshRefinementParametersBinder().parse(object(text), parameters);
    return parameters;
}

} // namespace

TEST(MeshRefinementParametersBinder, RequiredKeysOnlyKeepTheOtherDefaultsAndAllKeysAreStored)
{
    // The factor is written as the integer 3 and still read as 3.0; the iteration count has no
    // such leeway in the other direction, as 2.0 is refused below.
    const auto minimal = read(R"({"meshRefinementIterations": 2, "meshRefinementFactor": 3})");
    EXPECT_EQ(minimal.meshRefinementIterations, 2);
    EXPECT_DOUBLE_EQ(minimal.meshRefinementFactor, 3.0);
    EXPECT_DOUBLE_EQ(minimal.mapToZeroPercentile, 0.4);
    EXPECT_DOUBLE_EQ(minimal.mapToOnePercentile, 0.95);
    EXPECT_EQ(minimal.combinationMethod, input::MeshRefinementCombinationMethod::OneMinus);
    EXPECT_FALSE(minimal.useResiduum);
    EXPECT_DOUBLE_EQ(minimal.residuumCutoffValue, 1e-13);

    // The five optional values all differ from the defaults checked above, so a key that was read
    // but not stored would be noticed. Iterations 0 and percentiles 0 and 1 also show that these
    // limits are themselves allowed.
    const auto full = read(R"({"residuumCutoffValue": 1e-9, "useResiduum": true, "combinationMethod": "max",
        "mapToOnePercentile": 1, "mapToZeroPercentile": 0, "meshRefinementFactor": 2.5,
        "meshRefinementIterations": 0})");
    EXPECT_EQ(full.meshRefinementIterations, 0);
    EXPECT_DOUBLE_EQ(full.meshRefinementFactor, 2.5);
    EXPECT_DOUBLE_EQ(full.mapToZeroPercentile, 0.0);
    EXPECT_DOUBLE_EQ(full.mapToOnePercentile, 1.0);
    EXPECT_EQ(full.combinationMethod, input::MeshRefinementCombinationMethod::Max);
    EXPECT_TRUE(full.useResiduum);
    EXPECT_DOUBLE_EQ(full.residuumCutoffValue, 1e-9);
}

TEST(MeshRefinementParametersBinder, RefusesBadKeysKindsAndSettings)
{
    // Cases that only add a member append to this text. Cases that alter a required key must spell
    // out both keys, because a repeated key fails as a duplicate before its value matters.
    const std::string required = R"("meshRefinementIterations": 2, "meshRefinementFactor": 3)";
    const struct {
        std::string members;
        std::string failure;
    } cases[] = {
        {"", "invalid_argument: missing object 'meshRefinementFactor'"},
        {required + R"(, "factor": 1)",
         "invalid_argument: unknown variable 'factor', expected { combinationMethod mapToOnePercentile "
         "mapToZeroPercentile meshRefinementFactor meshRefinementIterations residuumCutoffValue useResiduum }"},
        {required + R"(, "meshRefinementFactor": 2)",
         "invalid_argument: invalid 'meshRefinementFactor' object\nduplicate object 'meshRefinementFactor'"},
        {required + R"(, "combinationMethod": "MAX")",
         "invalid_argument: invalid 'combinationMethod' object\ninvalid 'Mesh refinement combination method' "
         "instance (MAX), valid instances are { max one-minus }"},
        {R"("meshRefinementIterations": 2.0, "meshRefinementFactor": 3)",
         "runtime_error: get_value< integer > called on real Value"},
        {required + R"(, "useResiduum": 1)", "runtime_error: get_value< boolean > called on integer Value"},
        // range checks of the refinement settings
        {R"("meshRefinementIterations": -1, "meshRefinementFactor": 3)",
         "invalid_argument: invalid 'meshRefinementIterations' (-1), must be >= 0"},
        {R"("meshRefinementIterations": 1, "meshRefinementFactor": 0)",
         "invalid_argument: invalid 'meshRefinementFactor' (0), must be > 0"},
        {required + R"(, "mapToZeroPercentile": -0.1)",
         "invalid_argument: invalid 'mapToZeroPercentile' (-0.1), must be >= 0"},
        {required + R"(, "mapToOnePercentile": 1.5)",
         "invalid_argument: invalid 'mapToOnePercentile' (1.5), must be <= 1"},
        {required + R"(, "mapToZeroPercentile": 0.5, "mapToOnePercentile": 0.5)",
         "invalid_argument: invalid 'mapToZeroPercentile' (0.5), must be below 'mapToOnePercentile' (0.5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { read("{" + c.members + "}"); }), c.failure) << c.members;
}
