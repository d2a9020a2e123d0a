#include "core/logging/LogService.h"

#include <sstream>
#include <stdexcept>

#include <boost/filesystem/path_traits.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <boost/log/utility/setup/file.hpp>

#include "core/FileSystemHelpers.h"

namespace logging {

BOOST_LOG_GLOBAL_LOGGER_DEFAULT(vantoLogger, boost::log::sources::logger_mt)

void LogService::setLogFile(const boost::filesystem::path& file)
{
    if (file.empty()) {
        std::ostringstream text;
        text << file << " is not a valid file";
        throw std::invalid_argument(text.str());
    }
    createDirectory(file.parent_path());

    namespace keywords = boost::log::keywords;
    // Every record is flushed so that an aborting run keeps all of its lines.
    boost::log::add_file_log(keywords::file_name = file.string(),
                             keywords::format = "[%TimeStamp%]: %Message%",
                             keywords::auto_flush = true,
                             // One record, one line end: a message ending in a line end keeps it.
                             keywords::auto_newline_mode = boost::log::sinks::always_insert);
    boost::log::add_common_attributes();
}

void LogService::log(const std::string& message)
{
    auto& logger = vantoLogger::get();
    boost::log::record record = logger.open_record();
    if (record) {
        boost::log::record_ostream stream(record);
        stream << message;
        stream.flush();
        logger.push_record(std::move(record));
    }
}

} // namespace logging
