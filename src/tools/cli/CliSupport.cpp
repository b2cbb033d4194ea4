/*
 * Parses the arguments of the vorlane-cli subcommands, compares paths and loads results files for
 * the runner templates in the header. The parsers only report success, and the runner turns a
 * false into a usage error. Loading prints its own message, so its caller just returns 1.
 */
#include "CliSupport.h"

#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"

#include <cstdio>
#include <sys/stat.h>

bool ParseFileArguments(const std::vector<std::string>& args, std::string& file, bool& json) {
    json = false;
    file.clear();
    bool haveFile = false;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            // A lone "-" is not taken for an option but for a file name.
            json = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else if (haveFile) {
            return false;
        } else {
            file = arg;
            haveFile = true;
        }
    }
    return haveFile && !file.empty();
}

bool ParseInOutArguments(const std::vector<std::string>& args, std::string& in, std::string& out) {
    if (args.size() != 2 || args[0].empty() || args[1].empty()) {
        return false;
    }
    for (const std::string& arg : args) {
        if (arg.size() > 1 && arg[0] == '-') {
            return false;
        }
    }
    in = args[0];
    out = args[1];
    return true;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    struct stat sa {};
    struct stat sb {};
    // An output that does not exist yet makes stat fail, which counts as a different file and lets
    // the conversion go on.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int CliInputError(const std::string& message) {
    std::fprintf(stderr, "vorlane-cli: %s\n", message.c_str());
    return 1;
}

bool LoadResultsForCli(const std::string& path, CVorlaneDoc& doc) {
    bool recognised = false;
    if (!OpenResultsFile(path, doc, &recognised)) {
        CliInputError("cannot read " + path);
        return false;
    }
    // Looked at only after a successful read, so an unreadable file gets the other message.
    if (!recognised) {
        CliInputError(path + " is not a results file (its first line has no \"Version\")");
        return false;
    }
    return true;
}
