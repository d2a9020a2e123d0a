/*
 * Exercises JsonBinder, which hands the members of a JSON object to setters bound by key, together
 * with the stream reader and the reader of values with a unit. parseRecord binds a sample record
 * whose setters log their calls, while errorText and readLayer run a parse and return the
 * exception text for comparison. The cases fix the order of work: members are applied as the
 * document lists them, an unknown or repeated key stops the walk where it stands, and missing
 * required keys are looked for at the end. A failed parse therefore leaves earlier members
 * applied.
 */
#include "input/json/JsonBinder.h"
#include "units/LengthUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using input::json::JsonBinder;
using input::json::Object;
using input::json::Value;

namespace {

// Returns the object by value because the Value that holds it is local. get_obj throws if the root
// is of another kind.
Object object(const std::string& text)
{
    Value value;
    input::json::read_string_or_throw(text, value);
    return value.get_obj();
}

struct Inner {
    int count = 0;
};

struct Record {
    // No document in these tests sets count to -1, so finding -1 afterwards proves that the setter
    // never stored anything.
    int count = -1;
    double factor = -1.0;
    std::string name = "unset";
    Inner inner;
    std::vector<std::string> applied; // setter calls in order
};

// Keys "Zeta", "count" (required), "factor", "inner", "name" (required).
void parseRecord(Record& record, const Object& members)
{
    // The keys are bound out of order, yet messages list them, and pick the first missing one, in
    // byte order. "Zeta" leads there because uppercase letters sort before lowercase ones.
    JsonBinder<Record> binder;
    binder.bind("name", true, [](Record& r, const Value& v) {
        r.name = v.get_str();
        r.applied.push_back("name");
    });
    binder.bind("count", true, [](Record& r, const Value& v) {
        r.count = v.get_int();
        r.applied.push_back("count");
    });
    binder.bind("factor", false, [](Record& r, const Value& v) {
        r.factor = v.get_real();
        // The field is already assigned when this check throws, so a rejected factor stays in the
        // record while applied gets no entry for it.
        if (r.factor < 0)
            throw std::invalid_argument("factor must not be negative");
        r.applied.push_back("factor");
    });
    binder.bind("Zeta", false, [](Record& r, const Value&) { r.applied.push_back("Zeta"); });
    binder.bind("inner", false, [](Record& r, const Value& v) {
        // Each level has its own binder, so an invalid_argument from the inner parse passes
        // through the outer one and gains a line there.
        JsonBinder<Inner> innerBinder;
        innerBinder.bind("count", true, [](Inner& i, const Value& iv) { i.count = iv.get_int(); });
        innerBinder.bind("deeper", false, [](Inner& i, const Value& iv) {
            JsonBinder<Inner> deepest;
            // The read is made for its kind and range checks alone; nothing is stored.
            deepest.bind("limit", true, [](Inner&, const Value& dv) { dv.get_int(); });
            deepest.parse(i, iv.get_obj());
        });
        innerBinder.parse(r.inner, v.get_obj());
        r.applied.push_back("inner");
    });
    binder.parse(record, members);
}

// Runs parseRecord and returns the text of the exception E. Any other standard exception comes
// back with a prefix, so an error of the wrong type fails the comparison even when its text is
// right. The caller owns the record and can see how far the parse got.
template <class E>
std::string errorText(const std::string& text, Record& record)
{
    try {
        parseRecord(record, object(text));
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other exception: ") + e.what();
    }
    return "no error";
}

} // namespace

TEST(JsonBinder, MembersApplyInDocumentOrder)
{
    Record record;
    parseRecord(record, object(R"({"name": "n", "factor": 2, "count": 3, "inner": {"count": 7}})"));
    EXPECT_EQ(record.name, "n");
    EXPECT_EQ(record.count, 3);
    EXPECT_DOUBLE_EQ(record.factor, 2.0); // an integer is read as a real
    EXPECT_EQ(record.inner.count, 7);
    // The order is that of the document; the bind calls ran name, count, factor.
    EXPECT_EQ(record.applied, (std::vector<std::string>{"name", "factor", "count", "inner"}));
}

TEST(JsonBinder, EmptyObjectWithoutRequiredKeysLeavesTheRecordAlone)
{
    JsonBinder<Record> binder;
    binder.bind("count", false, [](Record& r, const Value& v) { r.count = v.get_int(); });
    Record record;
    // A default-constructed Object has no members, so no setter runs, and count is optional, so
    // the final check passes too.
    binder.parse(record, Object());
    EXPECT_EQ(record.count, -1);
}

TEST(JsonBinder, KeyBoundTwiceKeepsTheFirstSetter)
{
    JsonBinder<Record> binder;
    binder.bind("count", false, [](Record& r, const Value&) { r.count = 1; });
    binder.bind("count", false, [](Record& r, const Value&) { r.count = 2; });
    Record record;
    // Both setters ignore the 0 in the document, so the stored 1 or 2 tells which of them ran.
    binder.parse(record, object(R"({"count": 0})"));
    EXPECT_EQ(record.count, 1);
}

TEST(JsonBinder, UnknownKeyListsBoundKeysInByteOrderAndStopsTheWalk)
{
    Record record;
    // Keys are compared with case, so "Count" is unknown although "count" is bound.
    EXPECT_EQ(errorText<std::invalid_argument>(R"({"name": "n", "Count": 1, "count": 2})", record),
              "unknown variable 'Count', expected { Zeta count factor inner name }");
    EXPECT_EQ(record.name, "n"); // earlier member applied
    EXPECT_EQ(record.count, -1); // later member never looked at
}

TEST(JsonBinder, DuplicateKeyFailsAtItsSecondOccurrenceWrapped)
{
    Record record;
    // The repeat is reported as if the setter for count had failed, hence the extra line above the
    // cause. The first occurrence was already applied, so count is 1, and the 2 is never stored.
    EXPECT_EQ(errorText<std::invalid_argument>(R"({"count": 1, "name": "n", "count": 2})", record),
              "invalid 'count' object\nduplicate object 'count'");
    EXPECT_EQ(record.count, 1);
}

TEST(JsonBinder, MissingRequiredKeyIsTheFirstInByteOrderAfterAllMembers)
{
    Record record;
    // Both count and name are absent, and only count is reported because it sorts first.
    EXPECT_EQ(errorText<std::invalid_argument>(R"({"factor": 4, "Zeta": 0})", record), "missing object 'count'");
    EXPECT_EQ(record.applied, (std::vector<std::string>{"factor", "Zeta"}));
    Record second;
    EXPECT_EQ(errorText<std::invalid_argument>(R"({"count": 4})", second), "missing object 'name'");
}

TEST(JsonBinder, SetterErrorsAreWrappedOncePerEnclosingMember)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages read from the outside in: each enclosing member adds one line and the last line is
    // the cause. The repeated limit sits in inner and deeper and is itself wrapped, which gives
    // three "invalid" lines above "duplicate object". An unknown or missing key gets no "invalid"
    // line of its own.
    const Case cases[] = {
        // a failing setter comes before a later unbound key
        {R"({"factor": -1, "bogus": 1})", "invalid 'factor' object\nfactor must not be negative"},
        {R"({"inner": {}})", "invalid 'inner' object\nmissing object 'count'"},
        {R"({"inner": {"count": 1, "x": 0}})",
         "invalid 'inner' object\nunknown variable 'x', expected { count deeper }"},
        {R"({"inner": {"count": 1, "deeper": {}}})",
         "invalid 'inner' object\ninvalid 'deeper' object\nmissing object 'limit'"},
        {R"({"inner": {"count": 1, "deeper": {"limit": 1, "limit": 2}}})",
         "invalid 'inner' object\ninvalid 'deeper' object\ninvalid 'limit' object\nduplicate object 'limit'"},
        // an integer that does not fit the field is a setter error like any other
        {R"({"count": 3000000000})",
         "invalid 'count' object\ninteger value (3000000000) out of range for a 32-bit integer"},
        {R"({"inner": {"count": -2147483649}})", "invalid 'inner' object\ninvalid 'count' object\ninteger value "
                                                 "(-2147483649) out of range for a 32-bit integer"},
    };
    for (const Case& c : cases) {
        Record record;
        EXPECT_EQ(errorText<std::invalid_argument>(c.text, record), c.message) << c.text;
    }
}

TEST(JsonBinder, TypedReadErrorsPassThroughWithoutKeyLines)
{
    // Reading the wrong kind raises runtime_error, which must come through unchanged even from
    // three levels down. 5.0 counts as a real although its value is whole.
    const char* cases[][2] = {
        {R"({"count": 5.0})", "get_value< integer > called on real Value"},
        {R"({"inner": null})", "get_value< Object > called on null Value"},
        {R"({"inner": {"count": 1, "deeper": {"limit": "1"}}})", "get_value< integer > called on string Value"},
    };
    for (const auto& c : cases) {
        Record record;
        try {
            parseRecord(record, object(c[0]));
            ADD_FAILURE() << "no error for " << c[0];
        } catch (const std::invalid_argument& e) {
            ADD_FAILURE() << "wrapped: " << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c[1]);
        }
    }
}

TEST(JsonBinder, SetterOutOfRangeIsNotMistakenForAnUnknownKey)
{
    JsonBinder<Record> binder;
    // at(3) on a one-element array throws from inside the setter. The type must survive, because
    // an unknown key is reported as invalid_argument and the two would otherwise look alike.
    binder.bind("list", false, [](Record&, const Value& v) { v.get_array().at(3); });
    Record record;
    EXPECT_THROW(binder.parse(record, object(R"({"list": [1]})")), std::out_of_range);
}

TEST(ReadJsonValue, ReadsADocumentEndingAtTheLastByte)
{
    std::istringstream stream("{\"a\": [1, 2.5]}");
    // Starts as a boolean, so get_obj below would throw if the read had left the value alone.
    Value value(true);
    input::json::readJsonValue(value, stream);
    EXPECT_EQ(value.get_obj()[0].value_.get_array().size(), 2u);
}

TEST(ReadJsonValue, MalformedTextIsAStreamFailureWithLineAndColumn)
{
    struct Case {
        const char* text;
        const char* prefix;
    };
    const Case cases[] = {
        {"{\n  \"a\": 1,\n", "error parsing json, line 3 col 1 \""},
        {"", "error parsing json, line 1 col 1 \""},
        {"{\"a\": 1}\nrest", "error parsing json, line 2 col 1 \""},
    };
    for (const Case& c : cases) {
        std::istringstream stream(c.text);
        // Starting from 1 lets the null check at the end show that a failed read clears the
        // target.
        Value value(1);
        try {
            input::json::readJsonValue(value, stream);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::ios_base::failure& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(c.prefix, 0), 0u) << what;
            EXPECT_EQ(e.code(), std::io_errc::stream);
            // message ends with the quoted reason, then the library's code description
            EXPECT_NE(what.find("\": "), std::string::npos) << what;
        }
        EXPECT_TRUE(value.is_null());
    }
}

namespace {

struct Layer {
    units::LengthUnit thickness;
};

// A "thickness" member read as a value with unit, the way the record binders do it.
std::string readLayer(const std::string& text, Layer& layer)
{
    JsonBinder<Layer> binder;
    binder.bind("thickness", true,
                [](Layer& l, const Value& v) { input::json::readValueWithUnit(v.get_obj(), l.thickness); });
    // The prefixes keep two kinds of failure apart: bad content arrives as invalid_argument with
    // key lines, a wrong JSON kind as runtime_error without them.
    try {
        binder.parse(layer, object(text));
    } catch (const std::invalid_argument& e) {
        return std::string("invalid_argument: ") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error: ") + e.what();
    }
    return "ok";
}

} // namespace

TEST(ReadValueWithUnit, ConvertsIntoTheUnitObject)
{
    Layer layer;
    // 1 mm is 0.001 in SI, and the object must also remember the unit and give back 1 in it.
    EXPECT_EQ(readLayer(R"({"thickness": {"unit": "mm", "value": 1}})", layer), "ok");
    EXPECT_DOUBLE_EQ(layer.thickness.getValueSI(), 0.001);
    EXPECT_EQ(layer.thickness.getUnit(), "mm");
    EXPECT_DOUBLE_EQ(layer.thickness.getValueInUnit(), 1.0);
}

TEST(ReadValueWithUnit, Failures)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // Unit names are compared with case, so "MM" is refused just like "inch".
    const Case cases[] = {
        {R"({"thickness": {"value": 1, "unit": "inch"}})",
         "invalid_argument: invalid 'thickness' object\ninvalid unit, can use: { cm m mm nm um }"},
        {R"({"thickness": {"value": 1, "unit": "MM"}})",
         "invalid_argument: invalid 'thickness' object\ninvalid unit, can use: { cm m mm nm um }"},
        {R"({"thickness": {"value": 1}})", "invalid_argument: invalid 'thickness' object\nmissing object 'unit'"},
        {R"({"thickness": {"value": 1, "unit": "m", "x": 0}})",
         "invalid_argument: invalid 'thickness' object\nunknown variable 'x', expected { unit value }"},
        {R"({"thickness": {"value": 1, "unit": "m", "value": 2}})",
         "invalid_argument: invalid 'thickness' object\ninvalid 'value' object\nduplicate object 'value'"},
        {R"({"thickness": {"value": "1", "unit": "mm"}})", "runtime_error: get_value< real > called on string Value"},
        {R"({"thickness": {"value": 1, "unit": 2}})", "runtime_error: get_value< string > called on integer Value"},
        {R"({"thickness": 0.1})", "runtime_error: get_value< Object > called on real Value"},
    };
    for (const Case& c : cases) {
        Layer layer;
        EXPECT_EQ(readLayer(c.text, layer), c.result) << c.text;
        // Several cases hold a readable value or unit, and the layer must still show 0 m: a failed
        // read stores neither half.
        EXPECT_EQ(layer.thickness.getUnit(), "m") << c.text; // left as constructed
        EXPECT_EQ(layer.thickness.getValueSI(), 0.0) << c.text;
    }
}
