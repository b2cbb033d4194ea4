#pragma once
// The two rules for 8-bit text, the same in every program and every window.
//
// Text inside the files and from the instrument - header texts, notes, labels, titles, the
// settings' values - is Windows-1252, the code page the stations' files have always been
// written in. Byte 96h is "–", 80h is "€"; the five bytes the code page leaves unassigned (81h,
// 8Dh, 8Fh, 90h, 9Dh) stand for the C1 control of the same value, so every byte has a
// character and text read and written back never changes a byte. A character typed that the
// code page lacks is written as "?".
//
// File names are the file system's bytes shown as UTF-8. A byte that is not part of valid
// UTF-8 is shown as U+DC80 to U+DCFF (a lone surrogate, drawn as a replacement mark) and goes
// back to the same byte, so any name read from a directory opens again.

#include <string>
#include <string_view>

// Windows-1252 bytes to UTF-16, and back ("?" for a character outside the code page).
std::u16string FileTextToUtf16(std::string_view bytes);
std::string FileTextFromUtf16(std::u16string_view text);
// Windows-1252 bytes as UTF-8 (for output that is UTF-8 text).
std::string FileTextToUtf8(std::string_view bytes);
// The Unicode character of one byte of file text.
char16_t FileTextChar(unsigned char byte);

// A file name as file text (a definition's name kept as the test name of its results, a results
// file's name drawn on the report page): the same characters, "?" for one the code page lacks.
std::string FileNameAsFileText(std::string_view name);

// The longest ending the programs add to a name given for results (the unattended NAME) or
// made from a header text: its recovered copy, numbered ("NAME_recovered_999.txt"), written
// through a temporary file with ".XXXXXX" more.
inline constexpr std::string_view kLongestNameEnding = "_recovered_999.txt.XXXXXX";

// A file name made from a text inside the files (a serial number, a definition's title): valid
// UTF-8 of the same characters; "/" and control characters become "_", and so does a leading
// "." (never a hidden file, ".", or ".."); cut at a character so that the name with
// kLongestNameEnding fits `limit` bytes (the file system's name limit). Empty when the text is.
std::string FileNameFromText(std::string_view fileText, std::size_t limit = 255);

// File name bytes to UTF-16 (valid UTF-8 decoded, other bytes escaped), and back. Messages the
// program composes - its own words with file names and the system's error texts - are shown by
// this rule too.
std::u16string FileNameToUtf16(std::string_view bytes);
std::string FileNameFromUtf16(std::u16string_view text);
