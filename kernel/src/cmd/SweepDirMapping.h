#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "cmd/ChangeRequest.h"

namespace cmd {

// Names the step directories of a sweep ("sweep_" and a counter from 1), one per distinct set
// of change requests, and writes the table of what each directory holds.
class SweepDirMapping {
public:
    SweepDirMapping() = default;
    SweepDirMapping(const SweepDirMapping&) = delete;
    SweepDirMapping& operator=(const SweepDirMapping&) = delete;
    virtual ~SweepDirMapping() = default;

    // The same name for a set equal to an earlier one (in any order); a look-up in a hash map,
    // so naming every step of a sweep stays linear in its size.
    std::string getDirectoryName(const std::vector<ChangeRequest>& requests);
    // Nothing without entries; a file that cannot be written is an error (std::runtime_error).
    void write(const boost::filesystem::path& file);

private:
    std::mutex mutex;
    std::vector<std::pair<std::string, std::vector<ChangeRequest>>> entries;
    // Entries by a key that equal sets share; the sets under one key are compared in full.
    std::unordered_map<std::string, std::vector<std::size_t>> entriesByKey;
    int counter = 1;
};

} // namespace cmd
