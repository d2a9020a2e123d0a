#pragma once

// Shared by the fuzz targets: every reader of the kernel takes a path, so each input is written
// to a private scratch folder first. Failures a reader reports (std::exception, the kernel's own
// error info) are the expected outcome; anything else escaping is a finding.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <boost/filesystem.hpp>
#include <boost/log/core.hpp>

namespace fuzz {

inline const boost::filesystem::path& scratch()
{
    static const boost::filesystem::path dir = [] {
        boost::log::core::get()->set_logging_enabled(false);
        auto d = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vanto-fuzz-%%%%%%%%");
        boost::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline boost::filesystem::path write(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const boost::filesystem::path file = scratch() / name;
    std::ofstream(file.string(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

// Side files a simulation input names, copied once beside the fuzzed input.
inline void copySideFile(const boost::filesystem::path& from)
{
    boost::filesystem::copy_file(from, scratch() / from.filename(),
                                 boost::filesystem::copy_options::overwrite_existing);
}

} // namespace fuzz

#define VANTO_FUZZ_EXPECTED_FAILURES                                                                                   \
    catch (const std::exception&) {}                                                                                   \
    catch (const boost::exception&) {}
