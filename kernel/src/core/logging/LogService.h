#pragma once

#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/log/sources/global_logger_storage.hpp>
#include <boost/log/sources/logger.hpp>

namespace logging {

// The process-wide logger; its one-time initialisation is safe under concurrent first use.
BOOST_LOG_GLOBAL_LOGGER(vantoLogger, boost::log::sources::logger_mt)

class LogService {
public:
    // Installs the one file sink of the run; called once, before the first log call.
    static void setLogFile(const boost::filesystem::path& file);
    // The single log call of the kernel; safe from any thread.
    static void log(const std::string& message);
};

} // namespace logging
