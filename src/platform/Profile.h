#pragma once
// Settings (private-profile) files: "[Section]" lines open a section, "Key=Value" lines hold
// values. Section and key names match without regard to case; the value is the text after the
// first '=' with surrounding white space removed (and one pair of enclosing quotes, as the
// profile functions of the original platform drop them). A missing file, section or key gives
// the caller's default.
//
// Writing creates the file, section and key as needed, replaces an existing value and keeps
// every other line, comment and the order as they were. The new file is written beside the old
// one and renamed over it, so a reader never sees a half-written file.
//
// Every call opens and reads the file again: nothing is cached, so a value written by one
// program is seen by the next read of another.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Reads a key. bufferSize > 0 imitates a caller's fixed buffer of that many bytes: the result
// is cut to bufferSize - 1 characters (the default too). 0 means no limit.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::string& file,
                                    std::size_t bufferSize = 0);

// Reads a key as an integer: the default when the key is missing or empty; otherwise an
// optional sign and decimal digits (or 0x hexadecimal) at the start, 0 when there are none.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& file);

// Writes a key; returns false when the file cannot be written (callers carry on regardless).
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& file);

// One settings file: the program's own (fixed at start-up and handed to what reads it) or any
// other. It holds only the path, so copies are cheap and every read goes to the file again.
//
// A station may also have site-wide defaults (an installed system's /etc/vorlane/Vorlane.ini,
// kept by its administrator): a key the file itself lacks is read from there before the
// caller's default applies. Writes go to the file only; the defaults are never written.
class Profile {
public:
    Profile() = default;
    explicit Profile(std::string path, std::string siteDefaults = {})
        : m_strFileName(std::move(path)), m_strSiteDefaults(std::move(siteDefaults)) {}

    const std::string& GetProfileFileName() const { return m_strFileName; }
    // The site-wide defaults file; empty when there is none.
    const std::string& GetSiteDefaultsFileName() const { return m_strSiteDefaults; }

    int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue = {}) const;
    bool WriteProfileInt(std::string_view section, std::string_view key, int value) const;
    bool WriteProfileString(std::string_view section, std::string_view key,
                            std::string_view value) const;

    // A float setting: the key's text read with an empty default; empty text (missing or empty
    // key) gives the default, otherwise the number at the start of the text by "%f" (leading
    // white space skipped, trailing text ignored). Text that does not start with a number also
    // gives the default.
    float GetProfileFloat(std::string_view section, std::string_view key, float defaultValue) const;

private:
    // The key's text from the file, else from the site-wide defaults; false when neither has it.
    bool Find(std::string_view section, std::string_view key, std::string& value) const;

    std::string m_strFileName;
    std::string m_strSiteDefaults;
};
