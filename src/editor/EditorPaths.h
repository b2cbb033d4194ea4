#pragma once
// Where the editor finds its files: its own settings file "Brondel.ini" beside the program,
// the install directory (the program's directory), the plans directory below it, and the test
// application's settings file, the source of the frequency range and notch labels.

#include <string>

struct EditorPaths {
    std::string m_strSettingsFile; // "Brondel.ini" beside the program
    std::string m_strInstallDir;   // the program's directory with a trailing "/", or empty
    std::string m_strPlansDir;     // install directory + "Plans/"
    // The test application's settings file; empty: "Vorlane.ini" in the install directory.
    std::string m_strOptionsFile;

    std::string OptionsFileName() const {
        return m_strOptionsFile.empty() ? m_strInstallDir + "Vorlane.ini" : m_strOptionsFile;
    }
};

// The environment variable that names the test application's settings file. The test
// application runs on the file it names and passes it on to the editor it starts; the editor
// started on its own reads the same variable, so both use one file.
constexpr const char* kSettingsVariable = "VORLANE_SETTINGS";

// The settings file the test application of `installDir` uses: the file VORLANE_SETTINGS
// names, otherwise "Vorlane.ini" in the install directory.
std::string VorlaneSettingsFile(const std::string& installDir);

// The paths for a program file: the settings file is its path with the extension (if any)
// replaced by ".ini"; the install directory is its directory when the program's name without
// extension is "Brondel" in any case, otherwise empty, so that settings and plans are then
// looked for relative to the working directory. The labels come from VorlaneSettingsFile.
EditorPaths SetupPaths(const std::string& programPath);

// The running program's file, resolved through /proc/self/exe ("" when it cannot be read).
std::string EditorProgramPath();
