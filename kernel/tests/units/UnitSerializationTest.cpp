/*
 * Fixes the stored form of the unit classes under cereal: the byte layout of objects written by
 * value, and the round trip of smart pointers to the base class. The tests write into a string
 * stream and read it back through a second archive, or compare the raw bytes with literal offsets.
 * A change of field order, type width or class version therefore shows up here as a format change,
 * not merely as a failed round trip.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "units/UnitSerialization.h"

namespace {

// Copies the bytes out with memcpy because an offset such as 26 is not aligned for a double. The
// caller must keep offset + sizeof(T) within the string.
template <class T>
T readAt(const std::string& bytes, std::size_t offset)
{
    T result;
    std::memcpy(&result, bytes.data() + offset, sizeof(T));
    return result;
}

} // namespace

TEST(UnitSerialization, ByValueLayoutWritesClassVersionsOnlyBeforeTheFirstObject)
{
    units::LengthUnit first;
    first.setValue(2.0, "mm");
    units::LengthUnit second;
    second.setValueSI(0.5);
    std::ostringstream out(std::ios::binary);
    {
        cereal::BinaryOutputArchive archive(out);
        archive(first, second);
    }
    const std::string bytes = out.str();
    // Two 32-bit versions, then for each object the SI value as a double, a 64-bit text length and
    // the text: 8 + 18 + 17 = 43 bytes. The second object starts at 26, so its text is at 26 + 16
    // = 42.
    ASSERT_EQ(bytes.size(), 4u + 4u + (8u + 8u + 2u) + (8u + 8u + 1u));
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 0), 0u); // LengthUnit version
    EXPECT_EQ(readAt<std::uint32_t>(bytes, 4), 0u); // BaseUnit version
    EXPECT_EQ(readAt<double>(bytes, 8), 0.002);
    EXPECT_EQ(readAt<std::uint64_t>(bytes, 16), 2u);
    EXPECT_EQ(bytes.substr(24, 2), "mm");
    EXPECT_EQ(readAt<double>(bytes, 26), 0.5);
    EXPECT_EQ(bytes.substr(42, 1), "m");

    std::istringstream in(bytes, std::ios::binary);
    // The archive remembers which class versions it has read, so both objects must come from this
    // one archive, in the order written.
    cereal::BinaryInputArchive archive(in);
    units::LengthUnit a;
    units::LengthUnit b;
    archive(a, b);
    EXPECT_EQ(a.getValueSI(), 0.002);
    EXPECT_EQ(a.getUnit(), "mm");
    EXPECT_EQ(b.getUnit(), "m");
}

TEST(UnitSerialization, BasePointersRoundTripAsTheirConcreteClasses)
{
    std::shared_ptr<units::BaseUnit> energy = std::make_shared<units::EnergyUnit>();
    energy->setValue(3.0, "eV");
    std::shared_ptr<units::BaseUnit> efficiency = std::make_shared<units::LuminanceCurrentEfficiencyUnit>();
    efficiency->setValueSI(7.0);
    std::unique_ptr<units::BaseUnit> time = std::make_unique<units::TimeUnit>();
    time->setValue(4.0, "us");
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        cereal::BinaryOutputArchive archive(stream);
        // The energy pointer goes in twice to exercise cereal's tracking of shared pointers.
        archive(energy, efficiency, energy, time);
    }
    // The registered class name is stored as text, which makes that name part of the format.
    EXPECT_NE(stream.str().find("units::LuminanceCurrentEfficiencyUnit"), std::string::npos);

    std::shared_ptr<units::BaseUnit> energyBack, efficiencyBack, energyAgain;
    std::unique_ptr<units::BaseUnit> timeBack;
    {
        cereal::BinaryInputArchive archive(stream);
        archive(energyBack, efficiencyBack, energyAgain, timeBack);
    }
    ASSERT_NE(dynamic_cast<units::EnergyUnit*>(energyBack.get()), nullptr);
    EXPECT_EQ(energyBack->getValueSI(), 3.0 * 1.6021766208e-19);
    EXPECT_EQ(energyBack->getUnit(), "eV");
    EXPECT_EQ(energyAgain, energyBack); // shared pointer written once
    ASSERT_NE(dynamic_cast<units::LuminanceCurrentEfficiencyUnit*>(efficiencyBack.get()), nullptr);
    EXPECT_EQ(efficiencyBack->getUnit(), "cd/A");
    ASSERT_NE(dynamic_cast<units::TimeUnit*>(timeBack.get()), nullptr);
    EXPECT_DOUBLE_EQ(timeBack->getValueInUnit(), 4.0);
}

TEST(UnitSerialization, LoadedUnitTextIsNotChecked)
{
    std::ostringstream out(std::ios::binary);
    {
        cereal::BinaryOutputArchive archive(out);
        // Writes by hand the layout of a first LengthUnit, with a symbol that setValue would
        // refuse. Loading takes it as it is; the lookup fails only when the value is asked for in
        // that unit.
        const std::uint32_t version = 0;
        const double value = 1.0;
        const std::string text = "parsec";
        archive(version, version, value, text);
    }
    std::istringstream in(out.str(), std::ios::binary);
    cereal::BinaryInputArchive archive(in);
    units::LengthUnit length;
    archive(length);
    EXPECT_EQ(length.getUnit(), "parsec");
    EXPECT_EQ(length.getValueSI(), 1.0);
    EXPECT_THROW(length.getValueInUnit(), std::invalid_argument);
}

TEST(UnitSerialization, OnlyBinaryArchivesKnowThePolymorphicUnits)
{
    // cereal can save through a base pointer only to archive types that the concrete class is
    // bound to.
    std::shared_ptr<units::BaseUnit> length = std::make_shared<units::LengthUnit>();
    std::ostringstream out;
    cereal::JSONOutputArchive archive(out);
    EXPECT_THROW(archive(length), cereal::Exception);
}
