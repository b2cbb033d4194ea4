#pragma once
// The test application's file commands on a results document: Save (As) and Open (Add Line,
// dialogs/AddLine.h, overlays one).
// Each one that succeeds makes the file's directory the program's data directory, where the
// next file dialog starts; a command that fails leaves it where it was.

#include "core/ProgramValues.h"
#include "results/VorlaneDoc.h"

#include <string>

// SaveResultsFile, then the data directory.
bool SaveDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& doc);

// OpenResultsFile, then the data directory. Only a results file opens: false, with `why` (when
// given) saying what is wrong (ResultsFileProblem), for a file that cannot be read, an empty
// file and one that does not start with a "Version" line; the data directory stays then.
bool OpenDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& doc,
                  bool* recognised = nullptr, std::string* why = nullptr);

// What keeps a file from being opened as a results file, as the end of a sentence naming it
// ("the file does not exist", "it is a directory", "the file is empty", "it is not a results
// file (its first line has no \"Version\")", ...); empty when it is a results file.
std::string ResultsFileProblem(const std::string& path);
