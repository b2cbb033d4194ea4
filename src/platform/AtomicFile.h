#pragma once
// Files that are never seen half-written and that survive a power cut: the bytes go into a new
// file beside the target, which is flushed to the disk, renamed over the target, and then the
// directory is flushed so that the rename itself is on the disk.

#include <functional>
#include <string>

// Writes a file so that it is never seen half-written: the bytes go into a new file beside it,
// which is then renamed over the old one. A symbolic link is written through to the file it
// names. An existing file keeps its permissions; a new one gets 0666 less the umask. False,
// with the old file untouched, when anything fails before the rename. A save that cannot be
// flushed is a failed save: false also when the directory cannot be flushed after the rename
// (the new bytes are then in place but may not survive a power cut).
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

// The flush the writer makes on the new file and then on its directory (fsync). Tests replace
// it to see the order of the flushes and to make one fail. Returns the function it replaces.
using FileSyncFunction = int (*)(int fd);
FileSyncFunction SetFileSyncFunction(FileSyncFunction sync);

// Creates the temporary file for WriteFileAtomically before anything else is done, so a caller
// can find out that the directory cannot be written before it changes its document.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter(); // removes the temporary file unless Commit succeeded
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    // Writes the bytes, flushes and closes the temporary file, renames it over the target and
    // flushes the directory.
    bool Commit(const std::string& bytes);

private:
    std::string m_strTarget;
    std::string m_strTemp;
    int m_nFd = -1;
    bool m_bCommitted = false;
};

// Writes `bytes` as a new file under the first of the names `nameFor(0)`, `nameFor(1)`, ...
// (until it gives an empty name) under which nothing exists at the moment the file is put in
// place. The name is claimed by a rename that refuses to replace anything (or, where the file
// system has no such rename, a hard link), so a file that another program or another run put
// under a name meanwhile is never overwritten: that name is passed over for the next. The
// temporary file is made beside the first name and flushed before the claim; the directory is
// flushed after it (as far as the file system can). Returns the name used; empty, with errno set,
// when every name is taken (EEXIST) or the file cannot be written. A new file gets 0666 less the
// umask.
std::string WriteNewFileAtomically(const std::function<std::string(int)>& nameFor,
                                   const std::string& bytes);
