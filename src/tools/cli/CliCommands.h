#pragma once
// vorlane-cli subcommands. Each subcommand lives in a file of its own in this directory and
// defines its CliCommand, declared below and listed in main.cpp's table:
//
//   const CliCommand kAnalyse{"analyse", "FILE.txt [--json]", &RunAnalyse};
//
// Exit status of a subcommand: 0 success; 1 bad input (a one-line message on standard error
// naming the file); 2 usage error (the subcommand prints its usage line to standard error).

#include "core/ProgramValues.h"
#include "platform/Profile.h"

#include <string>
#include <vector>

// What the subcommands know of the program: the settings as the test application reads them
// ("Vorlane.ini" beside the program, whose directory serves as the install directory).
struct CliContext {
    Profile m_settings;
    ProgramValues m_values;

    Profile OptionsSettings() const {
        return Profile(m_values.OptionsFileName(), m_values.m_strSiteSettingsFile);
    }
};

struct CliCommand {
    const char* name;  // "analyse"
    const char* usage; // the arguments after the name, for the usage text
    // args: the arguments after the subcommand name
    int (*run)(const CliContext& context, const std::vector<std::string>& args);
};

extern const CliCommand kAnalyse;
extern const CliCommand kConvert;
extern const CliCommand kIngest;
extern const CliCommand kLot;
extern const CliCommand kPlan;
extern const CliCommand kPlanConvert;
extern const CliCommand kRecover;
extern const CliCommand kRender;

// "usage: vorlane-cli NAME USAGE" on standard error; returns 2.
int CliUsageError(const CliCommand& command);
