#include "cmd/SweepDirMapping.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "core/logging/LogService.h"

namespace cmd {

namespace {

bool sameSet(const std::vector<ChangeRequest>& entry, const std::vector<ChangeRequest>& requests)
{
    if (entry.size() != requests.size())
        return false;
    return std::all_of(entry.begin(), entry.end(), [&](const ChangeRequest& request) {
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    });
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
    for (const auto& [name, entryRequests] : entries)
        if (sameSet(entryRequests, requests))
            return name;
    std::string name = "sweep_" + std::to_string(counter);
    ++counter;
    entries.emplace_back(name, requests);
    return name;
}

void SweepDirMapping::write(const boost::filesystem::path& file)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (entries.empty())
        return;
    std::ofstream out(file.string(), std::ios::out | std::ios::trunc);
    // The table is the only map from step directories to parameter values: losing it is a failure.
    if (!out.is_open())
        fail("unable to open file " + file.string());

    std::vector<std::string> keys;
    out << "Path";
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
            double value = 0.0;
            for (const auto& request : requests)
                if (request.getExtendedId() == key)
                    value = request.value;
            out << "\t" << value;
        }
        out << "\n";
    }
    out.close();
    if (out.fail())
        fail("unable to write file " + file.string());
}

} // namespace cmd
