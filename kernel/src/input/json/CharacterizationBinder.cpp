/*
 * Reads one characterization element in two steps. The key names the type, and the object under it
 * gives the component and the two switches; the stored quantity comes from type and component
 * together. The keys are read into a local tuple first, so a missing or malformed one leaves the
 * property as it was.
 */
#include "input/json/CharacterizationBinder.h"

#include <tuple>

#include "input/KeywordTables.h"
#include "input/json/JsonBinder.h"

namespace input::json {

CharacterizationProperty parseCharacterizationProperty(const input::json::Object& object)
{
    CharacterizationProperty property;
    JsonBinder<CharacterizationProperty> binder;
    for (const auto& [key, type] : characterizationTypeKeywords) {
        // A structured binding cannot be captured before C++20, hence the copy.
        const CharacterizationType entryType = type;
        binder.bind(key, false, [entryType](CharacterizationProperty& p, const input::json::Value& v) {
            parseCharacterizationTypeEntry(entryType, v.get_obj(), p);
        });
    }
    binder.parse(property, object);
    return property;
}

void parseCharacterizationTypeEntry(CharacterizationType type, const input::json::Object& object,
                                    CharacterizationProperty& property)
{
    using Entry = std::tuple<Component, bool, bool>;
    Entry entry{Component::None, false, false};
    JsonBinder<Entry> binder;
    binder.bind("component", true, [](Entry& e, const input::json::Value& v) {
        readCharacterizationComponent("characterization component", v.get_str(), std::get<0>(e));
    });
    binder.bind("total", true, [](Entry& e, const input::json::Value& v) { std::get<1>(e) = v.get_bool(); });
    binder.bind("localDistribution", true,
                [](Entry& e, const input::json::Value& v) { std::get<2>(e) = v.get_bool(); });
    binder.parse(entry, object);

    property.total = std::get<1>(entry);
    property.localDistribution = std::get<2>(entry);
    // Needs the component, so it can run only after the parse.
    property.quantity = translateCharacterizationQuantity(std::get<0>(entry), type);
}

} // namespace input::json
