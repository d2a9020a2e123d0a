/*
 * Drives a run from the command line to the exit code. Parsing fills the shared configuration with
 * paths and queues a command; start-up then prepares, locks and logs to the output directory, the
 * configuration file is read and validated, and the queued command is executed. Help and version
 * requests end the run after parsing, before any directory is touched. Errors in the arguments, in
 * start-up or in validation leave run() as exceptions, whereas an unusable configuration file only
 * causes a fall back to defaults.
 */
#include "cmd/CommandCenter.h"

#include <iostream>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>
#include <boost/program_options.hpp>

#include "cmd/SimulationCommand.h"
#include "cmd/ValidateCommand.h"
#include "core/FileSystemHelpers.h"
#include "core/GlobalDefinitions.h"
#include "core/Version.h"
#include "core/logging/LogService.h"
#include "input/ConfigFileReader.h"
#include "platform/MathLibraryVersion.h"

namespace fs = boost::filesystem;
namespace po = boost::program_options;

namespace {

void printVersion(std::ostream& out)
{
    out << "Vanto " << versionString() << std::endl;
    out << "Build date: " << buildDateString() << std::endl;
    out << "ID: " << buildIdString() << std::endl;
    out << std::endl << std::endl;
    const platform::MathLibraryVersion math = platform::queryMathLibraryVersion();
    out << "Linked with " << math.library << " " << math.major << "." << math.minor << "." << math.update << " "
        << math.productStatus << " build " << math.build << std::endl;
    out << " Platform: " << math.platform << std::endl;
    out << " Optimized for: " << math.processor << std::endl;
}

} // namespace

// Only remembers the arguments; parsing waits for run(), so construction does not fail on a bad
// command line.
CommandCenter::CommandCenter(const CommandLine& commandLine)
    : runRequested(true), commandLine(commandLine), config(std::make_shared<core::Config>())
{
}

CommandCenter::~CommandCenter() = default;

void CommandCenter::run()
{
    parseCommandLine();
    if (!runRequested) {
        return;
    }
    // Comes before readConfig because that step logs its outcome, and the log file is opened here.
    startUp();
    readConfig();
    // Validation follows reading so that it sees the settings taken from the file, and an
    // exception here prevents the commands from executing.
    config->validate();
    // An exception from a command skips the remaining ones and the success message. A command that
    // merely reports failed() does not, so that verdict shows up in exitCode instead.
    for (const auto& command : commands) {
        command->execute();
    }
    logging::LogService::log("application terminated successfully");
}

// Returns 0 when no command was queued, as after a help or version request.
int CommandCenter::exitCode() const
{
    for (const auto& command : commands)
        if (command->failed())
            return 1;
    return 0;
}

void CommandCenter::parseCommandLine()
{
    po::options_description visible("Vanto-kernel options");
    // clang-format off
    visible.add_options()
        ("help,h", "display help message")
        ("version,v", "show version information")
        ("input-file", po::value<std::string>(), "vanto simulation input file")
        ("config-file", po::value<std::string>(), "vanto configuration file")
        ("output-dir", po::value<std::string>(), "output data directory")
        ("validate-only", "validate simulation input file(s) and quit")
        ("separate-output-dir,s", "generate output data directory using the input file name");
    // clang-format on
    po::options_description all;
    all.add(visible);
    // The first bare argument is the input file and the second the output directory: "a.txt out"
    // equals "--input-file a.txt --output-dir out". A third one makes the parser throw.
    po::positional_options_description positional;
    positional.add("input-file", 1);
    positional.add("output-dir", 1);

    po::variables_map options;
    po::store(po::command_line_parser(commandLine.argc, commandLine.argv).options(all).positional(positional).run(),
              options);
    po::notify(options);

    // Handled before the input file is demanded, so help and version work without one.
    if (options.count("help")) {
        std::cout << visible << std::endl << std::endl;
        runRequested = false;
        return;
    }
    if (options.count("version")) {
        printVersion(std::cout);
        runRequested = false;
        return;
    }

    // The command receives the shared configuration pointer at this point, although the paths are
    // filled in only below; it must not be executed before parsing has finished.
    if (options.count("validate-only")) {
        commands.push_back(std::make_shared<cmd::ValidateCommand>(config));
    } else {
        commands.push_back(std::make_shared<SimulationCommand>(config));
    }

    if (!options.count("input-file")) {
        throw std::logic_error("missing simulation input file (usage: --input-file=\"inputfile.txt\")");
    }
    const fs::path inputFile(options["input-file"].as<std::string>());
    if (!fs::exists(inputFile)) {
        throw std::invalid_argument("could not find input file (" + inputFile.string() + ")");
    }
    config->inputFile = inputFile;

    // Only the path is noted here. The file is read in readConfig, once the log is open.
    if (options.count("config-file")) {
        configFile = fs::path(options["config-file"].as<std::string>());
    }
    if (options.count("output-dir")) {
        config->outputDirectory = fs::path(options["output-dir"].as<std::string>());
    }
    // Has to follow the output-dir option, because the name is appended to whatever directory is
    // set by then.
    if (options.count("separate-output-dir")) {
        // One plain name below the output directory: "..", "." or nothing would write elsewhere.
        const fs::path name = config->inputFile.stem();
        if (name.empty() || name == "." || name == ".." || name != name.filename()) {
            throw std::invalid_argument("input file name (" + config->inputFile.string() +
                                        ") gives no output directory name");
        }
        // Input "runs/case1.txt" with output directory "out" gives "out/case1". Only the last
        // extension is dropped, so "a.b.txt" gives "a.b".
        config->outputDirectory = config->outputDirectory / name;
    }
}

void CommandCenter::startUp()
{
    // The directory must exist before the lock and the log file can be created in it.
    createDirectory(config->outputDirectory);
    // Before the log is opened: a second run must not truncate the first one's log, nor write
    // its files into a directory that another run is writing.
    outputLock = std::make_unique<DirectoryLock>(config->outputDirectory);
    logging::LogService::setLogFile(config->outputDirectory / fs::path(logFileName));
    logging::LogService::log("application startup");
    // What a killed run was writing here is no result of this one.
    if (const int removed = removeStaleTemporaries(config->outputDirectory); removed > 0)
        logging::LogService::log("removed " + std::to_string(removed) + " temporary files of killed runs");
}

void CommandCenter::readConfig()
{
    // Becomes true only after the whole file has been read, so both a missing file name and a
    // failed read lead to the defaults below.
    bool parsed = false;
    try {
        if (configFile.empty()) {
            logging::LogService::log("no config file specified, continuing with default config");
        } else {
            // A status query that fails for another reason than a missing path reports its own text.
            if (!fs::is_regular_file(fs::status(configFile))) {
                throw std::invalid_argument("invalid config file path (" + configFile.string() + ")");
            }
            readConfigFile(configFile, *config);
            parsed = true;
        }
    } catch (const std::exception& e) {
        // A file the user named and that is not used must not pass unseen: the run goes on without it.
        const std::string message =
            std::string("failed to parse config file (") + e.what() + "), continuing with default config";
        // Written to the log and to the error stream, so the message is also visible to someone
        // who does not open the log.
        logging::LogService::log(message);
        std::cerr << message << std::endl;
    }
    if (!parsed) {
        // A half-read file must not leave some of its settings in force: back to the defaults.
        core::Config defaults;
        // Both paths were set from the command line and would be lost in the assignment, so they
        // are carried over. Assigning to the object, instead of replacing the pointer, keeps the
        // configuration that was passed to the commands the one in use.
        defaults.inputFile = config->inputFile;
        defaults.outputDirectory = config->outputDirectory;
        *config = defaults;
        // The fallback configuration gets its exporter here; after a successful read the choice is
        // left to the file.
        config->addExporter("cereal");
    }
}
