#pragma once
// Where the editor finds its files: its own settings file "Brondel.ini" beside the program,
// the install directory (the program's directory), the plans directory below it, and the test
// application's "Vorlane.ini" there, the source of the frequency range and notch labels.

#include <string>

struct EditorPaths {
    std::string m_strSettingsFile; // "Brondel.ini" beside the program
    std::string m_strInstallDir;   // the program's directory with a trailing "/", or empty
    std::string m_strPlansDir;     // install directory + "Plans/"

    std::string OptionsFileName() const { return m_strInstallDir + "Vorlane.ini"; }
};

// The paths for a program file: the settings file is its path with the extension (if any)
// replaced by ".ini"; the install directory is its directory when the program's name without
// extension is "Brondel" in any case, otherwise empty, so that settings and plans are then
// looked for relative to the working directory.
EditorPaths SetupPaths(const std::string& programPath);

// The running program's file, resolved through /proc/self/exe ("" when it cannot be read).
std::string EditorProgramPath();
