#pragma once
// The results data file: a tab-separated text file of header lines ("Key:\tvalue"), a column
// header and one line per measurement point. Version 6 is written; versions 1 to 6 are read,
// strictly by position, with the values an older version lacks filled in.

#include "fileformat/LineArchive.h"
#include "results/VorlaneDoc.h"

#include <string>

// Writes the document as version 6, byte for byte as the format requires (CR LF line ends).
void WriteResults(const CVorlaneDoc& doc, LineArchive& ar);

// Reads a results file of any version into the document and analyses it. Returns false when
// the first word of the file lacks "Version": nothing else is read then.
bool ReadResults(CVorlaneDoc& doc, LineArchive& ar);

// Saves the document to a path as Serialize does (and, once written, names the document after
// the file). The file is replaced whole or not at all. When the file cannot be written nothing
// in the document changes. Clears the modified flag on success.
bool SaveResultsFile(const std::string& path, CVorlaneDoc& doc);

// Writes the document's results to `path` without making it the document's file: the document
// keeps its name and stays modified (the safety copy written before Save As asks for a name).
bool WriteSafetyCopy(const std::string& path, const CVorlaneDoc& doc);

// Saves the document as a new file: under `path` when nothing exists there, otherwise under the
// first free of "dir/base_001.ext" ... "dir/base_999.ext". The name is claimed at the moment
// the file is put in place (platform/AtomicFile.h), so two runs saving the same name at once
// get two files, and no existing file is ever replaced. Returns the name used (and names the
// document after it, clearing its modified flag); empty when every name is taken (errno
// EEXIST) or the file cannot be written, with the document unchanged.
std::string SaveResultsFileAsNew(const std::string& path, CVorlaneDoc& doc);

// Opens a path as the framework does: false when the file cannot be read (nothing changed); an
// empty file leaves the document as it is; otherwise Serialize reads it. `recognised` (when
// given) tells whether the file started with a "Version" line; `read` (when given) whether
// Serialize read it (false for an empty file).
bool OpenResultsFile(const std::string& path, CVorlaneDoc& doc, bool* recognised = nullptr,
                     bool* read = nullptr);
