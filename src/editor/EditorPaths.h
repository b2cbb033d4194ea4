#pragma once
// Where the editor finds its files: its own settings file "Brondel.ini", the install directory
// (the program's directory), the plans directory, and the test application's "Vorlane.ini",
// the source of the frequency range and notch labels.
//
// Beside the program (a folder the user can write) all of them sit in the program's folder.
// An installed editor (platform/ProgramLayout.h) keeps "Brondel.ini" and reads "Vorlane.ini"
// in the user's settings folder, the one the test application uses, and lists the user's
// Plans/ folder.

#include "platform/Profile.h"
#include "platform/ProgramLayout.h"

#include <string>

struct EditorPaths {
    std::string m_strSettingsFile;     // "Brondel.ini" beside the program (or the user's)
    std::string m_strInstallDir;       // the program's directory with a trailing "/", or empty
    std::string m_strPlansDir;         // install directory + "Plans/" (or the user's Plans/)
    std::string m_strOptionsFile;      // the user's "Vorlane.ini" when installed, else empty
    std::string m_strSiteSettingsFile; // the station's site-wide defaults of it, or empty

    std::string OptionsFileName() const {
        return m_strOptionsFile.empty() ? m_strInstallDir + "Vorlane.ini" : m_strOptionsFile;
    }
    // The test application's settings as the editor reads them (the labels, the line's rate),
    // with the station's site-wide defaults.
    Profile OptionsSettings() const { return Profile(OptionsFileName(), m_strSiteSettingsFile); }
};

// The environment variable that names the test application's settings file. The test
// application runs on the file it names and passes it on to the editor it starts; the editor
// started on its own reads the same variable, so both use one file.
constexpr const char* kSettingsVariable = "VORLANE_SETTINGS";

// The settings file the test application of `installDir` uses: the file VORLANE_SETTINGS
// names, otherwise "Vorlane.ini" in the install directory.
std::string VorlaneSettingsFile(const std::string& installDir);

// The paths for a program file beside its files: the settings file is its path with the
// extension (if any) replaced by ".ini"; the install directory is its directory when the
// program's name without extension is "Brondel" in any case, otherwise empty, so that settings
// and plans are then looked for relative to the working directory. The labels come
// from VorlaneSettingsFile.
EditorPaths SetupPaths(const std::string& programPath);

// The same for a program in `layout`: an installed program's settings file, plans and
// "Options" labels are the user's.
EditorPaths SetupPaths(const std::string& programPath, const ProgramLayout& layout);

// The running program's file, resolved through /proc/self/exe ("" when it cannot be read).
std::string EditorProgramPath();
