/*
 * Reads files whole through POSIX descriptors and finds out why a file could not be written.
 * DirectoryWriteProblem settles the question by making a scratch file, and only when that fails
 * does it ask WriteFailureReason for the wording. IsWholePdf works on the bytes that ReadFileBytes
 * returns. No state is kept between calls.
 */
#include "fileformat/FileIo.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::string data;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal can interrupt read before it delivers anything; without the retry a
            // readable file would be reported as failed.
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // Counted on the bytes really read, before they are appended, so an endless device stops
        // here too. A file of exactly 268435456 bytes still passes.
        if (data.size() + static_cast<size_t>(n) > kMaxDocumentFileBytes) {
            ok = false;
            break;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // The caller's string is replaced only on success; a failure leaves it as it was.
    if (ok) {
        bytes = std::move(data);
    }
    return ok;
}

std::string WriteFailureReason(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return "it is a directory";
    }
    std::string dir = PathDirectory(path);
    if (dir.empty()) {
        dir = ".";
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        return "the directory " + dir + " does not exist";
    }
    if (::access(dir.c_str(), W_OK) != 0) {
        return std::strerror(errno);
    }
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
        return std::strerror(errno);
    }
    return "the file could not be written";
}

std::string DirectoryWriteProblem(const std::string& directory, const std::string& fileName) {
    std::string dir = directory.empty() ? std::string("./") : directory;
    if (dir.back() != '/') {
        dir += '/';
    }
    // Permissions alone do not tell (a read-only mount, a full quota, root on a folder of
    // another user): only making a file does.
    std::string scratch = dir + ".write-check-XXXXXX";
    const int fd = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(scratch.c_str());
        return {};
    }
    // Saved first, because the checks in WriteFailureReason make system calls that can overwrite
    // errno.
    const int error = errno;
    std::string reason = WriteFailureReason(dir + fileName);
    // Matches the fallback text of WriteFailureReason word for word; the two must change together,
    // or the more telling errno text is lost.
    if (reason == "the file could not be written") {
        reason = std::strerror(error);
    }
    return reason;
}

bool IsWholePdf(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes) || bytes.compare(0, 5, "%PDF-") != 0) {
        return false;
    }
    const std::size_t tail = bytes.size() > 64 ? bytes.size() - 64 : 0;
    return bytes.find("%%EOF", tail) != std::string::npos;
}
