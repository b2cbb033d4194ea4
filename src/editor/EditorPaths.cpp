/*
 * Derives the editor's file locations from the path of the program. The one-argument SetupPaths
 * builds them beside the program; the overload with a layout starts from that result and replaces
 * paths when the program is installed. VorlaneSettingsFile lets the environment override the
 * options file in both.
 */
#include "editor/EditorPaths.h"

#include "platform/Paths.h"
#include "platform/Text.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

std::string VorlaneSettingsFile(const std::string& installDir) {
    const char* chosen = std::getenv(kSettingsVariable);
    // A variable set to an empty string counts as not set.
    if (chosen && *chosen) {
        return chosen;
    }
    return installDir + "Vorlane.ini";
}

EditorPaths SetupPaths(const std::string& programPath) {
    const std::string dir = PathDirectory(programPath);
    const std::string base = PathBaseName(programPath);

    EditorPaths paths;
    // For example, "/opt/b/Brondel" gives "/opt/b/Brondel.ini".
    paths.m_strSettingsFile = dir + base + ".ini";
    paths.m_strInstallDir = EqualsNoCase(base, "Brondel") ? dir : std::string();
    // The shipped folder is "Plans"; names are case-sensitive here.
    paths.m_strPlansDir = paths.m_strInstallDir + "Plans/";
    paths.m_strOptionsFile = VorlaneSettingsFile(paths.m_strInstallDir);
    return paths;
}

EditorPaths SetupPaths(const std::string& programPath, const ProgramLayout& layout) {
    EditorPaths paths = SetupPaths(programPath);
    if (layout.m_bInstalled) {
        paths.m_strSettingsFile = layout.m_strSettingsDir + PathBaseName(programPath) + ".ini";
        paths.m_strPlansDir = layout.m_strUserDir + "Plans/";
        // The file the starting Vorlane names still comes first, as beside the program.
        paths.m_strOptionsFile = VorlaneSettingsFile(layout.m_strSettingsDir);
        paths.m_strSiteSettingsFile = layout.m_strSiteSettingsFile;
    }
    return paths;
}

std::string EditorProgramPath() {
    std::string buffer(PATH_MAX, '\0');
    // readlink returns the byte count and writes no terminating NUL, so the buffer is cut to n
    // below.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}
