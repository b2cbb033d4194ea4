#pragma once
// The results database's one text rule: every text in it is UTF-8, whatever the station's files
// use. Header texts and notes come from the results files in Windows-1252 (platform/Encoding.h)
// and are converted on the way in; a text going back into a results file is converted back.
// File paths are the file system's bytes, which are UTF-8 on the stations; a path that is not
// is read as Windows-1252 too (the database cannot hold bytes that are not UTF-8, and such a
// name on a Linux station came from a Windows share). Command-line filters and every lot output
// are UTF-8, so "Jürgen" typed in a shell finds what Vorlane recorded.

#include <string>
#include <string_view>

// Windows-1252 file text as the database keeps it.
std::string ToStoreText(std::string_view fileText);
// A database text back as Windows-1252 file text ("?" for a character the code page lacks).
std::string ToFileText(std::string_view storeText);
// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
// A text that may be either (a path, a name from the command line, a text a database written
// before the rule holds): UTF-8 kept, anything else read as Windows-1252.
std::string AsStoreText(std::string_view bytes);
