#include "platform/Paths.h"

#include <sys/stat.h>

namespace {

// Where the extension of a file name starts: its last "."; npos without one.
std::string::size_type ExtensionStart(const std::string& name) {
    return name.rfind('.');
}

} // namespace

std::string PathDirectory(const std::filesystem::path& path) {
    // The file name is the text after the last "/", so the directory is what comes before it,
    // separators included exactly as written.
    const std::string& whole = path.native();
    return whole.substr(0, whole.size() - path.filename().native().size());
}

std::string PathFileName(const std::filesystem::path& path) {
    return path.filename().string();
}

std::string PathBaseName(const std::filesystem::path& path) {
    const std::string name = PathFileName(path);
    const auto dot = ExtensionStart(name);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string PathExtension(const std::filesystem::path& path) {
    const std::string name = PathFileName(path);
    const auto dot = ExtensionStart(name);
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
