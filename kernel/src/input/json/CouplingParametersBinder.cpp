#include "input/json/CouplingParametersBinder.h"

#include <stdexcept>

#include "input/KeywordTables.h"
#include "input/json/ConvergenceParametersBinder.h"
#include "input/json/JsonBinder.h"

namespace input::json {

CouplingParametersBinder::CouplingParametersBinder(const boost::filesystem::path& inputFilePath)
    : inputFilePath(inputFilePath)
{
}

CouplingParameters CouplingParametersBinder::parse(const json_spirit::Object& object) const
{
    using Record = CouplingParameters;
    Record coupling;
    coupling.subdomainCouplingParameters.assign(1, CouplingParameters::SubdomainCouplingParameters());
    coupling.subdomainCouplingParameters.front().subdomainName = defaultSubdomainName;

    JsonBinder<Record> binder;
    binder.bind("method", true, [](Record& c, const json_spirit::Value& v) {
        readCouplingMethod("coupling method", v.get_str(), c.method);
    });
    binder.bind("convergenceParameters", true, [](Record& c, const json_spirit::Value& v) {
        c.convergenceParameters = ConvergenceParametersBinder().parse(v.get_obj());
    });
    for (const char* key : {"sourceTerm", "mottGurneyParameters", "ohmParameters", "diodeModelParameters",
                            "localJVFileParameters", "subdomainCouplingParameters"}) {
        const std::string name = key;
        binder.bind(name, false, [name](Record&, const json_spirit::Value&) {
            throw std::logic_error("coupling input not built yet: input::json::CouplingParametersBinder '" + name +
                                   "'");
        });
    }
    binder.parse(coupling, object);
    return coupling;
}

} // namespace input::json
