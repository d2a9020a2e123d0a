/*
 * Runs the mesh generator through the helper process and turns each way it can fail into an
 * exception with its own message. The program is looked up on every run, so a missing installation
 * is reported before a process is started. On success the captured output is returned.
 */
#include "platform/BamgProcess.h"

#include <stdexcept>
#include <utility>

#include "platform/ChildProcess.h"

namespace platform {

namespace {

// Keeps the end of the output, where a failing program usually prints its error. A text of 2001
// bytes loses its first byte and gains the dots.
std::string tail(const std::string& text)
{
    constexpr std::size_t kKeep = 2000;
    return text.size() > kKeep ? "..." + text.substr(text.size() - kKeep) : text;
}

} // namespace

BamgProcess::BamgProcess(std::string program, const ProcessLimits& limits)
    : program_(std::move(program)), limits_(limits)
{
}

std::string BamgProcess::run(const std::vector<std::string>& args, const boost::filesystem::path& directory) const
{
    const std::string path = findProgram(program_);
    if (path.empty()) {
        throw std::runtime_error("BAMG mesher: the program \"" + program_ +
                                 "\" was not found; it is provided by the package \"freefem++\"");
    }
    // The helper receives its own command word first, then the resolved path, then the caller's
    // arguments unchanged.
    std::vector<std::string> full = {"exec", path};
    full.insert(full.end(), args.begin(), args.end());
    const ProcessResult result = runHelper(full, directory, limits_);
    // Both stop cases come before the signal check, because a stopped process is killed and would
    // otherwise be reported as ended by a signal.
    if (result.interrupted) {
        throw std::runtime_error("BAMG mesher: " + program_ + " was stopped: the run was asked to stop");
    }
    if (result.timedOut) {
        throw std::runtime_error("BAMG mesher: " + program_ + " did not finish within " +
                                 std::to_string(limits_.time.count()) + " ms and was stopped");
    }
    // This is itself a nonzero exit code, so it has to be tested before the general case below.
    if (result.exitCode == kHelperCannotStart) {
        throw std::runtime_error("BAMG mesher: " + program_ + " could not be started\n" + tail(result.output));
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
