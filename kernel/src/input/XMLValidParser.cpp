/*
 * Parses an XML stream into a DOM document and validates it against a grammar compiled into the
 * program. The grammar bytes are unpacked into a pool, the pool is locked and handed to the
 * parser, and the parser is told to load no other schema. Parser diagnostics and caught Xerces
 * exceptions all end in one handler, which raises them together after the parse. A filter watches
 * the nesting depth and aborts the parse when it grows too large. The Xerces platform must stay
 * initialised for the whole call and for as long as the returned document lives.
 */
#include "input/XMLValidParser.h"

#include "input/GrammarInputStream.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationLS.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/dom/DOMLSParserFilter.hpp>
#include <xercesc/dom/DOMNodeFilter.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <xsd/cxx/tree/error-handler.hxx>
#include <xsd/cxx/tree/exceptions.hxx>
#include <xsd/cxx/xml/dom/bits/error-handler-proxy.hxx>
#include <xsd/cxx/xml/sax/std-input-source.hxx>
#include <xsd/cxx/xml/string.hxx>

#include <cstdint>
#include <string>

extern const unsigned char embeddedSchemaGrammar[];
extern const std::uint64_t embeddedSchemaGrammarSize;

namespace xc = xercesc;

namespace {

struct PoolDeleter {
    void operator()(xc::XMLGrammarPool* pool) const { delete pool; }
};
// An LS parser is given back to the DOM implementation by release(), not by delete.
struct ParserReleaser {
    void operator()(xc::DOMLSParser* parser) const { parser->release(); }
};

// The input never nests this deep; Xerces' prefix lookup grows with the depth, so a hostile
// document would otherwise cost quadratic time. Same limit as the JSON reader.
constexpr int maxElementDepth = 512;

class DepthFilter : public xc::DOMLSParserFilter {
public:
    // Counts the element and its ancestors at the start tag; an element on level 512 passes, one
    // on level 513 stops the parse.
    FilterAction startElement(xc::DOMElement* element) override
    {
        int depth = 0;
        // The second condition ends the walk at a count of 513, so a deep element costs a bounded
        // number of steps.
        for (xc::DOMNode* n = element; n != nullptr && depth <= maxElementDepth; n = n->getParentNode()) {
            if (n->getNodeType() == xc::DOMNode::ELEMENT_NODE)
                ++depth;
        }
        if (depth > maxElementDepth) {
            // Lets parse() tell this abort from other DOM exceptions.
            tooDeep = true;
            return FILTER_INTERRUPT;
        }
        return FILTER_ACCEPT;
    }
    FilterAction acceptNode(xc::DOMNode*) override { return FILTER_ACCEPT; }
    xc::DOMNodeFilter::ShowType getWhatToShow() const override { return xc::DOMNodeFilter::SHOW_ELEMENT; }

    bool tooDeep = false;
};

std::string message(const XMLCh* text)
{
    return text != nullptr ? xsd::cxx::xml::transcode<char>(text) : std::string("XML parser failure");
}

} // namespace

XMLValidParser::~XMLValidParser() = default;

std::shared_ptr<xc::DOMDocument> XMLValidParser::parse(std::istream& in)
{
    // Declared before the parser so that it is destroyed after it; the parser uses the pool
    // without owning it.
    std::unique_ptr<xc::XMLGrammarPool, PoolDeleter> pool(
        new xc::XMLGrammarPoolImpl(xc::XMLPlatformUtils::fgMemoryManager));
    {
        GrammarInputStream grammar(embeddedSchemaGrammar, embeddedSchemaGrammarSize);
        pool->deserializeGrammars(&grammar);
    }
    // A locked pool accepts no more grammars, so the parse cannot add to the embedded set.
    pool->lockPool();

    xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(u"LS");
    std::unique_ptr<xc::DOMLSParser, ParserReleaser> parser(static_cast<xc::DOMImplementationLS*>(impl)->createLSParser(
        xc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, xc::XMLPlatformUtils::fgMemoryManager, pool.get()));

    xc::DOMConfiguration* config = parser->getDomConfig();
    config->setParameter(xc::XMLUni::fgDOMComments, false);
    config->setParameter(xc::XMLUni::fgDOMDatatypeNormalization, true);
    config->setParameter(xc::XMLUni::fgDOMEntities, false);
    config->setParameter(xc::XMLUni::fgDOMNamespaces, true);
    config->setParameter(xc::XMLUni::fgDOMElementContentWhitespace, false);
    config->setParameter(xc::XMLUni::fgDOMValidate, true);
    config->setParameter(xc::XMLUni::fgXercesSchema, true);
    config->setParameter(xc::XMLUni::fgXercesSchemaFullChecking, false);
    config->setParameter(xc::XMLUni::fgXercesHandleMultipleImports, true);
    // This setting and the next work together: grammars come from the pool, and schema locations
    // named in the document are not followed.
    config->setParameter(xc::XMLUni::fgXercesUseCachedGrammarInParse, true);
    config->setParameter(xc::XMLUni::fgXercesLoadSchema, false);
    // Hands the document to the caller; otherwise it would die with the parser, while parse()
    // returns it.
    config->setParameter(xc::XMLUni::fgXercesUserAdoptsDOMDocument, true);
    // Untrusted documents: no external DTD, no external entity, no DOCTYPE-driven fetches.
    config->setParameter(xc::XMLUni::fgXercesLoadExternalDTD, false);
    config->setParameter(xc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    // The input needs no document type; refusing it also rules out entity expansion bombs.
    config->setParameter(xc::XMLUni::fgDOMDisallowDoctype, true);

    xsd::cxx::tree::error_handler<char> handler;
    xsd::cxx::xml::dom::bits::error_handler_proxy<char> proxy(handler);
    config->setParameter(xc::XMLUni::fgDOMErrorHandler, &proxy);

    xsd::cxx::xml::sax::std_input_source source(in);
    // False keeps the wrapper from deleting the source, which lives on the stack.
    xc::Wrapper4InputSource wrapped(&source, false);
    DepthFilter depth;
    parser->setFilter(&depth);
    // Xerces' own exceptions are not std::exceptions and must not outlive the platform: turn each
    // into a fatal diagnostic here, while the parser still exists.
    bool thrown = false;
    auto fatal = [&handler, &thrown](const std::string& text) {
        thrown = true;
        handler.handle("", 0, 0, xsd::cxx::xml::error_handler<char>::severity::fatal, text);
    };
    std::shared_ptr<xc::DOMDocument> document;
    try {
        // A shared_ptr runs its deleter even on a null pointer passed with one, hence the test.
        document.reset(parser->parse(&wrapped), [](xc::DOMDocument* d) {
            if (d)
                d->release();
        });
    } catch (const xc::OutOfMemoryException&) {
        fatal("out of memory while parsing the document");
    } catch (const xc::XMLException& e) {
        fatal(message(e.getMessage()));
    } catch (const xc::DOMException& e) {
        fatal(depth.tooDeep ? "elements nested deeper than " + std::to_string(maxElementDepth) + " levels"
                            : message(e.getMessage()));
    } catch (const xc::SAXException& e) {
        fatal(message(e.getMessage()));
    }
    // Covers a parse that ends with neither a document nor an error, so that no caller receives a
    // null pointer.
    if (!document && !thrown && !proxy.failed()) {
        fatal("XML parser returned no document");
    }

    // Raised only here, after the parse, so that the exception carries all diagnostics collected.
    handler.throw_if_failed<xsd::cxx::tree::parsing<char>>();
    return document;
}
