#pragma once
// Opening and saving sweep definition files as the document framework does it, for the sweep
// dialog, the editor and vorlane-cli.

#include "setup/NprSetup.h"

#include <string>

// Reads a definition into `setup` (normally a freshly constructed one). False when the file
// cannot be read; the definition is then unchanged. A file of length zero is not read at all
// and leaves the construction defaults. `recognised` (when given) tells whether the file
// started with a "Version" line; when it did not, m_nSegments is 0.
bool LoadSetupFile(const std::string& path, CNprSetup& setup, bool* recognised = nullptr);

// Writes the definition as version 4 (which also updates its auto X range and file name). The
// file is replaced whole or not at all; when it cannot be written the definition is unchanged.
bool SaveSetupFile(const std::string& path, CNprSetup& setup);
