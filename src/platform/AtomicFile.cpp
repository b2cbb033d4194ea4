#include "platform/AtomicFile.h"

#include "platform/Paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdio.h> // renameat2
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<FileSyncFunction> g_sync{&::fsync};

int SyncFile(int fd) {
    int rc;
    do {
        rc = g_sync.load()(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Flushes the directory entry of a file that was just renamed. Some file systems cannot flush a
// directory at all (EINVAL): there is nothing more to be done, and the save stands.
bool SyncDirectoryOf(const std::string& path) {
    const std::string parent = PathDirectory(path);
    const std::string dir = parent.empty() ? "." : parent;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = SyncFile(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace

FileSyncFunction SetFileSyncFunction(FileSyncFunction sync) {
    return g_sync.exchange(sync ? sync : &::fsync);
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : m_strTarget(path) {
    if (char* real = realpath(path.c_str(), nullptr)) {
        m_strTarget = real;
        std::free(real);
    }
    std::string pattern = m_strTarget + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_nFd = mkostemp(name.data(), O_CLOEXEC);
    if (m_nFd < 0) {
        return;
    }
    m_strTemp = name.data();
    struct stat st {};
    if (::stat(m_strTarget.c_str(), &st) == 0) {
        ::fchmod(m_nFd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_nFd, 0666 & ~mask);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (m_nFd >= 0) {
        ::close(m_nFd);
    }
    if (!m_bCommitted && !m_strTemp.empty()) {
        std::remove(m_strTemp.c_str());
    }
}

bool AtomicFileWriter::Commit(const std::string& bytes) {
    if (m_nFd < 0 || m_bCommitted) {
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(m_nFd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The bytes must be on the disk before the name points at them: otherwise a power cut
    // right after the rename can leave an empty file where the old one was.
    if (ok && SyncFile(m_nFd) != 0) {
        ok = false;
    }
    if (::close(m_nFd) != 0) {
        ok = false;
    }
    m_nFd = -1;
    if (!ok || std::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        return false;
    }
    m_bCommitted = true; // the temporary file is gone: it is the target now
    return SyncDirectoryOf(m_strTarget);
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    AtomicFileWriter writer(path);
    return writer.IsOpen() && writer.Commit(bytes);
}

namespace {

// Puts the file `from` under the name `to` unless something exists there: 0, or -1 with errno
// (EEXIST when the name is taken).
int ClaimName(const std::string& from, const std::string& to, bool& useLink) {
    if (!useLink) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return -1;
        }
        useLink = true; // this file system has no such rename
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return -1;
    }
    ::unlink(from.c_str());
    return 0;
}

} // namespace

std::string WriteNewFileAtomically(const std::function<std::string(int)>& nameFor,
                                   const std::string& bytes) {
    const std::string first = nameFor(0);
    if (first.empty()) {
        errno = EINVAL;
        return {};
    }
    std::string pattern = first + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const std::string temp = name.data();
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) {
            ok = false;
        } else if (n > 0) {
            done += static_cast<size_t>(n);
        }
    }
    if (ok && SyncFile(fd) != 0) {
        ok = false;
    }
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        errno = saved;
        return {};
    }
    bool useLink = false;
    for (int i = 0;; ++i) {
        const std::string target = i == 0 ? first : nameFor(i);
        if (target.empty()) {
            std::remove(temp.c_str());
            errno = EEXIST;
            return {};
        }
        if (ClaimName(temp, target, useLink) == 0) {
            // The file is under its name now, whatever the flush of the directory gives: the
            // caller must know the name it holds.
            SyncDirectoryOf(target);
            return target;
        }
        if (errno != EEXIST) {
            saved = errno;
            std::remove(temp.c_str());
            errno = saved;
            return {};
        }
    }
}
