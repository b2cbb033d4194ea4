/*
 * Fills a ProgramValues from the program's path, its settings file and the command line, without
 * opening a window. InitProgramValues runs the whole chain: install directory and layout folders
 * first, then the settings file and its paths, and the command line last. The order matters: the
 * default directories are built on folders already in the values, and the second positional
 * argument replaces the list name read from the settings. Companion tools take a shorter route
 * that has no command line.
 */
#include "core/Startup.h"

#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <cctype>
#include <climits>
#include <unistd.h>

std::string CurrentExecutablePath() {
    std::string buffer(PATH_MAX, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) {
        return {};
    }
    // readlink writes no terminating null and reports the length instead, so the buffer is cut to
    // that count; otherwise the path would drag the rest of the PATH_MAX zero bytes along. A
    // failed call has already returned an empty string.
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

std::string SettingsFileForProgram(const std::string& programPath) {
    // Nothing is put between the two parts, so this relies on PathDirectory keeping the trailing
    // "/".
    return PathDirectory(programPath) + PathBaseName(programPath) + ".ini";
}

std::string InstallDirForProgram(const std::string& programPath) {
    return EqualsNoCase(PathBaseName(programPath), "Vorlane") ? PathDirectory(programPath)
                                                              : std::string();
}

void ReadPathSettings(const Profile& settings, ProgramValues& values) {
    values.m_strDataDir = settings.GetProfileString("Paths", "Data", "");
    values.m_strPlansDir = settings.GetProfileString("Paths", "Plans", "");
    values.m_strTablesDir = settings.GetProfileString("Paths", "Tables", "");
    values.m_strListName = settings.GetProfileString("Paths", "List", "Sample");
    if (values.m_strDataDir.empty()) {
        values.m_strDataDir = values.FolderBase() + "Data/";
    }
    // Copied after the fallback above, so an empty "Data" setting gives the station data the
    // default directory too, not an empty path.
    values.m_strStationDataDir = values.m_strDataDir;
    if (values.m_strTablesDir.empty()) {
        values.m_strTablesDir = values.FolderBase() + "Tables/";
    }
    if (values.m_strPlansDir.empty()) {
        values.m_strPlansDir = values.FolderBase() + "Plans/";
    }
}

namespace {

// The match is exact and in lower case: "-p" and "/pt" pass, "-P" and "--p" do not.
bool IsPrintSwitch(std::string_view arg) {
    return arg.size() > 1 && (arg[0] == '-' || arg[0] == '/') &&
           (arg.substr(1) == "p" || arg.substr(1) == "pt");
}

// Ties an argument's name to the field it fills. The pointer to member lets ReadNamedArguments
// store each text through one line of code.
struct NamedText {
    const char* name;
    std::optional<std::string> ProgramValues::*member;
};

// A new header text needs a row here and its name in the "unknown argument" message of
// ReadNamedArguments, which lists the names by hand.
constexpr NamedText kNamedTexts[] = {
    {"--model", &ProgramValues::m_strArgModel},
    {"--serial", &ProgramValues::m_strArgSerial},
    {"--technician", &ProgramValues::m_strArgTechnician},
    {"--notes", &ProgramValues::m_strArgNotes},
};

const NamedText* FindNamedText(std::string_view name) {
    for (const NamedText& named : kNamedTexts) {
        if (name == named.name) {
            return &named;
        }
    }
    return nullptr;
}

} // namespace

std::size_t NamedArgumentsBegin(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The cast is needed because isalpha is undefined for negative values, which a plain char
        // may hold for bytes of UTF-8 text. "--5" does not count as a named argument.
        if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
            std::isalpha(static_cast<unsigned char>(arg[2]))) {
            return i;
        }
    }
    return args.size();
}

// Each text is stored as soon as it is read, so when a problem is returned the arguments before it
// are already in `values`.
std::string ReadNamedArguments(const std::vector<std::string>& args, std::size_t begin,
                               ProgramValues& values) {
    for (std::size_t i = begin; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsPrintSwitch(arg)) {
            values.m_bPrint = true;
            continue;
        }
        // For "--serial=12" the name is "--serial" and the value "12". Without "=" the position is
        // npos, and substr then gives the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const NamedText* named = FindNamedText(name);
        if (!named) {
            // Asking about this one argument alone tells a misspelt name such as "--modle" from a
            // positional argument that comes too late.
            if (NamedArgumentsBegin({arg}) == 0) {
                return "unknown argument \"" + name +
                       "\": the named arguments are --model, --serial, --technician and --notes";
            }
            return "argument \"" + arg +
                   "\" after the named arguments: NAME, DEFINITION, RANGE and NOTCH come first";
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !FindNamedText(args[i + 1])) {
            // Stepping i here keeps the loop from reading the value as an argument of its own. A
            // following argument that is itself one of the names is not taken: "--model --serial
            // X" reports that --model needs a text.
            value = args[++i];
        } else {
            return name + " needs a text: " + name + " TEXT";
        }
        std::optional<std::string>& text = values.*(named->member);
        // The optional tells "not given" from "given but empty": after "--notes=" a second --notes
        // is still refused.
        if (text) {
            return name + " is given twice";
        }
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            // Bytes of multi-byte UTF-8 characters are 0x80 or above and pass; a tab is refused
            // like a line break.
            if (byte < 0x20 || byte == 0x7F) {
                return name + " holds a line break or another control character: a header "
                              "text is one line";
            }
        }
        // The command line's text is UTF-8; the header texts are file text, where a
        // character the code page lacks becomes "?", as in the sweep dialog's edits.
        text = FileTextFromUtf16(FileNameToUtf16(value));
    }
    return {};
}

void ParseUnattendedCommandLine(const std::vector<std::string>& allArgs, ProgramValues& values) {
    const std::size_t named = NamedArgumentsBegin(allArgs);
    const std::vector<std::string> args(allArgs.begin(),
                                        allArgs.begin() + static_cast<std::ptrdiff_t>(named));
    // First pass, as the platform's command-line parser: a plain argument asks to open a file
    // and "p" or "pt" asks to print; either is a shell command other than New.
    bool shellCommand = false;
    for (const std::string& arg : args) {
        if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
            std::string_view flag = std::string_view(arg).substr(1);
            if (flag == "p" || flag == "pt") {
                shellCommand = true;
            }
        } else {
            // An empty argument lands here as well, so it switches unattended mode on and takes up
            // its position.
            shellCommand = true;
        }
    }
    values.m_bUnattended = shellCommand;
    if (!shellCommand) {
        return;
    }
    // The returned problem is not used here; texts read before it stay in `values`.
    ReadNamedArguments(allArgs, named, values);

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
            arg.remove_prefix(1);
            // Looser than the first pass: a first letter "p" in either case is enough. "-P" alone
            // does not start unattended mode, but after a file name it asks for printing.
            if (!arg.empty() && (arg[0] == 'P' || arg[0] == 'p')) {
                values.m_bPrint = true;
            }
        }
        // "out Sample 2 1 -p" gives file "out", list "Sample", range 2 and notch 1; the switch at
        // index 4 has no position to fill. A switch within the first four goes in without its
        // leading sign.
        switch (i) {
        case 0:
            values.m_strUnattendedFile = std::string(arg);
            break;
        case 1:
            values.m_strListName = std::string(arg);
            break;
        case 2:
            values.m_nUnattendedRange = AtoiClamped(arg);
            break;
        case 3:
            values.m_nUnattendedNotch = AtoiClamped(arg);
            break;
        default:
            break;
        }
    }
}

void ApplyProgramLayout(const ProgramLayout& layout, ProgramValues& values) {
    if (!layout.m_bInstalled) {
        // Cleared, not just skipped, so values filled earlier for an installed layout do not
        // survive a change to the portable one.
        values.m_strUserDir.clear();
        values.m_strSharedDir.clear();
        values.m_strOptionsFile.clear();
        values.m_strSiteSettingsFile.clear();
        return;
    }
    values.m_strUserDir = layout.m_strUserDir;
    values.m_strSharedDir = layout.m_strSharedDir;
    values.m_strOptionsFile = layout.m_strSettingsDir + "Vorlane.ini";
    values.m_strSiteSettingsFile = layout.m_strSiteSettingsFile;
}

Profile InitProgramSettings(const std::string& programPath, const ProgramLayout& layout,
                            const char* settingsOverride, ProgramValues& values) {
    values.m_strInstallDir = InstallDirForProgram(programPath);
    ApplyProgramLayout(layout, values);
    const std::string own = PathBaseName(programPath) + ".ini";
    PrepareUserFolders(layout, own);
    // A null or an empty override both mean the file in the layout's settings folder. The site
    // settings file is passed along in either case.
    Profile settings(settingsOverride && *settingsOverride ? std::string(settingsOverride)
                                                           : layout.m_strSettingsDir + own,
                     layout.m_strSiteSettingsFile);
    ReadPathSettings(settings, values);
    return settings;
}

Profile InitProgramValues(const std::string& programPath, const ProgramLayout& layout,
                          const char* settingsOverride, const std::vector<std::string>& args,
                          ProgramValues& values) {
    Profile settings = InitProgramSettings(programPath, layout, settingsOverride, values);
    values.m_bUnattended = false;
    ParseUnattendedCommandLine(args, values);
    return settings;
}

Profile InitCompanionValues(const std::string& programPath, ProgramValues& values) {
    return InitCompanionValues(programPath, ProgramLayoutFor(PathDirectory(programPath)), values);
}

Profile InitCompanionValues(const std::string& programPath, const ProgramLayout& layout,
                            ProgramValues& values) {
    // Taken whatever the program is called, unlike InstallDirForProgram, which answers only for
    // "Vorlane".
    values.m_strInstallDir = PathDirectory(programPath);
    ApplyProgramLayout(layout, values);
    PrepareUserFolders(layout, "Vorlane.ini");
    Profile settings(layout.m_strSettingsDir + "Vorlane.ini", layout.m_strSiteSettingsFile);
    ReadPathSettings(settings, values);
    return settings;
}
