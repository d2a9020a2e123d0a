#pragma once

// The arguments of main, kept unchanged.
class CommandLine {
public:
    CommandLine(int argc, char** argv);
    virtual ~CommandLine();

    int argc;
    char** argv;
};
