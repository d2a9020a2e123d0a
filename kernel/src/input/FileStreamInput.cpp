/*
 * Checks name, kind and size of an input file before any stream touches it, then opens it for
 * reading.
 */
#include "input/FileStreamInput.h"

#include <stdexcept>

#include <boost/filesystem/operations.hpp>

#include "core/logging/LogService.h"

namespace input {

void requireRegularFile(const boost::filesystem::path& file)
{
    // A path object can hold an embedded NUL, but system calls stop at it and would look up a
    // shorter name than the one given.
    const std::string& text = file.native();
    if (text.find('\0') != std::string::npos)
        throw std::invalid_argument("file name contains a NUL character (" + text.substr(0, text.find('\0')) + ")");
    const boost::filesystem::file_status status = boost::filesystem::status(file);
    if (!boost::filesystem::is_regular_file(status))
        throw std::invalid_argument("file could not be found (" + file.string() + ")");
    if (boost::filesystem::file_size(file) > maxInputFileSize)
        throw std::invalid_argument("file too large (" + file.string() + ")");
}

FileStreamInput::FileStreamInput(const boost::filesystem::path& file) : path(file)
{
    if (file.empty())
        throw std::invalid_argument("empty file path");
    requireRegularFile(file);
    try {
        // Set before open() so that a failed open throws. The mask stays in force, so a later read
        // that fails at the end of the file throws too.
        stream.exceptions(std::ifstream::failbit | std::ifstream::badbit);
        stream.open(file.string(), std::ios::in);
    } catch (const std::exception& e) {
        logging::LogService::log(std::string("input stream exception : ") + e.what());
        throw;
    }
}

FileStreamInput::~FileStreamInput() = default;

} // namespace input
