/*
 * Gives each distinct set of change requests a directory name and later writes the names with
 * their values as a tab-separated table. A look-up turns the set into a text key that does not
 * depend on order, then compares the candidates under that key in full before a new name is made.
 * Naming and writing take the same mutex, so no entry can be added while the table is being
 * written.
 */
#include "cmd/SweepDirMapping.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/FileSystemHelpers.h"
#include "core/logging/LogService.h"

namespace cmd {

namespace {

bool sameSet(const std::vector<ChangeRequest>& entry, const std::vector<ChangeRequest>& requests)
{
    // With equal sizes, looking in one direction is enough as long as no request is repeated
    // within a set.
    if (entry.size() != requests.size())
        return false;
    return std::all_of(entry.begin(), entry.end(), [&](const ChangeRequest& request) {
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    });
}

// Equal for sets that sameSet takes as equal: each request's fields with its condition names
// sorted, the requests sorted, the value's bits with -0 as 0.
std::string setKey(const std::vector<ChangeRequest>& requests)
{
    std::vector<std::string> keys;
    keys.reserve(requests.size());
    for (const auto& request : requests) {
        std::vector<std::string> conditions = request.conditions;
        std::sort(conditions.begin(), conditions.end());
        // 0.0 and -0.0 compare equal but differ in their sign bit, so without this step equal sets
        // could get different keys.
        const double value = request.value == 0.0 ? 0.0 : request.value;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // The separators keep neighbouring fields apart: "ab" followed by "c" would otherwise read
        // the same as "a" followed by "bc". The value goes in as its bits because std::to_string
        // of a double keeps six decimals.
        std::string key = std::to_string(static_cast<int>(request.type)) + '\x1f' + request.identifier + '\x1f' +
                          request.target + '\x1f' + std::to_string(bits);
        for (const auto& name : conditions)
            key += '\x1f' + name;
        keys.push_back(std::move(key));
    }
    std::sort(keys.begin(), keys.end());
    std::string key;
    for (const auto& k : keys)
        key += k + '\x1e';
    return key;
}

[[noreturn]] void fail(const std::string& text)
{
    logging::LogService::log(text);
    throw std::runtime_error(text);
}

} // namespace

std::string SweepDirMapping::getDirectoryName(const std::vector<ChangeRequest>& requests)
{
    std::lock_guard<std::mutex> lock(mutex);
    // For a new key, operator[] creates an empty candidate list, so the loop finds nothing and a
    // name is made.
    auto& candidates = entriesByKey[setKey(requests)];
    for (const std::size_t index : candidates)
        if (sameSet(entries[index].second, requests))
            return entries[index].first;
    std::string name = "sweep_" + std::to_string(counter);
    ++counter;
    // The size is read before the append, so it is the index the new entry is about to get:
    // sweep_1 is stored at index 0.
    candidates.push_back(entries.size());
    entries.emplace_back(name, requests);
    return name;
}

void SweepDirMapping::write(const boost::filesystem::path& file)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (entries.empty())
        return;
    // The table is the only map from step directories to parameter values: losing it is a failure.
    std::unique_ptr<OutputFile> output;
    try {
        output = std::make_unique<OutputFile>(file);
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
    std::ostream& out = output->stream();

    std::vector<std::string> keys;
    out << "Path";
    // The first entry alone sets the columns; a request in a later entry whose extended id is not
    // among them does not appear in the table.
    for (const auto& request : entries.front().second) {
        keys.push_back(request.getExtendedId());
        out << "\t" << keys.back();
        const std::string names = joinConditionNames(request.conditions, ",");
        if (!names.empty())
            out << " (" << names << ")";
    }
    out << "\n";
    for (const auto& [name, requests] : entries) {
        out << name;
        for (const auto& key : keys) {
            // An entry that lacks a column's request shows 0 there.
            double value = 0.0;
            for (const auto& request : requests)
                if (request.getExtendedId() == key)
                    value = request.value;
            out << "\t" << value;
        }
        out << "\n";
    }
    try {
        output->commit();
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
}

} // namespace cmd
