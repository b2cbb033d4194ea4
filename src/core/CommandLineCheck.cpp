#include "core/CommandLineCheck.h"

#include "core/Startup.h"
#include "platform/Encoding.h"

#include <unistd.h>

namespace {

// Only the print switch may stand where RANGE or NOTCH goes ("Amp12 Sample /p"): any other
// text there, "-1" too, is a number the run would misread.
bool IsPrintSwitch(const std::string& arg) {
    return arg == "/p" || arg == "-p" || arg == "/pt" || arg == "-pt";
}

// What keeps `name` from being one file's name inside a directory, or empty.
std::string PlainNameProblem(const std::string& name) {
    if (name.empty()) {
        return "is empty";
    }
    if (name.find('/') != std::string::npos) {
        return "is not a plain file name (it contains \"/\")";
    }
    if (name == "." || name == "..") {
        return "is not a plain file name";
    }
    return {};
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string NumberProblem(const char* what, const std::vector<std::string>& args,
                          std::size_t position) {
    if (position >= args.size() || IsPrintSwitch(args[position])) {
        return {};
    }
    const std::string& arg = args[position];
    if (arg.size() == 1 && arg[0] >= '0' && arg[0] <= '4') {
        return {};
    }
    return std::string(what) + " " + Quoted(arg) +
           " must be 1 to 4 (or 0: the sweep definition's own)";
}

std::string CheckPositional(const std::vector<std::string>& args, const ProgramValues& values) {
    const std::string& name = values.m_strUnattendedFile;
    if (std::string problem = PlainNameProblem(name); !problem.empty()) {
        return "NAME " + Quoted(name) + " " + problem;
    }
    // The data directory may not exist yet; its parent then has the same limit in practice.
    // Every file the run makes of NAME must fit, the longest being the recovered copy of an
    // interrupted sweep while it is written (NAME_recovered_999.txt.XXXXXX).
    const long limit = FileNameLimit(values.m_strDataDir);
    if (static_cast<long>(name.size() + kLongestNameEnding.size()) > limit) {
        return "NAME " + Quoted(name) + " is too long: " + name + std::string(kLongestNameEnding) +
               " (the longest file made of it) must fit the " + std::to_string(limit) +
               " bytes the file system allows in a name";
    }
    const std::string& definition = values.m_strListName;
    std::string problem = PlainNameProblem(definition);
    if (problem.empty() &&
        static_cast<long>((definition + ".swp").size()) > FileNameLimit(values.m_strPlansDir)) {
        problem = "is too long for a file name";
    }
    if (!problem.empty()) {
        return "DEFINITION " + Quoted(definition) + " " + problem +
               ": give the name of a sweep definition in " + values.m_strPlansDir +
               " without \".swp\"";
    }
    if (std::string range = NumberProblem("RANGE", args, 2); !range.empty()) {
        return range;
    }
    return NumberProblem("NOTCH", args, 3);
}

} // namespace

long FileNameLimit(const std::string& directory) {
    const long limit = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : 255;
}

std::string CheckUnattendedArguments(const std::vector<std::string>& allArgs,
                                     const ProgramValues& values) {
    const std::size_t named = NamedArgumentsBegin(allArgs);
    if (!values.m_bUnattended) {
        if (named < allArgs.size()) {
            return allArgs[named].substr(0, allArgs[named].find('=')) +
                   " is for an unattended run: NAME and DEFINITION come before it";
        }
        return {};
    }
    const std::vector<std::string> args(allArgs.begin(),
                                        allArgs.begin() + static_cast<std::ptrdiff_t>(named));
    if (std::string problem = CheckPositional(args, values); !problem.empty()) {
        return problem;
    }
    ProgramValues scratch = values;
    scratch.m_strArgModel.reset();
    scratch.m_strArgSerial.reset();
    scratch.m_strArgTechnician.reset();
    scratch.m_strArgNotes.reset();
    return ReadNamedArguments(allArgs, named, scratch);
}
