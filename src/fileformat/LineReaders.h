#pragma once
// The line readers of the sweep definition and results data files, and the scanf-style number
// conversions they share. Each reader takes the next line of the archive (empty after the end
// of the file).
//
// Conversions follow "%d" and "%f" (leading white space skipped, trailing text ignored, the "C"
// locale). Where a line holds no number, the caller's current value is kept: the file formats
// give no value for that case, and keeping what the document had loses nothing.

#include "fileformat/LineArchive.h"

#include <string>
#include <string_view>
#include <vector>

// After the first '=' of the line with trailing white space removed, leading white space
// removed; an empty text when the line has no '='. A value containing '=' is kept whole.
std::string ReadKeyString(LineArchive& ar);
// The number after the first '='; 0 when the line has no '='; `unparsed` when a '=' is there
// but no number follows it.
float ReadKeyFloat(LineArchive& ar, float unparsed = 0.0f);
int ReadKeyInt(LineArchive& ar, int unparsed = 0);
// As ReadKeyInt, true when the integer is not 0; false without '='.
bool ReadKeyBool(LineArchive& ar, bool unparsed = false);
// As ReadKeyString with a tab in place of the '=' (the results data file's header lines).
std::string ReadAfterTab(LineArchive& ar);

// The same rules on a text already read.
std::string ValueAfter(std::string_view line, char separator);

// "%d": optional white space, optional sign, decimal digits. Returns false (value unchanged)
// when there are no digits. A number beyond the int range is clamped to it, instead of the
// undefined result of the C conversion.
bool ScanInt(std::string_view text, int& value);
// "%f" as the C library reads it, including "inf", "nan" and exponents.
bool ScanFloat(std::string_view text, float& value);
// Up to `count` floats separated by white space ("%f %f %f"); conversion stops at the first
// place without a number and the fields not reached keep their values. Returns how many were
// converted.
int ScanFloats(std::string_view text, float* values, int count);
// The text after the first white-space-separated word ("%s" of "%s %d"), and that word.
std::string_view SkipFirstWord(std::string_view text, std::string_view* word = nullptr);

// Tab-separated lines of the program's own side files (the sweep journal, the queue of tests
// waiting to be recorded): a text is kept on one line with backslash, tab, CR and LF escaped,
// and comes back byte for byte.
std::string EscapeLineText(std::string_view text);
std::string UnescapeLineText(std::string_view text);
// The fields of such a line, split at every tab (an empty line is one empty field).
std::vector<std::string> SplitAtTabs(std::string_view line);
