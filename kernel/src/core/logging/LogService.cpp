#include "core/logging/LogService.h"

#include <cerrno>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/support/date_time.hpp>

#include <boost/filesystem/path_traits.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>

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

    // Fails with the file system's own error when the parent is no directory.
    if (!file.parent_path().empty())
        boost::filesystem::create_directories(file.parent_path());
    // A symbolic link in place of the log is replaced, never followed: the run must not overwrite
    // whatever file the link points to. O_NOFOLLOW refuses a link that appears in between.
    if (boost::filesystem::is_symlink(boost::filesystem::symlink_status(file)))
        boost::filesystem::remove(file);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("unable to open log file " + file.string() + " (" + std::strerror(errno) + ")");
    auto buffer = std::make_shared<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::out);
    auto stream =
        std::shared_ptr<std::ostream>(new std::ostream(buffer.get()), [buffer](std::ostream* s) { delete s; });

    namespace sinks = boost::log::sinks;
    namespace expr = boost::log::expressions;
    auto backend = boost::make_shared<sinks::text_ostream_backend>();
    backend->add_stream(boost::shared_ptr<std::ostream>(stream.get(), [stream](std::ostream*) {}));
    // Every record is flushed so that an aborting run keeps all of its lines.
    backend->auto_flush(true);
    // One record, one line end: a message ending in a line end keeps it.
    backend->set_auto_newline_mode(sinks::always_insert);
    auto sink = boost::make_shared<sinks::synchronous_sink<sinks::text_ostream_backend>>(backend);
    sink->set_formatter(
        expr::stream << "[" << expr::format_date_time<boost::posix_time::ptime>("TimeStamp", "%Y-%m-%d %H:%M:%S.%f")
                     << "]: " << expr::smessage);
    boost::log::core::get()->add_sink(sink);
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
