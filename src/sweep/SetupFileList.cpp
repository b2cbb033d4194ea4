/*
 * Turns a path prefix into a sorted list of matching file names, and such a name into the text
 * shown for it. FindSetupFiles splits its argument into a folder to scan and a name prefix,
 * filters the entries with the case-blind helpers and sorts the rest with ListedBefore. The names
 * come back without their folder.
 */
#include "sweep/SetupFileList.h"

#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view kExtension = ".swp";

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Name order without regard to case, as the instrument PCs' file system listed a folder: the
// names compared with their letters in upper case; names that differ only in case keep a
// fixed order between them.
bool ListedBefore(const std::string& a, const std::string& b) {
    const std::string upperA = ToUpperAscii(a);
    const std::string upperB = ToUpperAscii(b);
    return upperA != upperB ? upperA < upperB : a < b;
}

} // namespace

std::vector<std::string> FindSetupFiles(const std::string& directory) {
    std::vector<std::string> names;
    const std::string parent = PathDirectory(directory);
    // An empty path cannot be opened as a directory, so a bare prefix searches the current one.
    const std::string dir = parent.empty() ? "." : parent;
    const std::string prefix = PathFileName(directory);

    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test stops prefix and extension from sharing characters: for the prefix
        // "a.s", "a.swp" has 5 characters where 7 are needed, and is skipped.
        if (name.size() < prefix.size() + kExtension.size() || !StartsWithNoCase(name, prefix) ||
            !EndsWithNoCase(name, kExtension)) {
            continue;
        }
        // Kept apart from ec so that an entry whose type cannot be read stays listed and does not
        // end the scan.
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), ListedBefore);
    return names;
}

std::string SetupListEntry(const std::string& fileName) {
    const std::size_t pos = fileName.find(kExtension);
    if (pos != std::string::npos && pos > 0) {
        return fileName.substr(0, pos);
    }
    return fileName;
}
