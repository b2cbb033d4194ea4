// vorlane-cli: command-line companion of the test application for batch work on saved results
// and sweep definitions. Subcommands register themselves (CliCommands.h); this file dispatches.
//
// It reads the settings as the test application does: "Vorlane.ini" beside the program, whose
// directory serves as the install directory.

#include "CliCommands.h"

#include "core/Startup.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}

std::vector<CliCommand> SortedCommands() {
    std::vector<CliCommand> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(), [](const CliCommand& a, const CliCommand& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    return sorted;
}

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: vorlane-cli COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const CliCommand& c : SortedCommands()) {
        std::fprintf(out, "  vorlane-cli %s %s\n", c.name, c.usage);
    }
}

} // namespace

bool RegisterCliCommand(const CliCommand& command) {
    Commands().push_back(command);
    return true;
}

const std::vector<CliCommand>& RegisteredCliCommands() { return Commands(); }

int CliUsageError(const CliCommand& command) {
    std::fprintf(stderr, "usage: vorlane-cli %s %s\n", command.name, command.usage);
    return 2;
}

int main(int argc, char** argv) {
    EnsureClassicNumericLocale();
    InitCompanionValues(CurrentExecutablePath());

    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    for (const CliCommand& c : Commands()) {
        if (name == c.name) {
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    std::fprintf(stderr, "vorlane-cli: unknown command \"%s\"\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
