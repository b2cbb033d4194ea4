#pragma once
// The test application's file commands on a results document: Save (As), Open and Overlay.
// Each one that succeeds makes the file's directory the program's data directory, where the
// next file dialog starts; a command that fails leaves it where it was.

#include "core/ProgramValues.h"
#include "results/VorlaneDoc.h"

#include <string>

// SaveResultsFile, then the data directory.
bool SaveDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& doc);

// OpenResultsFile, then the data directory when the file was read (an empty file is not).
bool OpenDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& doc,
                  bool* recognised = nullptr);

// Reads a file to overlay on the report (CVorlaneDoc::LoadFromFile), then the data directory.
// 1 when the file cannot be opened, otherwise 0.
int OverlayDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& overlay);
