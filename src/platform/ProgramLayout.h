#pragma once
// Where the programs keep their settings and the user's files: beside the programs, or - for
// an installed system - in the user's own folders.
//
// Portable layout: the programs run from a folder the user can write (a build tree, a folder
// on a station). The settings files ("Vorlane.ini", "Brondel.ini"), the header picture and the
// folders Data/, Plans/ and Tables/ all sit beside the programs.
//
// Installed layout: the programs run from a folder the user cannot write (/usr/bin), or from
// the bin/ folder of an installation prefix (bin/ beside share/vorlane/, so that root running
// an installed program does not write into /usr/bin either). Then
//   settings files      $XDG_CONFIG_HOME/vorlane/   (default ~/.config/vorlane/)
//   Data/ Plans/ Tables/ $XDG_DATA_HOME/vorlane/     (default ~/.local/share/vorlane/)
//   shipped files        <prefix>/share/vorlane/     (header picture, sample definition)
//   site-wide defaults   /etc/vorlane/Vorlane.ini    (<prefix>/etc/vorlane/ but for /usr)
// Both programs and the command-line tool take their layout from ProgramLayoutFor, so that
// they agree on one settings file.

#include <string>

struct ProgramLayout {
    bool m_bInstalled = false;
    std::string m_strProgramDir;  // the programs' folder with a trailing "/"
    std::string m_strSettingsDir; // where the settings files are, with a trailing "/"
    std::string m_strUserDir;     // where Data/, Plans/ and Tables/ are, with a trailing "/"
    std::string m_strSharedDir;   // the shipped files (header.bmp, Plans/, Data/)
    // The station's site-wide defaults of "Vorlane.ini" (read before the caller's default
    // for a key the user's file lacks; never written): <prefix>/etc/vorlane/Vorlane.ini of an
    // installation in <prefix>/bin, /etc/vorlane/Vorlane.ini for the prefix /usr. Empty
    // beside the programs, where the one "Vorlane.ini" is the station's own.
    std::string m_strSiteSettingsFile;
};

// The user's folders as the XDG base directory rules give them: a variable that is unset,
// empty or not an absolute path is ignored for the default below the home folder.
struct UserBaseDirs {
    std::string m_strConfigHome; // $XDG_CONFIG_HOME or $HOME/.config
    std::string m_strDataHome;   // $XDG_DATA_HOME or $HOME/.local/share
};
UserBaseDirs UserBaseDirsFrom(const char* home, const char* xdgConfigHome, const char* xdgDataHome);
// The running user's: from the environment, the home folder from the password database when
// HOME is unset.
UserBaseDirs CurrentUserBaseDirs();

// The rule itself, without looking at the disk: `programDir` with or without a trailing "/";
// `installed` as IsInstalledLocation answers it.
ProgramLayout MakeProgramLayout(const std::string& programDir, bool installed,
                                const UserBaseDirs& user);

// True when the folder cannot be written by this user, or when it is the bin/ folder of an
// installation prefix (a share/vorlane/ folder beside it).
bool IsInstalledLocation(const std::string& programDir);

// The layout of the programs in `programDir`, for the running user.
ProgramLayout ProgramLayoutFor(const std::string& programDir);

// First start of an installed program: creates the settings folder and Data/, Plans/,
// Tables/ in the user's folder. A folder created now receives the shipped files of the same
// name (the sample definition, the sample results); a folder that exists is left as it is, so
// the shipped files are copied once and never over the user's own. When the settings file
// `settingsName` is not there yet and a file of that name stands beside the programs (a
// station's defaults put there by its administrator), it is copied as the user's starting
// settings. Nothing happens in the portable layout. Failures are not reported: the program
// then runs as it would with a missing folder.
void PrepareUserFolders(const ProgramLayout& layout, const std::string& settingsName);
