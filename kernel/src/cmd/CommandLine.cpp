/*
 * Copies just the pointer argv, so the argument strings must outlive it.
 */
#include "cmd/CommandLine.h"

CommandLine::CommandLine(int argc, char** argv) : argc(argc), argv(argv) {}

CommandLine::~CommandLine() = default;
