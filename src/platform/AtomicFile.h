#pragma once
// Files that are never seen half-written: the bytes go into a new file beside the target, which
// is then renamed over it.

#include <string>

// Writes a file so that it is never seen half-written: the bytes go into a new file beside it,
// which is then renamed over the old one. A symbolic link is written through to the file it
// names. An existing file keeps its permissions; a new one gets 0666 less the umask. False,
// with the old file untouched, when anything fails.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

// Creates the temporary file for WriteFileAtomically before anything else is done, so a caller
// can find out that the directory cannot be written before it changes its document.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter(); // removes the temporary file unless Commit succeeded
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    // Writes the bytes, closes and renames the temporary file over the target.
    bool Commit(const std::string& bytes);

private:
    std::string m_strTarget;
    std::string m_strTemp;
    int m_nFd = -1;
    bool m_bCommitted = false;
};
