#include "platform/BamgProcess.h"

#include <stdexcept>
#include <utility>

#include "platform/ChildProcess.h"

namespace platform {

namespace {

std::string tail(const std::string& text)
{
    constexpr std::size_t kKeep = 2000;
    return text.size() > kKeep ? "..." + text.substr(text.size() - kKeep) : text;
}

} // namespace

BamgProcess::BamgProcess(std::string program, std::chrono::milliseconds timeLimit)
    : program_(std::move(program)), timeLimit_(timeLimit)
{
}

std::string BamgProcess::run(const std::vector<std::string>& args, const boost::filesystem::path& directory) const
{
    const std::string path = findProgram(program_);
    if (path.empty()) {
        throw std::runtime_error("BAMG mesher: the program \"" + program_ +
                                 "\" was not found; it is provided by the package \"freefem++\"");
    }
    const ProcessResult result = runProcess(path, args, directory, timeLimit_);
    if (result.timedOut) {
        throw std::runtime_error("BAMG mesher: " + program_ + " did not finish within " +
                                 std::to_string(timeLimit_.count()) + " ms and was stopped");
    }
    if (result.signal != 0) {
        throw std::runtime_error("BAMG mesher: " + program_ + " was ended by signal " + std::to_string(result.signal) +
                                 "\n" + tail(result.output));
    }
    if (result.exitCode != 0) {
        throw std::runtime_error("BAMG mesher: " + program_ + " failed with exit code " +
                                 std::to_string(result.exitCode) + "\n" + tail(result.output));
    }
    return result.output;
}

} // namespace platform
