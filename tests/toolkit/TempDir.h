/*
 * Ties a uniquely named directory to the life of one object and hands out paths in it, with
 * helpers that write and read whole files as raw bytes.
 */
#pragma once
// A fresh directory for one test, removed with everything in it at the end.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempDir {
public:
    TempDir() {
        // mkdtemp fills in the six X characters in place, so it needs this writable copy.
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "vorlane-test-XXXXXX").string();
        m_path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory with a trailing "/".
    std::string Dir() const { return m_path + "/"; }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string p = Path(name);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        // The unnamed stream closes at the end of this statement, so a program started next finds
        // the bytes in the file.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string m_path;
};
