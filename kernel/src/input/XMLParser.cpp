#include "input/XMLParser.h"

#include <ios>
#include <sstream>

#include <xsd/cxx/tree/exceptions.hxx>

#include "core/logging/LogService.h"
#include "input/FileStreamInput.h"
#include "input/XMLValidParser.h"

namespace input {

namespace {

// The file stream raises on failbit, which the XML reader's last read sets at the end of the
// text; only a real read error may fail the parse.
class EndOfTextAllowed {
public:
    explicit EndOfTextAllowed(std::ifstream& stream) : stream(stream), mask(stream.exceptions())
    {
        stream.exceptions(std::ios::badbit);
    }
    ~EndOfTextAllowed()
    {
        stream.clear();
        stream.exceptions(mask);
    }

private:
    std::ifstream& stream;
    std::ios::iostate mask;
};

} // namespace

XMLParser::~XMLParser() = default;

void XMLParser::parse(FileStreamInput& input, SimulationParameters& /*parameters*/)
{
    try {
        EndOfTextAllowed guard(input.stream);
        XMLValidParser().parse(input.stream);
    } catch (const xsd::cxx::tree::exception<char>& e) {
        std::ostringstream text;
        text << "XML parsing exception:" << e;
        logging::LogService::log(text.str());
        throw std::ios_base::failure(e.what());
    }
}

} // namespace input
