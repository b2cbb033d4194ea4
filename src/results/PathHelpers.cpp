/*
 * Splits a path into directory, base name and extension, and builds numbered sibling names from
 * those parts until one is free.
 */
#include "results/PathHelpers.h"

#include "platform/Paths.h"
#include "platform/Text.h"

#include <sys/stat.h>

SplitPathParts SplitPath(const std::string& path) {
    return SplitPathParts{PathDirectory(path), PathBaseName(path), PathExtension(path)};
}

std::optional<std::string> MakeUniqueName(const std::string& path) {
    const SplitPathParts parts = SplitPath(path);
    for (int i = 1; i <= 999; ++i) {
        std::string candidate = Format("%s%s_%03d%s", parts.directory.c_str(),
                                       parts.baseName.c_str(), i, parts.extension.c_str());
        struct stat st {};
        // lstat looks at a link itself, not its target, so it succeeds for a dangling one.
        if (!FileExists(candidate) && ::lstat(candidate.c_str(), &st) != 0) {
            return candidate;
        }
    }
    return std::nullopt;
}
