#pragma once

#include <istream>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>

#include "core/GlobalLocks.h"

namespace meshing {

// One archive of a definition record: JSON for exactly ".json", binary otherwise,
// under the process-wide serialisation lock; archive errors become std::logic_error.
// Included by the definition sources, where the records' serialize functions live.
template <class Definition>
void saveDefinitionArchive(const Definition& definition, const char* name, std::ostream& out,
                           const std::string& extension)
{
    std::lock_guard<boost::mutex> lock(globalLocks.serializationMutex);
    try {
        if (extension == ".json") {
            cereal::JSONOutputArchive archive(
                out, cereal::JSONOutputArchive::Options(
                         324, cereal::JSONOutputArchive::Options::IndentChar::space, 4));
            archive(cereal::make_nvp(name, definition));
        } else {
            cereal::BinaryOutputArchive archive(out);
            archive(cereal::make_nvp(name, definition));
        }
    } catch (const cereal::Exception& e) {
        throw std::logic_error(e.what());
    }
}

template <class Definition>
void loadDefinitionArchive(Definition& definition, const char* name, std::istream& in,
                           const std::string& extension)
{
    std::lock_guard<boost::mutex> lock(globalLocks.serializationMutex);
    try {
        if (extension == ".json") {
            cereal::JSONInputArchive archive(in);
            archive(cereal::make_nvp(name, definition));
        } else {
            cereal::BinaryInputArchive archive(in);
            archive(cereal::make_nvp(name, definition));
        }
    } catch (const cereal::Exception& e) {
        throw std::logic_error(e.what());
    }
}

}  // namespace meshing
