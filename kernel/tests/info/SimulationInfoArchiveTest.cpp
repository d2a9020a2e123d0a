/*
 * Pins the archive format of SimulationInfo by comparing whole files. Each test fills a record,
 * writeAndRead stores it under a name whose extension selects JSON, XML or binary, and the text is
 * compared with a fixture or with bytes put together by hand. Any change to a member, its order or
 * a class version shows up as a difference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "SimulationInfoSamples.h"
#include "TestFiles.h"

using infotest::readFile;
using infotest::TempDir;

namespace {
const std::string dataDir = VANTO_TEST_DATA_DIR;

// Builds the expected binary archive independently of cereal: little-endian, no padding.
struct Bytes {
    std::string s;
    template <class T>
    Bytes& raw(T v)
    {
        // memcpy takes the bytes in host order, which is the expected little-endian layout only on
        // a little-endian machine.
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        s.append(b, sizeof(T));
        return *this;
    }
    Bytes& ver(std::uint32_t v) { return raw(v); }
    Bytes& i32(std::int32_t v) { return raw(v); }
    Bytes& f64(double v) { return raw(v); }
    Bytes& flag(bool v) { return raw(static_cast<std::uint8_t>(v)); }
    Bytes& count(std::uint64_t n) { return raw(n); }
    // A string is an 8-byte length followed by its bytes, without a terminator: "V" takes 9 bytes.
    Bytes& str(const std::string& v)
    {
        count(v.size());
        s += v;
        return *this;
    }
};

// The directory must hold exactly one entry after writing. The file is read into the return value
// before dir is destroyed.
std::string writeAndRead(const SimulationInfo& info, const std::string& name)
{
    TempDir dir;
    EXPECT_TRUE(info.writeToFile(dir.path / name));
    EXPECT_EQ(dir.entryCount(), 1u) << "temporary file left behind";
    return readFile(dir.path / name);
}
} // namespace

TEST(SimulationInfoArchive, EmptyRecordInAllThreeEncodings)
{
    SimulationInfo info;
    Bytes bin;
    bin.ver(2);
    for (int i = 0; i < 8; ++i)
        bin.count(0);
    // One 4-byte class version and eight empty lists with 8-byte counts: 4 + 8 · 8 = 68.
    ASSERT_EQ(bin.s.size(), 68u);
    EXPECT_EQ(writeAndRead(info, "simulationInfo.bin"), bin.s);
    EXPECT_EQ(writeAndRead(info, "simulationInfo.json"), readFile(dataDir + "/empty.json"));
    EXPECT_EQ(writeAndRead(info, "simulationInfo.xml"), readFile(dataDir + "/empty.xml"));
}

// The fixtures pin member order, names, one class version per type at its first record in
// walk order, map entries as key/value objects, number forms (1.0, Infinity, NaN, 17 digits
// in XML), string escapes and xml:space on padded text.
TEST(SimulationInfoArchive, FilledRecordJsonAndXmlText)
{
    SimulationInfo info;
    fillSample(info);
    EXPECT_EQ(writeAndRead(info, "simulationInfo.json"), readFile(dataDir + "/filled.json"));
    EXPECT_EQ(writeAndRead(info, "simulationInfo.xml"), readFile(dataDir + "/filled.xml"));
}

// Cereal writes a class version once per type and archive, before the first object of that type.
// Moving a record in the sample can therefore move a ver() here.
TEST(SimulationInfoArchive, FilledRecordBinaryLayout)
{
    SimulationInfo info;
    fillSample(info);
    const double inf = std::numeric_limits<double>::infinity();
    Bytes b;
    b.ver(2);
    // exportedFileDetailsList
    b.count(1).ver(1).str("export_0.vtu").str("out/step_1").str("vtk").i32(1).i32(0).f64(0.5);
    b.count(2).ver(0).str("potential").str("elecPot").i32(1).i32(1).i32(0).i32(1).str("V");
    // The second item has no version, as the first one already carried it.
    b.str("temp").str("thermal").i32(2).i32(2).i32(0).i32(2).str("K");
    b.str("VTK");
    // importedJVCurveOOBs
    b.count(1).ver(0).str("mat").f64(1.5).f64(-0.5).f64(1.5).i32(2);
    // sweepStepInfos: the change-request version sits inside the second step
    b.count(2).ver(1).str("out/step_0").count(0).count(0);
    b.str("out/step_1").count(1).ver(1).i32(2).f64(0.001).str("Geometry.PredefinedGeometryParameter.x2").str("x2");
    b.count(2).str("c1").str("c2").str("Geometry.x2");
    b.count(1).ver(0).str("Geometry.x2").f64(1.0).f64(3.0);
    // globalDataInfos
    b.count(1).ver(0).str("out").count(2);
    b.ver(1).str("current").i32(3).i32(1).i32(4).i32(1).i32(1).f64(0.0).i32(-1).str("A");
    // Each entry ends with two lists, values and then named parts. This one has two values and no
    // parts, the next one no values and two parts.
    b.count(2).f64(1.25).f64(-2.0).count(0);
    b.str("power").i32(3).i32(1).i32(5).i32(2).i32(1).f64(2.0).i32(7).str("W").count(0);
    b.count(2).str("sub1").f64(0.5).str("sub2").f64(-2.0);
    // solarCellCharacterizationData: detail version only in the first discreteDetail
    b.count(2).ver(0).count(2).str("s0").str("s1");
    b.ver(0).f64(0.5).f64(1.0).f64(2.0).f64(0.75).f64(0.6).f64(0.1);
    b.f64(0.55).f64(1.1).f64(2.2).f64(0.7).f64(0.61).f64(0.2);
    // The second record is empty: no names, then two details of six zeros each, with no versions.
    b.count(0);
    for (int i = 0; i < 12; ++i)
        b.f64(0.0);
    // fullModuleHandlingInfos
    b.count(1).ver(0).f64(10.0).f64(20.0).f64(0.5).str("mm").i32(1).i32(5).i32(2);
    // convergenceInfos
    b.count(1).ver(0).str("out").i32(0).flag(false);
    // Comparing bytes also covers the NaN, which would not equal itself as a number.
    b.count(4).f64(0.001).f64(inf).f64(-inf).f64(std::numeric_limits<double>::quiet_NaN());
    // The outer count 2 covers an inner list of two numbers and an empty one, which still writes
    // its count.
    b.f64(1e-9).count(2).count(2).f64(0.1).f64(0.01).count(0).f64(1e-10);
    // exceptionInfos
    b.count(1).ver(0).str(" q\"b\\n\nt\tc\x01u\xc2\xb5").i32(23).str("").str("").i32(0);

    EXPECT_EQ(writeAndRead(info, "simulationInfo.bin"), b.s);
}

// Only the last extension counts, so a.json.bin is binary and a.bin.json is JSON. Other spellings
// and a missing extension fall back to binary.
TEST(SimulationInfoArchive, ExtensionChoosesEncodingCaseSensitively)
{
    SimulationInfo info;
    const std::string json = readFile(dataDir + "/empty.json");
    const std::string xml = readFile(dataDir + "/empty.xml");
    const std::string bin = writeAndRead(info, "x.bin");
    ASSERT_EQ(bin.size(), 68u);
    const struct {
        const char* name;
        const std::string& expected;
    } cases[] = {
        {"a.json", json}, {"a.xml", xml},      {"a.JSON", bin},      {"a.Xml", bin},
        {"noext", bin},   {"a.json.bin", bin}, {"a.bin.json", json},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writeAndRead(info, c.name), c.expected) << c.name;
}
