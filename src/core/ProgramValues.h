#pragma once
// The test application's program-wide values: set at start-up, read by many parts of the
// program, which reach them through the program's context (core/ProgramContext.h). The data
// directory follows every results file saved, opened or overlaid (core/DocumentCommands.h);
// the current sweep definition name follows the sweep dialog's choice. Everything else stays
// as start-up left it.

#include <string>

struct ProgramValues {
    std::string m_strInstallDir; // directory of the program file with a trailing "/", or empty
    std::string m_strDataDir;    // results data files
    std::string m_strPlansDir;   // sweep definitions (".swp")
    std::string m_strTablesDir;  // kept for the run; nothing reads files from it
    std::string m_strListName;   // current sweep definition: ".swp" name without extension

    bool m_bUnattended = false;      // the command line asked for an automatic run
    bool m_bPrint = false;           // print after the automatic save
    std::string m_strUnattendedFile; // base name of the automatic save
    int m_nUnattendedRange = 0;      // frequency range 1 to 4, 0 when not given
    int m_nUnattendedNotch = 0;      // notch 1 to 4, 0 when not given

    // The file the "Options" labels are read from: "Vorlane.ini" in the install directory,
    // whatever the program's own settings file is called.
    std::string OptionsFileName() const { return m_strInstallDir + "Vorlane.ini"; }
};
