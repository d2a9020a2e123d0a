#pragma once

#include <istream>
#include <memory>

#include <xercesc/dom/DOMDocument.hpp>

// Parses an XML input document and validates it against the embedded input grammar only.
class XMLValidParser {
public:
    virtual ~XMLValidParser();

    // Throws xsd::cxx::tree::parsing<char> with every diagnostic when the document is invalid.
    std::shared_ptr<xercesc::DOMDocument> parse(std::istream& in);
};
