#include "core/Startup.h"

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <climits>
#include <unistd.h>

std::string CurrentExecutablePath() {
    std::string buffer(PATH_MAX, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) {
        return {};
    }
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

std::string SettingsFileForProgram(const std::string& programPath) {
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
    if (values.m_strTablesDir.empty()) {
        values.m_strTablesDir = values.FolderBase() + "Tables/";
    }
    if (values.m_strPlansDir.empty()) {
        values.m_strPlansDir = values.FolderBase() + "Plans/";
    }
}

void ParseUnattendedCommandLine(const std::vector<std::string>& args, ProgramValues& values) {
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
            shellCommand = true;
        }
    }
    values.m_bUnattended = shellCommand;
    if (!shellCommand) {
        return;
    }

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
            arg.remove_prefix(1);
            if (!arg.empty() && (arg[0] == 'P' || arg[0] == 'p')) {
                values.m_bPrint = true;
            }
        }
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
        values.m_strUserDir.clear();
        values.m_strSharedDir.clear();
        values.m_strOptionsFile.clear();
        return;
    }
    values.m_strUserDir = layout.m_strUserDir;
    values.m_strSharedDir = layout.m_strSharedDir;
    values.m_strOptionsFile = layout.m_strSettingsDir + "Vorlane.ini";
}

Profile InitProgramSettings(const std::string& programPath, const ProgramLayout& layout,
                            const char* settingsOverride, ProgramValues& values) {
    values.m_strInstallDir = InstallDirForProgram(programPath);
    ApplyProgramLayout(layout, values);
    const std::string own = PathBaseName(programPath) + ".ini";
    PrepareUserFolders(layout, own);
    Profile settings(settingsOverride && *settingsOverride ? std::string(settingsOverride)
                                                           : layout.m_strSettingsDir + own);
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
    values.m_strInstallDir = PathDirectory(programPath);
    ApplyProgramLayout(layout, values);
    PrepareUserFolders(layout, "Vorlane.ini");
    Profile settings(layout.m_strSettingsDir + "Vorlane.ini");
    ReadPathSettings(settings, values);
    return settings;
}
