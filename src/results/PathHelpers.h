#pragma once
// Path helpers of saving and opening results.

#include "platform/Paths.h" // FileExists

#include <optional>
#include <string>

struct SplitPathParts {
    std::string directory; // up to and including the last separator, or empty
    std::string baseName;  // the name without its extension
    std::string extension; // from the name's last "." (included), or empty
};

// Splits at the last "/" (platform/Paths.h: a backslash is part of a name). The whole path is
// used, however long.
SplitPathParts SplitPath(const std::string& path);

// The first free name of "dir/base_001.ext" ... "dir/base_999.ext". A name counts as taken when
// FileExists says so or anything at all exists under it (a directory, a
// dangling link), so an existing file is never overwritten. Empty when all 999 are taken.
std::optional<std::string> MakeUniqueName(const std::string& path);
