#pragma once
// Small JSON writing helpers of vorlane-cli.

#include <string>
#include <string_view>

// A JSON string literal. Control characters are escaped; bytes that form valid UTF-8 pass
// through; any other byte of 0x80 and above is taken as a character of the Windows-1252 code
// page (the 8-bit code page the files were written in) and escaped as \uXXXX.
std::string JsonString(std::string_view text);

// A number: the shortest text that reads back as the same float. Infinity and NaN have no JSON
// form and are written as null.
std::string JsonNumber(float value);
std::string JsonNumber(int value);
std::string JsonBool(bool value);
