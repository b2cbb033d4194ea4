#pragma once
// The test application's program-wide values: set at start-up, read by many parts of the
// program, which reach them through the program's context (context/ProgramContext.h). The data
// directory follows every results file saved, opened or overlaid (results/DocumentCommands.h);
// the current sweep definition name follows the sweep dialog's choice. Everything else stays
// as start-up left it.

#include <optional>
#include <string>

struct ProgramValues {
    std::string m_strInstallDir; // directory of the program file with a trailing "/", or empty
    std::string m_strDataDir;    // results data files
    // The station's own data folder, as start-up found it: the journals of sweeps in progress
    // live here whatever folder the user saves into, so that the next start finds them.
    std::string m_strStationDataDir;
    std::string m_strPlansDir;  // sweep definitions (".swp")
    std::string m_strTablesDir; // kept for the run; nothing reads files from it
    std::string m_strListName;  // current sweep definition: ".swp" name without extension

    // An installed program (platform/ProgramLayout.h) keeps the user's folders and settings
    // apart from the programs; empty in the portable layout, where the install directory
    // holds everything.
    std::string m_strUserDir;          // base of the default Data/, Plans/ and Tables/
    std::string m_strSharedDir;        // the shipped files: header picture
    std::string m_strOptionsFile;      // the "Options" labels' file
    std::string m_strSiteSettingsFile; // the station's site-wide defaults; empty when none

    bool m_bUnattended = false;      // the command line asked for an automatic run
    bool m_bPrint = false;           // print after the automatic save
    std::string m_strUnattendedFile; // base name of the automatic save
    int m_nUnattendedRange = 0;      // frequency range 1 to 4, 0 when not given
    int m_nUnattendedNotch = 0;      // notch 1 to 4, 0 when not given
    // Header texts an unattended run was given by name (--model, --serial, --technician,
    // --notes), as file text; a text not given keeps what the run would have written without
    // it.
    std::optional<std::string> m_strArgModel;
    std::optional<std::string> m_strArgSerial;
    std::optional<std::string> m_strArgTechnician;
    std::optional<std::string> m_strArgNotes;

    // The file the "Options" labels are read from: "Vorlane.ini" in the install directory,
    // whatever the program's own settings file is called (the user's "Vorlane.ini" when
    // installed).
    std::string OptionsFileName() const {
        return m_strOptionsFile.empty() ? m_strInstallDir + "Vorlane.ini" : m_strOptionsFile;
    }
    // The picture at the top of the report page.
    std::string HeaderPictureFile() const {
        return (m_strSharedDir.empty() ? m_strInstallDir : m_strSharedDir) + "header.bmp";
    }
    // Where the journal of a sweep is kept and looked for: the station's data folder (the data
    // directory when start-up did not set one).
    const std::string& JournalDir() const {
        return m_strStationDataDir.empty() ? m_strDataDir : m_strStationDataDir;
    }
    // Where the default Data/, Plans/ and Tables/ folders are.
    std::string FolderBase() const { return m_strUserDir.empty() ? m_strInstallDir : m_strUserDir; }
};
