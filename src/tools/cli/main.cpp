// vorlane-cli: command-line companion of the test application for batch work on saved results
// and sweep definitions. Subcommands are defined in files of their own (CliCommands.h); this
// file lists and dispatches them.
//
// It reads the settings as the test application does: "Vorlane.ini" beside the program, whose
// directory serves as the install directory.

#include "CliCommands.h"
#include "VorlaneVersion.h"
#include "core/Startup.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const CliCommand* const kCommands[] = {&kAnalyse, &kConvert,     &kIngest,  &kLot,
                                       &kPlan,    &kPlanConvert, &kRecover, &kRender};

std::vector<CliCommand> SortedCommands() {
    std::vector<CliCommand> sorted;
    for (const CliCommand* c : kCommands) {
        sorted.push_back(*c);
    }
    std::sort(sorted.begin(), sorted.end(), [](const CliCommand& a, const CliCommand& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    return sorted;
}

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: vorlane-cli COMMAND [ARGUMENTS]\n"
                      "       vorlane-cli --version\n\ncommands:\n");
    for (const CliCommand& c : SortedCommands()) {
        std::fprintf(out, "  vorlane-cli %s %s\n", c.name, c.usage);
    }
}

} // namespace

int CliUsageError(const CliCommand& command) {
    std::fprintf(stderr, "usage: vorlane-cli %s %s\n", command.name, command.usage);
    return 2;
}

int main(int argc, char** argv) {
    EnsureClassicNumericLocale();
    CliContext context;
    context.m_settings = InitCompanionValues(CurrentExecutablePath(), context.m_values);

    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--version") {
        std::printf("vorlane-cli %s\n", kVorlaneVersion);
        return 0;
    }
    if (name == "-h" || name == "--help" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    for (const CliCommand* c : kCommands) {
        if (name == c->name) {
            return c->run(context, std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    std::fprintf(stderr, "vorlane-cli: unknown command \"%s\"\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
