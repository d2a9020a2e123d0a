#include "input/XMLValidParser.h"

#include "input/GrammarInputStream.h"

#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationLS.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <xsd/cxx/tree/error-handler.hxx>
#include <xsd/cxx/tree/exceptions.hxx>
#include <xsd/cxx/xml/dom/bits/error-handler-proxy.hxx>
#include <xsd/cxx/xml/sax/std-input-source.hxx>

#include <cstdint>

extern const unsigned char embeddedSchemaGrammar[];
extern const std::uint64_t embeddedSchemaGrammarSize;

namespace xc = xercesc;

namespace {

struct PoolDeleter {
  void operator()(xc::XMLGrammarPool* pool) const { delete pool; }
};
struct ParserReleaser {
  void operator()(xc::DOMLSParser* parser) const { parser->release(); }
};

}  // namespace

XMLValidParser::~XMLValidParser() = default;

std::shared_ptr<xc::DOMDocument> XMLValidParser::parse(std::istream& in) {
  std::unique_ptr<xc::XMLGrammarPool, PoolDeleter> pool(
      new xc::XMLGrammarPoolImpl(xc::XMLPlatformUtils::fgMemoryManager));
  {
    GrammarInputStream grammar(embeddedSchemaGrammar, embeddedSchemaGrammarSize);
    pool->deserializeGrammars(&grammar);
  }
  pool->lockPool();

  xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(u"LS");
  std::unique_ptr<xc::DOMLSParser, ParserReleaser> parser(
      static_cast<xc::DOMImplementationLS*>(impl)->createLSParser(
          xc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, xc::XMLPlatformUtils::fgMemoryManager,
          pool.get()));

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
  config->setParameter(xc::XMLUni::fgXercesUseCachedGrammarInParse, true);
  config->setParameter(xc::XMLUni::fgXercesLoadSchema, false);
  config->setParameter(xc::XMLUni::fgXercesUserAdoptsDOMDocument, true);
  // Untrusted documents: no external DTD, no external entity, no DOCTYPE-driven fetches.
  config->setParameter(xc::XMLUni::fgXercesLoadExternalDTD, false);
  config->setParameter(xc::XMLUni::fgXercesDisableDefaultEntityResolution, true);

  xsd::cxx::tree::error_handler<char> handler;
  xsd::cxx::xml::dom::bits::error_handler_proxy<char> proxy(handler);
  config->setParameter(xc::XMLUni::fgDOMErrorHandler, &proxy);

  xsd::cxx::xml::sax::std_input_source source(in);
  xc::Wrapper4InputSource wrapped(&source, false);
  std::shared_ptr<xc::DOMDocument> document(parser->parse(&wrapped),
                                            [](xc::DOMDocument* d) { if (d) d->release(); });

  if (proxy.failed()) {
    handler.throw_if_failed<xsd::cxx::tree::parsing<char>>();
  }
  return document;
}
