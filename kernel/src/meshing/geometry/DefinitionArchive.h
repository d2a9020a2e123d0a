#pragma once

#include <cstddef>
#include <istream>
#include <limits>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>

#include "core/GlobalLocks.h"
#include "meshing/geometry/PointDef.h"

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
                out, cereal::JSONOutputArchive::Options(324, cereal::JSONOutputArchive::Options::IndentChar::space, 4));
            archive(cereal::make_nvp(name, definition));
        } else {
            cereal::BinaryOutputArchive archive(out);
            archive(cereal::make_nvp(name, definition));
        }
    } catch (const cereal::Exception& e) {
        throw std::logic_error(e.what());
    }
}

// A binary archive states its own counts, and the library allocates whatever a count asks
// for. A damaged archive must fail on its length, not on the memory of the machine: its
// loaders check every count against the bytes of the archive being read, before allocating.
inline std::size_t& binaryArchiveLength()
{
    thread_local std::size_t bytes = std::numeric_limits<std::size_t>::max();
    return bytes;
}

template <class Archive>
inline constexpr bool isBinaryInput = std::is_same_v<Archive, cereal::BinaryInputArchive>;

// The next count of a binary archive whose items take at least leastItemBytes each.
inline std::size_t loadCount(cereal::BinaryInputArchive& ar, std::size_t leastItemBytes)
{
    cereal::size_type count = 0;
    ar(cereal::make_size_tag(count));
    const std::size_t bytes = binaryArchiveLength();
    if (count > bytes / leastItemBytes) {
        throw cereal::Exception("archive of " + std::to_string(bytes) + " bytes claims " + std::to_string(count) +
                                " items");
    }
    return static_cast<std::size_t>(count);
}

// Same bytes as the library's own vector and string loaders.
template <class T>
void loadCounted(cereal::BinaryInputArchive& ar, std::vector<T>& items, std::size_t leastItemBytes)
{
    items.resize(loadCount(ar, leastItemBytes));
    if constexpr (std::is_arithmetic_v<T>) {
        ar(cereal::binary_data(items.data(), items.size() * sizeof(T)));
    } else {
        for (auto& item : items) {
            ar(item);
        }
    }
}

inline void loadCounted(cereal::BinaryInputArchive& ar, std::string& text)
{
    text.resize(loadCount(ar, 1));
    ar(cereal::binary_data(text.data(), text.size()));
}

// Fixed size in binary, so its plain loader is safe.
template <class Archive>
void PointDef::serialize(Archive& ar, std::uint32_t)
{
    ar(CEREAL_NVP(id), CEREAL_NVP(x), CEREAL_NVP(y), CEREAL_NVP(z));
}

template <class Definition>
void loadDefinitionArchive(Definition& definition, const char* name, std::istream& in, const std::string& extension)
{
    std::lock_guard<boost::mutex> lock(globalLocks.serializationMutex);
    try {
        if (extension == ".json") {
            cereal::JSONInputArchive archive(in);
            archive(cereal::make_nvp(name, definition));
        } else {
            struct Length {
                explicit Length(std::istream& in)
                {
                    const std::streampos start = in.tellg();
                    if (start == std::streampos(-1)) {
                        return; // not seekable: no length to check against
                    }
                    if (in.seekg(0, std::ios::end)) {
                        binaryArchiveLength() = static_cast<std::size_t>(in.tellg() - start);
                    }
                    in.clear();
                    in.seekg(start);
                }
                ~Length() { binaryArchiveLength() = std::numeric_limits<std::size_t>::max(); }
            } length(in);
            cereal::BinaryInputArchive archive(in);
            archive(cereal::make_nvp(name, definition));
        }
    } catch (const cereal::Exception& e) {
        throw std::logic_error(e.what());
    }
}

} // namespace meshing
