#pragma once
// The one way this system splits a path into directory, file name, base name and extension.
//
// On Linux "/" is the only separator: a backslash is an ordinary character of a file name, so
// "d/run\1/a.txt" lies in the directory "d/run\1/". The extension runs from the last "." of the
// file name (included) to its end, wherever that "." stands: ".txt" is all extension and
// "Amp.12.txt" has the base name "Amp.12". A path of any length is split whole.
//
//     "/srv/data/Amp12.txt"  ->  "/srv/data/"  "Amp12.txt"  "Amp12"  ".txt"

#include <filesystem>
#include <string>

// Everything up to and including the last "/"; empty when there is none.
std::string PathDirectory(const std::filesystem::path& path);
// Everything after the last "/" (the whole path when there is none; empty after a final "/").
std::string PathFileName(const std::filesystem::path& path);
// The file name without its extension.
std::string PathBaseName(const std::filesystem::path& path);
// The file name from its last "." (included); empty when the name has no ".".
std::string PathExtension(const std::filesystem::path& path);

// True when a regular file is at `path` (a link is followed), whether or not it can be read: the
// test before a file is replaced or a name is taken.
bool FileExists(const std::string& path);
