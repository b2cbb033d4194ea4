#include "results/PathHelpers.h"

#include "platform/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SplitPathParts SplitPath(const std::string& path) {
    SplitPathParts parts;
    size_t sep = path.rfind('\\');
    if (sep == std::string::npos) {
        sep = path.rfind('/');
    }
    std::string name = path;
    if (sep != std::string::npos) {
        parts.directory = path.substr(0, sep + 1);
        name = path.substr(sep + 1);
    }
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.baseName = name;
    } else {
        parts.baseName = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

bool FileExists(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

std::optional<std::string> MakeUniqueName(const std::string& path) {
    const SplitPathParts parts = SplitPath(path);
    for (int i = 1; i <= 999; ++i) {
        std::string candidate = Format("%s%s_%03d%s", parts.directory.c_str(),
                                       parts.baseName.c_str(), i, parts.extension.c_str());
        struct stat st {};
        if (!FileExists(candidate) && ::lstat(candidate.c_str(), &st) != 0) {
            return candidate;
        }
    }
    return std::nullopt;
}
