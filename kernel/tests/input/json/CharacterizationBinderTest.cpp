/*
 * Runs JSON snippets through parseCharacterizationProperty and checks the integer quantity and the
 * two flags that come out, then the exact texts of its failures. The first test covers accepted
 * input, including an empty object. The second separates two stages: errors in the keys arrive as
 * std::invalid_argument, while a component and type that do not go together arrive as another
 * std::logic_error.
 */
#include "input/json/CharacterizationBinder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "JsonText.h"

using input::json::parseCharacterizationProperty;
using jsontest::object;

namespace {

TEST(CharacterizationBinder, TranslatesComponentAndTypeToQuantity)
{
    struct Case {
        const char* text;
        int quantity;
        bool total;
        bool localDistribution;
    };
    // The second row writes the members in another order, so the result must not depend on it. In
    // the row with two type names the flags also come from the later object: luminance sets both
    // to true, yet both are expected false.
    const Case cases[] = {
        {R"({"sourceCurrent": {"component": "topElectrode", "total": true, "localDistribution": false}})", 3, true,
         false},
        {R"({"dissipation": {"localDistribution": true, "total": false, "component": "semiconductorStack"}})", 7, false,
         true},
        {R"({"bcThermalFlux": {"component": "bottomElectrode", "total": false, "localDistribution": false}})", 15,
         false, false},
        // two type names: the later one wins
        {R"({"luminance": {"component": "topElectrode", "total": true, "localDistribution": true},
             "fluxCurrent": {"component": "bottomElectrode", "total": false, "localDistribution": false}})",
         2, false, false},
        {"{}", 0, false, false},
    };
    for (const Case& c : cases) {
        const input::CharacterizationProperty p = parseCharacterizationProperty(object(c.text));
        EXPECT_EQ(p.quantity, c.quantity) << c.text;
        EXPECT_EQ(p.total, c.total) << c.text;
        EXPECT_EQ(p.localDistribution, c.localDistribution) << c.text;
    }
}

TEST(CharacterizationBinder, KeyErrorsAreWrappedButTranslationErrorsAreNot)
{
    // FAIL() leaves the test function at once, so the cases further down do not run after a parse
    // that wrongly succeeds.
    try {
        parseCharacterizationProperty(object(R"({"power": {}})"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()),
                  "unknown variable 'power', expected { bcElectricCurrent bcThermalFlux dissipation electrodeArea "
                  "fluxCurrent luminance sourceCurrent sourcePower totalPower }");
    }
    try {
        parseCharacterizationProperty(object(R"({"dissipation": {"total": true}})"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "invalid 'dissipation' object\nmissing object 'component'");
    }
    // std::invalid_argument derives from std::logic_error, so its handler has to stand first.
    // Placed second it would never be reached, and a wrapped error would show up only as a text
    // mismatch.
    try {
        parseCharacterizationProperty(
            object(R"({"electrodeArea": {"component": "topElectrode", "total": true, "localDistribution": true}})"));
        FAIL();
    } catch (const std::invalid_argument&) {
        FAIL() << "a translation error must not be wrapped";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "failed to translate CharacterizationQuantity: Component (1), CharacterizationType (3) - "
                  "'electrodeArea' is not computed for the component 'topElectrode' (its types: bcElectricCurrent, "
                  "bcThermalFlux, dissipation, fluxCurrent, luminance, sourceCurrent, sourcePower, totalPower)");
    }
}

} // namespace
