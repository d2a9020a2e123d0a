/*
 * Pins the binary archive format of storage::Container byte by byte. Expected archives are written
 * by hand with put and putString, then compared with what cereal saves or handed to the loader.
 * Edited and shortened archives cover the older version, duplicate map keys and a read that runs
 * out of data. A change in field order, width or version breaks these comparisons, and with them
 * files already stored.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <cereal/archives/binary.hpp>

#include "storage/Container.h"

namespace {

std::string saveToBytes(const storage::Container& c)
{
    // The inner scope destroys the archive before the string is taken, so its output is complete.
    std::ostringstream os(std::ios::binary);
    {
        cereal::BinaryOutputArchive ar(os);
        ar(c);
    }
    return os.str();
}

storage::Container loadFromBytes(const std::string& bytes)
{
    std::istringstream is(bytes, std::ios::binary);
    cereal::BinaryInputArchive ar(is);
    storage::Container c;
    ar(c);
    return c;
}

template <class V>
void put(std::string& out, V v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof(v));
}

// Strings are stored as a 64-bit length followed by the characters, without a terminator.
void putString(std::string& out, const std::string& s)
{
    put<uint64_t>(out, s.size());
    out += s;
}

} // namespace

TEST(Container, EmptyContainerArchiveIs92BytesWithVersion1)
{
    storage::Container c("", storage::QuantityIdentifier(1, 0, 0), 1, 0, 0);
    const std::string bytes = saveToBytes(c);
    std::string expected;
    put<uint32_t>(expected, 1); // Container version
    putString(expected, "");
    put<uint32_t>(expected, 0); // QuantityIdentifier version
    put<int32_t>(expected, 1);
    put<int32_t>(expected, 0);
    put<int32_t>(expected, 0);
    put<int32_t>(expected, 1);
    put<int32_t>(expected, 0);
    put<int32_t>(expected, 0);
    put<double>(expected, 0.0);
    put<uint32_t>(expected, 0);
    put<uint64_t>(expected, 0);
    put<uint64_t>(expected, 0);
    put<uint64_t>(expected, 0);
    putString(expected, "");
    put<uint64_t>(expected, 0);
    // 4 version + 8 name length + 4 version + 12 identifier + 12 for three integers + 8 time + 4
    // iteration + 24 for three vector counts + 8 unit length + 8 map count = 92.
    ASSERT_EQ(bytes.size(), 92u);
    EXPECT_EQ(bytes, expected);
}

TEST(Container, FilledContainerLayoutPutsUnitBeforeMap)
{
    storage::Container c("Luminance", storage::QuantityIdentifier(2, 0, 16), 2, 2, 1);
    c.timeStep = 0.5;
    c.iteration = 7;
    c.fieldValues = {1.5, -2.0};
    c.values = {3.25};
    c.intValues = {-4};
    c.unitStr = "cd";
    c.valuesPerSubdomain = {{"electrode", 9.0}};

    std::string expected;
    put<uint32_t>(expected, 1);
    putString(expected, "Luminance");
    put<uint32_t>(expected, 0);
    put<int32_t>(expected, 2);
    put<int32_t>(expected, 0);
    put<int32_t>(expected, 16);
    put<int32_t>(expected, 2);
    put<int32_t>(expected, 2);
    put<int32_t>(expected, 1);
    put<double>(expected, 0.5);
    put<uint32_t>(expected, 7);
    put<uint64_t>(expected, 2);
    put<double>(expected, 1.5);
    put<double>(expected, -2.0);
    put<uint64_t>(expected, 1);
    put<double>(expected, 3.25);
    put<uint64_t>(expected, 1);
    put<int32_t>(expected, -4);
    putString(expected, "cd");
    put<uint64_t>(expected, 1);
    putString(expected, "electrode");
    put<double>(expected, 9.0);
    EXPECT_EQ(saveToBytes(c), expected);

    // Loads the handwritten bytes, so the reader is checked against the format itself and not just
    // against the writer.
    const storage::Container back = loadFromBytes(expected);
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.quantityIdentifier, c.quantityIdentifier);
    EXPECT_EQ(back.meshDataType, 2);
    EXPECT_EQ(back.meshId, 2);
    EXPECT_EQ(back.pdeType, 1);
    EXPECT_EQ(back.timeStep, 0.5);
    EXPECT_EQ(back.iteration, 7u);
    EXPECT_EQ(back.fieldValues, c.fieldValues);
    EXPECT_EQ(back.values, c.values);
    EXPECT_EQ(back.intValues, c.intValues);
    EXPECT_EQ(back.unitStr, "cd");
    EXPECT_EQ(back.valuesPerSubdomain, c.valuesPerSubdomain);
}

TEST(Container, Version0ArchiveLoadsWithoutMapAndDuplicateKeysKeepFirst)
{
    storage::Container c("x", storage::QuantityIdentifier(2, 0, 3), 1, 1, 1);
    c.unitStr = "A";
    std::string bytes = saveToBytes(c);
    // The map is the last field and empty here, so its 64-bit count is exactly the last 8 bytes.
    std::string v0 = bytes.substr(0, bytes.size() - 8); // drop the empty map count
    const uint32_t zero = 0;
    // The archive starts with the container's version, so clearing the first 4 bytes turns it into
    // a version 0 archive.
    std::memcpy(&v0[0], &zero, 4);
    const storage::Container old = loadFromBytes(v0);
    EXPECT_EQ(old.unitStr, "A");
    EXPECT_TRUE(old.valuesPerSubdomain.empty());

    // This one stays version 1: the zero count is replaced by 2, followed by two entries with the
    // same key. The loader must keep 1.0, the first.
    std::string dup = bytes.substr(0, bytes.size() - 8);
    put<uint64_t>(dup, 2);
    putString(dup, "k");
    put<double>(dup, 1.0);
    putString(dup, "k");
    put<double>(dup, 2.0);
    const storage::Container d = loadFromBytes(dup);
    ASSERT_EQ(d.valuesPerSubdomain.size(), 1u);
    EXPECT_EQ(d.valuesPerSubdomain.at("k"), 1.0);
}

TEST(Container, ShortArchiveFailsWithReadText)
{
    // In the 92-byte layout the iteration number fills bytes 48 to 51, so a cut after 50 bytes
    // leaves 2 of the 4 it needs.
    const std::string bytes = saveToBytes(storage::Container()).substr(0, 50);
    try {
        loadFromBytes(bytes);
        FAIL() << "expected a read failure";
    } catch (const cereal::Exception& e) {
        EXPECT_STREQ(e.what(), "Failed to read 4 bytes from input stream! Read 2");
    }
}

TEST(Container, DefaultIsSolutionAndCopyIsDeep)
{
    storage::Container d;
    EXPECT_EQ(d.quantityIdentifier, storage::QuantityIdentifier(1, 0, 0));
    EXPECT_EQ(d.meshDataType, 1);
    EXPECT_EQ(d.meshId, 0);
    EXPECT_EQ(d.pdeType, 0);

    storage::Container src("a", storage::QuantityIdentifier(2, 0, 1), 2, 1, 1);
    src.fieldValues = {1.0};
    src.valuesPerSubdomain["s"] = 1.0;
    storage::Container copy(src);
    // Growing the copy must leave the source at one element in both the vector and the map.
    copy.fieldValues.push_back(2.0);
    copy.valuesPerSubdomain["t"] = 2.0;
    EXPECT_EQ(src.fieldValues.size(), 1u);
    EXPECT_EQ(src.valuesPerSubdomain.size(), 1u);
}
