/*
 * Saves, opens and checks results files, and words the reason when one cannot be used. Saving and
 * opening move the program's data directory to the file's directory, but only after they succeed.
 * ResultsFileProblem makes a similar check without a ProgramValues or the caller's document, and
 * returns an empty string for a good file.
 */
#include "results/DocumentCommands.h"

#include "fileformat/FileIo.h"
#include "results/PathHelpers.h"
#include "results/ResultsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {
void FollowFile(ProgramValues& program, const std::string& path) {
    program.m_strDataDir = SplitPath(path).directory;
}
} // namespace

bool SaveDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& doc) {
    if (!SaveResultsFile(path, doc)) {
        return false;
    }
    FollowFile(program, path);
    return true;
}

namespace {

const char* const kNotResults = "it is not a results file (its first line has no \"Version\")";

std::string UnreadableReason(const std::string& path) {
    // The error_code overloads report failures through ec instead of throwing. The tests run from
    // the most specific reason to the general one, since a directory, for instance, may well pass
    // the access test.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return "the file does not exist";
    }
    if (std::filesystem::is_directory(path, ec)) {
        return "it is a directory";
    }
    if (::access(path.c_str(), R_OK) != 0) {
        // errno must be read straight after access(), before another call can change it.
        return std::strerror(errno);
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxDocumentFileBytes) {
        return "it is far too large to be a results file";
    }
    return "the file could not be read";
}

} // namespace

bool OpenDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& doc,
                  bool* recognised, std::string* why) {
    bool read = false;
    bool isResults = false;
    // A false result means the file could not be read at all; a file that was read but is empty or
    // of another kind is told apart below by the two flags.
    if (!OpenResultsFile(path, doc, &isResults, &read)) {
        if (recognised) {
            *recognised = false;
        }
        if (why) {
            *why = UnreadableReason(path);
        }
        return false;
    }
    if (recognised) {
        *recognised = isResults;
    }
    if (!read || !isResults) {
        // An empty file or some other file is no results file: opened, it would show an empty
        // window and join the recent files.
        if (why) {
            *why = !read ? "the file is empty" : kNotResults;
        }
        return false;
    }
    FollowFile(program, path);
    return true;
}

std::string ResultsFileProblem(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        return UnreadableReason(path);
    }
    if (bytes.empty()) {
        return "the file is empty";
    }
    // The file is parsed into a temporary document that is discarded, so a check changes no open
    // one.
    CVorlaneDoc doc{Profile()};
    LineArchive ar = LineArchive::ForLoading(std::move(bytes), path);
    return ReadResults(doc, ar) ? std::string() : std::string(kNotResults);
}
