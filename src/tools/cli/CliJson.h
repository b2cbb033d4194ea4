#pragma once
// Small JSON writing helpers of vorlane-cli.

#include <string>
#include <string_view>

// A JSON string literal of file text. Control characters are escaped; every byte of 0x80 and
// above is a character of the files' code page, Windows-1252 (platform/Encoding.h), escaped as
// \uXXXX, so the output is ASCII.
std::string JsonString(std::string_view text);
// The same for the program's own words in UTF-8 (the verdict's line): every character beyond
// ASCII as \uXXXX.
std::string JsonUtf8String(std::string_view utf8);

// A number: the shortest text that reads back as the same float. Infinity and NaN have no JSON
// form and are written as null.
std::string JsonNumber(float value);
std::string JsonNumber(int value);
std::string JsonBool(bool value);
