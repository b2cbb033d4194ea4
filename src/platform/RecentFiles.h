#pragma once
// The recent files of a program (Vorlane's results files, Brondel's definitions): section
// "Recent File List", keys "File1" (the newest) to "FileN" of its settings file, the list of
// the File menu. Read once at construction, where empty keys and a file named twice (a hand-
// edited settings file) are skipped; written whole, every key, on every change.

#include "platform/Profile.h"

#include <string>
#include <vector>

class RecentFiles {
public:
    // `settings` must outlive the list; `size` is how many it keeps.
    RecentFiles(const Profile& settings, int size);

    // Newest first, at most Size().
    const std::vector<std::string>& Files() const { return m_files; }
    int Size() const { return m_nSize; }
    // `path` becomes the newest entry (once); the oldest goes when the list is full.
    void Add(const std::string& path);
    // Forgets `path` (a file that could not be opened any more).
    void Remove(const std::string& path);

private:
    void Write() const;

    const Profile& m_settings;
    int m_nSize;
    std::vector<std::string> m_files; // newest first
};
