/*
 * Covers the set of requested characterizations and the translation of a component and a type into
 * a quantity. The set holds one entry per quantity, and validate rejects the quantity 0. For the
 * translation, a table of the valid pairs drives a sweep over the grid of enum values: a listed
 * pair must yield its display name, and the others must throw a std::logic_error. The last test
 * fixes two refusal texts in full, where the sweep compares the leading part.
 */
#include "input/CharacterizationParameters.h"
#include "input/KeywordTables.h"

#include "InputTestSupport.h"
#include "../support/MessageOf.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using input::CharacterizationType;
using input::Component;

TEST(CharacterizationParameters, EntriesAreHeldByQuantityAndNoneIsRefused)
{
    input::CharacterizationParameters p;
    EXPECT_TRUE(p.characterizations.insert({5, true, false}).second);
    // Same quantity with other flags: the second insert is refused, so the flags take no part in
    // the comparison and the first entry stays.
    EXPECT_FALSE(p.characterizations.insert({5, false, true}).second);
    p.characterizations.insert({1, false, false});
    // Inserted after 5 but found first, since the container orders by quantity.
    EXPECT_EQ(p.characterizations.begin()->quantity, 1);
    EXPECT_NO_THROW(p.validate());

    // The set itself accepts quantity 0; the refusal comes from validate.
    p.characterizations.insert({0, true, true});
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { p.validate(); }),
              "missing type information for characterization (none)");
}

// Every component and type; the pairs not listed have no quantity.
TEST(TranslateCharacterizationQuantity, AllPairs)
{
    const std::map<std::pair<Component, CharacterizationType>, std::string> produced = {
        {{Component::TopElectrode, CharacterizationType::FluxCurrent}, "Flux Current Top Electrode"},
        {{Component::TopElectrode, CharacterizationType::SourceCurrent}, "Source Current Top Electrode"},
        {{Component::TopElectrode, CharacterizationType::Dissipation}, "Dissipation Top Electrode"},
        {{Component::TopElectrode, CharacterizationType::SourcePower}, "Source Power"},
        {{Component::TopElectrode, CharacterizationType::TotalPower}, "Total Power"},
        {{Component::TopElectrode, CharacterizationType::BcElectricCurrent},
         "Boundary condition electric current top electrode"},
        {{Component::TopElectrode, CharacterizationType::BcThermalFlux},
         "Boundary condition thermal flux top electrode"},
        {{Component::TopElectrode, CharacterizationType::Luminance}, "Luminance"},
        {{Component::BottomElectrode, CharacterizationType::FluxCurrent}, "Flux Current Bottom Electrode"},
        {{Component::BottomElectrode, CharacterizationType::SourceCurrent}, "Source Current Bottom Electrode"},
        {{Component::BottomElectrode, CharacterizationType::Dissipation}, "Dissipation Bottom Electrode"},
        {{Component::BottomElectrode, CharacterizationType::BcElectricCurrent},
         "Boundary condition electric current bottom electrode"},
        {{Component::BottomElectrode, CharacterizationType::BcThermalFlux},
         "Boundary condition thermal flux bottom electrode"},
        {{Component::SemiconductorStack, CharacterizationType::Dissipation}, "Dissipation Semiconductor"},
        {{Component::SemiconductorStack, CharacterizationType::ElectrodeArea}, "Electrode area"}};

    // 4 components times 9 types make 36 pairs; 15 are listed above, which leaves 21 that must
    // throw. The casts rely on both enums counting up from 0 without gaps.
    for (int c = 0; c <= 3; ++c) {
        for (int t = 0; t <= 8; ++t) {
            const auto component = static_cast<Component>(c);
            const auto type = static_cast<CharacterizationType>(t);
            const auto expected = produced.find({component, type});
            if (expected != produced.end()) {
                // The translation returns a key into the name table, and at() throws if the table
                // lacks that key.
                EXPECT_EQ(characterizationQuantityNames.at(input::translateCharacterizationQuantity(component, type)),
                          expected->second)
                    << c << "/" << t;
                continue;
            }
            try {
                input::translateCharacterizationQuantity(component, type);
                // Non-fatal, so the remaining pairs are still tried.
                ADD_FAILURE() << "translated " << c << "/" << t;
            } catch (const std::logic_error& e) {
                // The semiconductor stack has its own wording. For the others both numbers appear:
                // component 2 with type 4 gives "failed to translate CharacterizationQuantity:
                // Component (2), CharacterizationType (4)".
                const std::string message = component == Component::SemiconductorStack
                                                ? "The characterization type (" + std::to_string(t) +
                                                      ") is not available for Component 'semiconductorStack'"
                                                : "failed to translate CharacterizationQuantity: Component (" +
                                                      std::to_string(c) + "), CharacterizationType (" +
                                                      std::to_string(t) + ")";
                // the fixed text, then what was asked and what the component offers
                EXPECT_EQ(std::string(e.what()).substr(0, message.size() + 3), message + " - ");
                // std::invalid_argument derives from std::logic_error and would pass the catch
                // above, so the cast checks that the derived type was not thrown.
                EXPECT_EQ(dynamic_cast<const std::invalid_argument*>(&e), nullptr);
            }
        }
    }
}

} // namespace

TEST(TranslateCharacterizationQuantity, RefusalNamesTheKeyAndTheTypesOfTheComponent)
{
    using input::CharacterizationType;
    using input::Component;
    // After the numbers, the message gives both keywords and lists the five types that the table
    // in the sweep holds for the bottom electrode, in alphabetical order.
    EXPECT_EQ(messageOf<std::logic_error>([] {
                  input::translateCharacterizationQuantity(Component::BottomElectrode, CharacterizationType::SourcePower);
              }),
              "failed to translate CharacterizationQuantity: Component (2), CharacterizationType (4) - 'sourcePower' is "
              "not computed for the component 'bottomElectrode' (its types: bcElectricCurrent, bcThermalFlux, "
              "dissipation, fluxCurrent, sourceCurrent)");
    EXPECT_EQ(messageOf<std::logic_error>([] {
                  input::translateCharacterizationQuantity(Component::SemiconductorStack,
                                                           CharacterizationType::Luminance);
              }),
              "The characterization type (8) is not available for Component 'semiconductorStack' - 'luminance' is not "
              "computed for the component 'semiconductorStack' (its types: dissipation, electrodeArea)");
}
