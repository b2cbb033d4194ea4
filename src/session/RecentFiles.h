#pragma once
// The recent files of a program: section "Recent File List", keys "File1" (the newest) to
// "FileN" of its settings file. Read once at construction, written whole on every change.

#include "platform/Profile.h"

#include <string>
#include <vector>

class RecentFiles {
public:
    RecentFiles(const Profile& settings, int size);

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
