#pragma once
// vorlane-cli subcommands. Each subcommand lives in a file of its own in this directory and
// registers itself at start-up:
//
//   static const bool registered = RegisterCliCommand({"analyse", "FILE.txt [--json]", &RunAnalyse});
//
// Exit status of a subcommand: 0 success; 1 bad input (a one-line message on standard error
// naming the file); 2 usage error (the subcommand prints its usage line to standard error).

#include <string>
#include <vector>

struct CliCommand {
    const char* name;  // "analyse"
    const char* usage; // the arguments after the name, for the usage text
    int (*run)(const std::vector<std::string>& args); // args after the subcommand name
};

bool RegisterCliCommand(const CliCommand& command);
const std::vector<CliCommand>& RegisteredCliCommands();

// "usage: vorlane-cli NAME USAGE" on standard error; returns 2.
int CliUsageError(const CliCommand& command);
