#pragma once
// Start-up of the test application, without any window: where the settings file is, the
// install directory, the working directories and the unattended command line.

#include "core/ProgramValues.h"
#include "platform/Profile.h"
#include "platform/ProgramLayout.h"

#include <string>
#include <vector>

// The running program's file, resolved through /proc/self/exe.
std::string CurrentExecutablePath();

// The settings file belonging to a program file: its path with the extension (if any)
// replaced by ".ini". "/opt/kvax/Vorlane" gives "/opt/kvax/Vorlane.ini".
std::string SettingsFileForProgram(const std::string& programPath);

// The directory of the program file with a trailing "/" when the file's name, without
// extension, is "Vorlane" in any case; otherwise empty (the default directories and
// "header.bmp" are then taken relative to the working directory).
std::string InstallDirForProgram(const std::string& programPath);

// Reads section "Paths" of the program's settings: "Data", "Plans", "Tables" (used as
// written) and "List" (default "Sample"); empty directories get install directory + "Data/",
// "Tables/", "Plans/".
void ReadPathSettings(const Profile& settings, ProgramValues& values);

// The unattended command line (arguments after the program name):
//   results-file-base-name  sweep-definition-name  range  notch  [/p | -p]  [named...]
// Unattended mode is on only when there is a plain argument or a print switch ("p" or "pt"
// after "/" or "-", lower case as the platform's command-line parser takes them) before the
// named arguments; then every argument before them counts by its position, a switch in one of
// the first four positions taking that position's place too. Any other switch alone leaves
// the program in interactive mode.
//
// The named arguments begin at the first argument that starts with "--" and a letter (none of
// the positional arguments ever did): "--model TEXT", "--serial TEXT", "--technician TEXT" and
// "--notes TEXT" (or "--serial=TEXT") fill the header texts; a print switch may stand among
// them. Their values are taken as given on the command line (UTF-8) into file text by the one
// rule of platform/Encoding.h. Whatever is wrong with them is left for
// CheckUnattendedArguments to say.
void ParseUnattendedCommandLine(const std::vector<std::string>& args, ProgramValues& values);

// Where the named arguments begin: the index of the first argument starting with "--" and a
// letter, or args.size() when there are none.
std::size_t NamedArgumentsBegin(const std::vector<std::string>& args);

// Reads the named arguments args[begin...] into `values` (a print switch among them sets
// m_bPrint). Returns the first problem as one line naming the argument, or empty.
std::string ReadNamedArguments(const std::vector<std::string>& args, std::size_t begin,
                               ProgramValues& values);

// Puts an installed layout's folders into `values` (user folders, shipped files, the
// "Options" file); the portable layout leaves everything to the install directory.
void ApplyProgramLayout(const ProgramLayout& layout, ProgramValues& values);

// The test application's settings and folders at start-up: the install directory from the
// program path; the settings file named after the program in the layout's settings folder
// (beside the program, or the user's when installed) unless `settingsOverride` names another
// (VORLANE_SETTINGS); the user's folders prepared on an installed program's first start; the
// "Paths" settings. Returns the settings file.
Profile InitProgramSettings(const std::string& programPath, const ProgramLayout& layout,
                            const char* settingsOverride, ProgramValues& values);

// The test application's start-up without windows: InitProgramSettings, then the unattended
// command line (`args`, the arguments after the program name) into `values`. Returns the
// settings file.
Profile InitProgramValues(const std::string& programPath, const ProgramLayout& layout,
                          const char* settingsOverride, const std::vector<std::string>& args,
                          ProgramValues& values);

// The companion tools read the settings as the test application does: "Vorlane.ini" in the
// layout's settings folder (beside the program, or the user's when installed); the program's
// directory serves as the install directory. Returns the settings file.
Profile InitCompanionValues(const std::string& programPath, ProgramValues& values);
Profile InitCompanionValues(const std::string& programPath, const ProgramLayout& layout,
                            ProgramValues& values);
