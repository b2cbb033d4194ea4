#pragma once
// Argument and file helpers shared by the vorlane-cli subcommands.

#include "CliCommands.h"

#include <cstdio>
#include <string>
#include <vector>

class CVorlaneDoc;

// Arguments of the form "FILE [--json]" (the flag may stand on either side). False on anything
// else: no file, two files, an unknown option.
bool ParseFileArguments(const std::vector<std::string>& args, std::string& file, bool& json);

// Arguments of the form "IN OUT". False on anything else.
bool ParseInOutArguments(const std::vector<std::string>& args, std::string& in, std::string& out);

// True when both paths name the same existing file (also through links).
bool IsSameFile(const std::string& a, const std::string& b);

// "vorlane-cli: MESSAGE" on standard error; returns 1 (bad input).
int CliInputError(const std::string& message);

// Reads a results file; on failure prints the one-line message ("cannot read" or "not a
// results file") and returns false.
bool LoadResultsForCli(const std::string& path, CVorlaneDoc& doc);

// "FILE [--json]": loads the file into a document made by `make` and prints it as JSON or as
// text.
template <typename Doc>
int RunShowCommand(const CliContext& context, const std::vector<std::string>& args,
                   const CliCommand& command, Doc (*make)(const CliContext&),
                   bool (*load)(const std::string&, Doc&), void (*printJson)(const Doc&),
                   void (*printText)(const Doc&)) {
    std::string path;
    bool json = false;
    if (!ParseFileArguments(args, path, json)) {
        return CliUsageError(command);
    }
    Doc doc = make(context);
    if (!load(path, doc)) {
        return 1;
    }
    (json ? printJson : printText)(doc);
    return 0;
}

// "IN OUT": loads IN (any version) and writes OUT in the current version. The input is never
// written: converting onto itself is refused as a usage error.
template <typename Doc>
int RunConvertCommand(const CliContext& context, const std::vector<std::string>& args,
                      const CliCommand& command, Doc (*make)(const CliContext&),
                      bool (*load)(const std::string&, Doc&),
                      bool (*save)(const std::string&, Doc&)) {
    std::string in;
    std::string out;
    if (!ParseInOutArguments(args, in, out)) {
        return CliUsageError(command);
    }
    if (IsSameFile(in, out)) {
        std::fprintf(stderr,
                     "vorlane-cli: %s is the input file; write the converted file "
                     "elsewhere\n",
                     out.c_str());
        return CliUsageError(command);
    }
    Doc doc = make(context);
    if (!load(in, doc)) {
        return 1;
    }
    if (!save(out, doc)) {
        return CliInputError("cannot write " + out);
    }
    return 0;
}
