#pragma once
// Argument and file helpers shared by the vorlane-cli subcommands.

#include <string>
#include <vector>

// Arguments of the form "FILE [--json]" (the flag may stand on either side). False on anything
// else: no file, two files, an unknown option.
bool ParseFileArguments(const std::vector<std::string>& args, std::string& file, bool& json);

// Arguments of the form "IN OUT". False on anything else.
bool ParseInOutArguments(const std::vector<std::string>& args, std::string& in, std::string& out);

// True when both paths name the same existing file (also through links).
bool IsSameFile(const std::string& a, const std::string& b);

// "vorlane-cli: MESSAGE" on standard error; returns 1 (bad input).
int CliInputError(const std::string& message);
