#include "FuzzSupport.h"
#include "input/XMLValidParser.h"

#include <sstream>

#include <xercesc/util/PlatformUtils.hpp>
#include <xsd/cxx/tree/exceptions.hxx>

// Only the validation failure may leave the check: an escaping Xerces exception is a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool initialised = [] {
        fuzz::scratch();
        xercesc::XMLPlatformUtils::Initialize();
        return true;
    }();
    (void)initialised;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        XMLValidParser().parse(in);
    } catch (const xsd::cxx::tree::exception<char>&) {
    }
    return 0;
}
