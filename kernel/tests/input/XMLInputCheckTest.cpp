/*
 * Covers two parts of XML input: a byte stream that expands a stored form with packed zeros, and a
 * validating parser that returns a document or throws its diagnostics. The stream is read with
 * several buffer sizes, since a run may be cut at any byte. The parser tests share a fixture that
 * starts Xerces and turns the thrown diagnostics into searchable text. Their documents range from
 * schema errors to external references, document types and extreme nesting.
 */
#include "input/GrammarInputStream.h"
#include "input/XMLValidParser.h"

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>
#include <xsd/cxx/tree/exceptions.hxx>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drains the stream through a buffer of chunk bytes; a read of 0 bytes marks the end.
std::vector<unsigned char> restore(const std::vector<unsigned char>& stored, std::size_t chunk)
{
    GrammarInputStream stream(stored.data(), stored.size());
    std::vector<unsigned char> out;
    std::vector<XMLByte> buffer(chunk);
    for (;;) {
        const XMLSize_t n = stream.readBytes(buffer.data(), chunk);
        if (n == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        // The position counts restored bytes, not the stored bytes consumed so far.
        EXPECT_EQ(stream.curPos(), out.size());
    }
    return out;
}

// In the stored form a zero is followed by a control byte. A control value n below 0x80 stands for
// n more zeros. A value of 0x80 plus n means that n literal bytes follow, each with a zero after
// it.
struct RestoreCase {
    std::vector<unsigned char> stored;
    std::vector<unsigned char> restored;
};

class GrammarRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(GrammarRestore, SameBytesForEveryBufferSize)
{
    // A buffer smaller than a run forces the stream to carry the rest of the run over to the next
    // call. 64 is larger than any restored sequence in the table.
    for (std::size_t chunk : {1u, 2u, 3u, 7u, 64u}) {
        EXPECT_EQ(restore(GetParam().stored, chunk), GetParam().restored) << "buffer " << chunk;
    }
}

// In the first case 0x00 0x03 gives 1 + 3 = 4 zeros. In the second, 0x83 covers three literals,
// the last of them itself zero, so five stored bytes become 1 + 2 * 3 = 7.
INSTANTIATE_TEST_SUITE_P(Runs, GrammarRestore,
                         ::testing::Values(RestoreCase{{0x41, 0x00, 0x03, 0x42}, {0x41, 0, 0, 0, 0, 0x42}},
                                           RestoreCase{{0x00, 0x83, 0x41, 0x42, 0x00}, {0, 0x41, 0, 0x42, 0, 0, 0}},
                                           RestoreCase{{0x00, 0x80, 0x43}, {0, 0x43}}, RestoreCase{{0x00, 0x00}, {0}},
                                           // a zero without its control byte at the very end stands alone
                                           RestoreCase{{0x41, 0x00}, {0x41, 0}}));

TEST(GrammarRestore, OneByteBufferInsideInterleavedRun)
{
    const std::vector<unsigned char> stored{0x00, 0x82, 0x41, 0x42};
    GrammarInputStream stream(stored.data(), stored.size());
    // Starts non-zero so that the first expected zero must have been written by the stream.
    XMLByte b = 0xFF;
    std::vector<unsigned char> got;
    while (stream.readBytes(&b, 1) == 1)
        got.push_back(b);
    EXPECT_EQ(got, (std::vector<unsigned char>{0, 0x41, 0, 0x42, 0}));
    EXPECT_EQ(stream.curPos(), 5u);
}

// Xerces must be initialized before a parser is used and terminated afterwards. Both calls run
// once per suite, so the derived suite below gets its own balanced pair.
class XMLPlatform : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xercesc::XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { xercesc::XMLPlatformUtils::Terminate(); }

    // Returns the streamed text of the parsing exception, or an empty string when the document is
    // accepted. An exception of another type is not caught and fails the test.
    static std::string diagnostics(const std::string& text)
    {
        std::istringstream in(text);
        try {
            XMLValidParser().parse(in);
        } catch (const xsd::cxx::tree::parsing<char>& e) {
            std::ostringstream out;
            out << e;
            return out.str();
        }
        return "";
    }
};

const char* const validDocument = "<?xml version=\"1.0\"?>\n"
                                  "<Inputs>\n"
                                  "  <topElectrode><thickness value=\"100\" unit=\"nm\"/><mesh/></topElectrode>\n"
                                  "  <timeIntegration mode=\"steadyState\"/>\n"
                                  "</Inputs>\n";

TEST_F(XMLPlatform, AcceptsSchemaValidDocument)
{
    std::istringstream in(validDocument);
    EXPECT_NE(XMLValidParser().parse(in), nullptr);
}

TEST_F(XMLPlatform, ReportsEveryDiagnosticWithPosition)
{
    const std::string text = diagnostics("<?xml version=\"1.0\"?>\n<Inputs>\n  <unknownElement/>\n</Inputs>\n");
    EXPECT_NE(text.find(":3:"), std::string::npos) << text;
    EXPECT_NE(text.find(" error: "), std::string::npos) << text;
}

TEST_F(XMLPlatform, RejectsMissingRequiredElementAndBadEnumeration)
{
    // A document holding just timeIntegration is accepted further down, so this one fails for
    // lacking it.
    EXPECT_NE(diagnostics("<Inputs/>").find(" error: "), std::string::npos);
    EXPECT_NE(diagnostics("<Inputs><timeIntegration mode=\"sometimes\"/></Inputs>").find(" error: "),
              std::string::npos);
}

TEST_F(XMLPlatform, EmptyDocumentIsFatal) { EXPECT_NE(diagnostics("").find(" error: "), std::string::npos); }

TEST_F(XMLPlatform, NamedSchemaIsNotLoaded)
{
    // The schema path named here does not exist, so a parser that depended on it could not accept
    // the document.
    std::istringstream in("<Inputs xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xsi:noNamespaceSchemaLocation=\"/nonexistent/other.xsd\">"
                          "<timeIntegration mode=\"steadyState\"/></Inputs>");
    EXPECT_NE(XMLValidParser().parse(in), nullptr);
}

TEST_F(XMLPlatform, ExternalEntityIsRefusedUnread)
{
    const std::string text = diagnostics("<?xml version=\"1.0\"?>\n"
                                         "<!DOCTYPE Inputs [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>\n"
                                         "<Inputs><timeIntegration mode=\"steadyState\"/>"
                                         "<simulationTools>&ext;</simulationTools></Inputs>\n");
    EXPECT_NE(text.find(" error: "), std::string::npos) << text;
    // The refusal alone would not show that the file stayed unread, so its usual content must not
    // appear in the text either.
    EXPECT_EQ(text.find("root:"), std::string::npos) << text;
}

} // namespace

namespace {

// A file that cannot be opened gives an empty string instead of an error.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(VANTO_TEST_DATA_DIR) + "/hardening/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Hostile documents end as ordinary diagnostics, fast and within bounded memory.
class XMLHostile : public XMLPlatform, public ::testing::WithParamInterface<const char*> {};

TEST_P(XMLHostile, IsAFatalDiagnostic)
{
    const std::string text = fixture(GetParam());
    // An empty document is a fatal error too, so without this check an unreadable fixture would
    // let the test pass.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(diagnostics(text).find(" error: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Reproducers, XMLHostile,
                         ::testing::Values("xml-version-1-dot.xml", "xml-version-1.2.xml", "xml-entity-expansion.xml",
                                           "xml-deep-nesting-100k.xml"));

TEST_F(XMLPlatform, NestingLimitIsNamed)
{
    // The 513 tags are never closed, so the document is broken anyway; the search is for the
    // limit's own text.
    std::string deep;
    for (int i = 0; i < 513; ++i)
        deep += "<Inputs>";
    EXPECT_NE(diagnostics(deep).find("nested deeper than 512"), std::string::npos);
    std::string ok;
    for (int i = 0; i < 512; ++i)
        ok += "<a>";
    for (int i = 0; i < 512; ++i)
        ok += "</a>";
    // Exactly 512 levels are within the limit. The element is unknown to the schema and may raise
    // other errors, so only the nesting text is ruled out.
    EXPECT_EQ(diagnostics(ok).find("nested deeper"), std::string::npos);
}

TEST_F(XMLPlatform, DocumentTypeIsRefused)
{
    // The same body is accepted without the DOCTYPE line, so that line alone causes the error.
    const std::string text =
        diagnostics("<?xml version=\"1.0\"?>\n<!DOCTYPE Inputs>\n<Inputs><timeIntegration mode=\"steadyState\"/>"
                    "</Inputs>\n");
    EXPECT_NE(text.find(" error: "), std::string::npos) << text;
}

} // namespace
