// Build step: pre-parses the input schema into a Xerces grammar pool, serialises the pool and
// writes the bytes, packed, as a C++ source that the kernel embeds. The serialised form only
// loads in the Xerces version that wrote it, so it is made with the linked library every build.
#include <xercesc/framework/BinOutputStream.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace xc = xercesc;

namespace {

class VectorOutputStream : public xc::BinOutputStream {
public:
    explicit VectorOutputStream(std::vector<unsigned char>& out) : out_(out) {}
    XMLFilePos curPos() const override { return out_.size(); }
    void writeBytes(const XMLByte* const toWrite, const XMLSize_t maxToWrite) override
    {
        out_.insert(out_.end(), toWrite, toWrite + maxToWrite);
    }

private:
    std::vector<unsigned char>& out_;
};

class FailingHandler : public xc::HandlerBase {
public:
    void error(const xc::SAXParseException& e) override
    {
        report("error", e);
        failed = true;
    }
    void fatalError(const xc::SAXParseException& e) override
    {
        report("fatal error", e);
        failed = true;
    }
    bool failed = false;

private:
    static void report(const char* kind, const xc::SAXParseException& e)
    {
        char* text = xc::XMLString::transcode(e.getMessage());
        std::cerr << "schema " << kind << " at " << e.getLineNumber() << ":" << e.getColumnNumber() << ": " << text
                  << "\n";
        xc::XMLString::release(&text);
    }
};

// A zero byte is stored with a control byte: bit 7 clear, that many further zeros follow;
// bit 7 set, the next (C & 0x7F) stored bytes are each followed by an inserted zero.
std::vector<unsigned char> pack(const std::vector<unsigned char>& in)
{
    std::vector<unsigned char> out;
    std::size_t p = 0;
    while (p < in.size()) {
        const unsigned char b = in[p++];
        out.push_back(b);
        if (b != 0)
            continue;
        std::size_t zeros = 0;
        while (zeros < 127 && p + zeros < in.size() && in[p + zeros] == 0)
            ++zeros;
        std::size_t pairs = 0;
        while (pairs < 127 && p + 2 * pairs + 1 < in.size() && in[p + 2 * pairs + 1] == 0)
            ++pairs;
        if (2 * pairs > zeros) {
            out.push_back(static_cast<unsigned char>(0x80 | pairs));
            for (std::size_t k = 0; k < pairs; ++k)
                out.push_back(in[p + 2 * k]);
            p += 2 * pairs;
        } else {
            out.push_back(static_cast<unsigned char>(zeros));
            p += zeros;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: grammar-packer SCHEMA.xsd OUTPUT.cpp\n";
        return 2;
    }
    std::ifstream schemaFile(argv[1], std::ios::binary);
    const std::string schema((std::istreambuf_iterator<char>(schemaFile)), std::istreambuf_iterator<char>());
    if (!schemaFile && !schemaFile.eof()) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    std::vector<unsigned char> raw;
    int status = 0;
    xc::XMLPlatformUtils::Initialize();
    {
        xc::XMLGrammarPoolImpl pool(xc::XMLPlatformUtils::fgMemoryManager);
        xc::XercesDOMParser parser(nullptr, xc::XMLPlatformUtils::fgMemoryManager, &pool);
        FailingHandler handler;
        parser.setErrorHandler(&handler);
        parser.setDoNamespaces(true);
        parser.setDoSchema(true);
        parser.setValidationSchemaFullChecking(true);
        xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(schema.data()), schema.size(), "Inputs.xsd");
        if (!parser.loadGrammar(source, xc::Grammar::SchemaGrammarType, true) || handler.failed) {
            std::cerr << "schema " << argv[1] << " does not load\n";
            status = 1;
        } else {
            VectorOutputStream out(raw);
            pool.serializeGrammars(&out);
        }
    }
    xc::XMLPlatformUtils::Terminate();
    if (status != 0)
        return status;

    const std::vector<unsigned char> packed = pack(raw);
    std::ofstream cpp(argv[2], std::ios::binary | std::ios::trunc);
    cpp << "// Generated at build time from Inputs.xsd; do not edit.\n"
           "#include <cstdint>\n\n"
           "extern const unsigned char embeddedSchemaGrammar[];\n"
           "extern const std::uint64_t embeddedSchemaGrammarSize;\n"
           "alignas(16) const unsigned char embeddedSchemaGrammar[] = {";
    for (std::size_t i = 0; i < packed.size(); ++i) {
        if (i % 16 == 0)
            cpp << "\n ";
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02x,", packed[i]);
        cpp << hex;
    }
    cpp << "\n};\nconst std::uint64_t embeddedSchemaGrammarSize = " << packed.size() << "u;\n";
    cpp.close();
    if (!cpp) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
