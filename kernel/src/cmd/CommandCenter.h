#pragma once

#include <list>
#include <memory>

#include <boost/filesystem/path.hpp>

#include "cmd/Command.h"
#include "cmd/CommandLine.h"
#include "core/Config.h"

class DirectoryLock;

// Parses the options, prepares output directory, log and configuration, and runs the command.
class CommandCenter {
public:
    explicit CommandCenter(const CommandLine& commandLine);
    virtual ~CommandCenter();

    // Every exception passes to the caller.
    void run();
    // 1 when a command ended with a failed verdict (an invalid input under validate-only), else 0.
    int exitCode() const;

private:
    void parseCommandLine();
    void startUp();
    void readConfig();

    bool runRequested;
    std::list<std::shared_ptr<Command>> commands;
    CommandLine commandLine;
    std::shared_ptr<core::Config> config;
    boost::filesystem::path configFile;
    // Held for the whole run.
    std::unique_ptr<DirectoryLock> outputLock;
};
