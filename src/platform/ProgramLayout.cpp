/*
 * Works out the folders a program uses and, for an installed one, sets up the user's share of
 * them. ProgramLayoutFor is the usual entry: it asks the disk whether the program is installed,
 * reads the user's base folders from the environment and hands both to MakeProgramLayout, which
 * only composes strings. PrepareUserFolders then takes the finished layout and creates and fills
 * folders. Folder strings pass through WithSlash or end in "/" already, so names are appended to
 * them directly.
 */
#include "platform/ProgramLayout.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An empty string stays empty: a "/" added to it would name the root folder.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// Copies the files of `from` into `to` (which exists), none over a file that is there.
void CopyMissingFiles(const fs::path& from, const fs::path& to) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(from, error)) {
        // Subfolders are skipped, so the copy is one level deep.
        if (!entry.is_regular_file(error)) {
            continue;
        }
        std::error_code copyError;
        fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::skip_existing,
                      copyError);
    }
}

} // namespace

UserBaseDirs UserBaseDirsFrom(const char* home, const char* xdgConfigHome,
                              const char* xdgDataHome) {
    std::string homeDir = home ? home : "";
    // "/home/ann//" becomes "/home/ann"; the size test keeps a home of "/" from being emptied.
    while (homeDir.size() > 1 && homeDir.back() == '/') {
        homeDir.pop_back();
    }
    UserBaseDirs dirs;
    dirs.m_strConfigHome = IsAbsolute(xdgConfigHome) ? xdgConfigHome : homeDir + "/.config";
    dirs.m_strDataHome = IsAbsolute(xdgDataHome) ? xdgDataHome : homeDir + "/.local/share";
    return dirs;
}

UserBaseDirs CurrentUserBaseDirs() {
    const char* home = std::getenv("HOME");
    if (!IsAbsolute(home)) {
        // The entry belongs to the C library and a later lookup may overwrite it; UserBaseDirsFrom
        // copies the text into strings before this function returns.
        const passwd* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return UserBaseDirsFrom(home, std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_DATA_HOME"));
}

ProgramLayout MakeProgramLayout(const std::string& programDir, bool installed,
                                const UserBaseDirs& user) {
    ProgramLayout layout;
    layout.m_bInstalled = installed;
    layout.m_strProgramDir = WithSlash(programDir);
    if (!installed) {
        layout.m_strSettingsDir = layout.m_strProgramDir;
        layout.m_strUserDir = layout.m_strProgramDir;
        layout.m_strSharedDir = layout.m_strProgramDir;
        return layout;
    }
    layout.m_strSettingsDir = WithSlash(user.m_strConfigHome) + "vorlane/";
    layout.m_strUserDir = WithSlash(user.m_strDataHome) + "vorlane/";
    // Spelt without "..": it is shown to the user (the debug paths) and works whether or not
    // the program's folder is reached through a link.
    layout.m_strSharedDir =
        fs::path(layout.m_strProgramDir + "../share/vorlane/").lexically_normal().string();
    // The configuration of an installation in <prefix>/bin lives in <prefix>/etc, and that
    // of /usr in /etc (the file system hierarchy's rule).
    const fs::path bin = fs::path(layout.m_strProgramDir).parent_path();
    // The trailing "/" makes parent_path drop only the slash, so "/opt/v/bin/" gives "/opt/v/bin",
    // whose prefix "/opt/v" leads to "/opt/v/etc/vorlane/Vorlane.ini". For a folder of another
    // name the site file stays empty.
    if (bin.filename() == "bin") {
        const fs::path prefix = bin.parent_path();
        layout.m_strSiteSettingsFile =
            (prefix == "/usr" ? fs::path("/etc") : prefix / "etc").string() +
            "/vorlane/Vorlane.ini";
    }
    return layout;
}

bool IsInstalledLocation(const std::string& programDir) {
    const std::string dir = WithSlash(programDir.empty() ? std::string("./") : programDir);
    // Root can usually write everywhere, so a writable folder still has to pass the bin/ test
    // below.
    if (::access(dir.c_str(), W_OK) != 0) {
        return true;
    }
    std::error_code error;
    return fs::path(dir).parent_path().filename() == "bin" &&
           fs::is_directory(dir + "../share/vorlane", error);
}

ProgramLayout ProgramLayoutFor(const std::string& programDir) {
    return MakeProgramLayout(programDir, IsInstalledLocation(programDir), CurrentUserBaseDirs());
}

void PrepareUserFolders(const ProgramLayout& layout, const std::string& settingsName) {
    if (!layout.m_bInstalled) {
        return;
    }
    std::error_code error;
    fs::create_directories(layout.m_strSettingsDir, error);
    const fs::path settings = layout.m_strSettingsDir + settingsName;
    const fs::path stationDefaults = layout.m_strProgramDir + settingsName;
    // With an empty name both paths would be the folders themselves, hence the first test.
    if (!settingsName.empty() && !fs::exists(settings, error) &&
        fs::is_regular_file(stationDefaults, error)) {
        std::error_code copyError;
        fs::copy_file(stationDefaults, settings, fs::copy_options::skip_existing, copyError);
    }
    for (const char* folder : {"Data", "Plans", "Tables"}) {
        const fs::path mine = layout.m_strUserDir + folder;
        if (fs::exists(mine, error)) {
            continue;
        }
        // True only when this call made the folder; if another process made it since the check
        // above, nothing is copied into it.
        if (fs::create_directories(mine, error)) {
            CopyMissingFiles(layout.m_strSharedDir + folder, mine);
        }
    }
}
