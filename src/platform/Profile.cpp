#include "platform/Profile.h"

#include "platform/AtomicFile.h"
#include "platform/Text.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// One physical line of the file, kept byte for byte (with its line end) so that a write
// reproduces every line it does not change.
struct RawLine {
    std::string text; // without the line end
    std::string end;  // "\r\n", "\n" or "" for a last line without one
};

// GCC 12 at -O3 warns falsely inside libstdc++'s small-string code inlined here (a "may be used
// uninitialized" on assigning a literal), a known fault of that compiler, silenced for this
// function only. (Its false "overlap" warnings are off for that compiler in the warnings file.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
bool ReadLines(const std::string& file, std::vector<RawLine>& lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string data = buffer.str();
    size_t start = 0;
    while (start < data.size()) {
        size_t lf = data.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back({data.substr(start), ""});
            break;
        }
        size_t textEnd = lf;
        std::string end = "\n";
        if (textEnd > start && data[textEnd - 1] == '\r') {
            --textEnd;
            end = "\r\n";
        }
        lines.push_back({data.substr(start, textEnd - start), end});
        start = lf + 1;
    }
    return true;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// "[name]" (leading white space allowed): gives the trimmed name.
bool IsSectionLine(std::string_view line, std::string_view& name) {
    line = TrimLeft(line);
    if (line.empty() || line[0] != '[') {
        return false;
    }
    size_t close = line.find(']');
    name = Trim(close == std::string_view::npos ? line.substr(1) : line.substr(1, close - 1));
    return true;
}

bool IsComment(std::string_view line) {
    line = TrimLeft(line);
    return !line.empty() && line[0] == ';';
}

// "key=value": gives the trimmed key and the raw text after the first '='.
bool IsKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    if (IsComment(line)) {
        return false;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return false;
    }
    key = Trim(line.substr(0, eq));
    value = line.substr(eq + 1);
    return true;
}

std::string CleanValue(std::string_view raw) {
    std::string_view v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

// Finds a key; returns false when the file, the section or the key is missing.
bool FindValue(const std::string& file, std::string_view section, std::string_view key,
               std::string& value) {
    std::vector<RawLine> lines;
    if (!ReadLines(file, lines)) {
        return false;
    }
    bool inSection = false;
    for (const RawLine& line : lines) {
        std::string_view name;
        if (IsSectionLine(line.text, name)) {
            if (inSection) {
                return false; // only the first section of that name is used
            }
            inSection = EqualsNoCase(name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && IsKeyLine(line.text, k, v) && EqualsNoCase(k, key)) {
            value = CleanValue(v);
            return true;
        }
    }
    return false;
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::string& file,
                                    std::size_t bufferSize) {
    std::string value;
    if (!FindValue(file, section, key, value)) {
        value = std::string(defaultValue);
    }
    if (bufferSize > 0 && value.size() > bufferSize - 1) {
        value.resize(bufferSize - 1);
    }
    return value;
}

namespace {

// A key's text as an integer: the default when it is empty; otherwise an optional sign and
// decimal digits (or 0x hexadecimal) at the start, 0 when there are none.
int ProfileIntFromText(const std::string& text, int defaultValue) {
    if (text.empty()) {
        return defaultValue;
    }
    std::string_view s = TrimLeft(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    unsigned long long value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFull) {
            value = 0xFFFFFFFFull;
        }
    }
    // The platform's profile integer is 32 bits wide; larger values wrap as they did there.
    auto bits = static_cast<unsigned int>(value);
    if (negative) {
        bits = 0u - bits;
    }
    return static_cast<int>(bits);
}

} // namespace

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& file) {
    std::string text;
    if (!FindValue(file, section, key, text)) {
        return defaultValue;
    }
    return ProfileIntFromText(text, defaultValue);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& file) {
    // A line break inside a value would turn the rest of it into lines of their own (new keys,
    // even new sections): the value ends at the first one.
    size_t cut = value.find_first_of("\r\n");
    if (cut != std::string_view::npos) {
        value = value.substr(0, cut);
    }

    std::vector<RawLine> lines;
    if (!ReadLines(file, lines) && ::access(file.c_str(), F_OK) == 0) {
        return false; // it exists but cannot be read: never replace it by a file of one key
    }

    // New lines take the file's own line ends; a new file gets CR LF.
    std::string newline = "\r\n";
    for (const RawLine& line : lines) {
        if (!line.end.empty()) {
            newline = line.end;
            break;
        }
    }

    const std::string keyLine = std::string(key) + "=" + std::string(value);
    int sectionAt = -1;   // index of the section line
    int lastContent = -1; // last non-blank line inside the section
    int keyAt = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        std::string_view name;
        if (IsSectionLine(lines[i].text, name)) {
            if (sectionAt >= 0) {
                break;
            }
            if (EqualsNoCase(name, section)) {
                sectionAt = lastContent = i;
            }
            continue;
        }
        if (sectionAt < 0) {
            continue;
        }
        std::string_view k, v;
        if (IsKeyLine(lines[i].text, k, v) && EqualsNoCase(k, key)) {
            keyAt = i;
            break;
        }
        if (!Trim(lines[i].text).empty()) {
            lastContent = i;
        }
    }

    if (keyAt >= 0) {
        // Keep the key's own spelling as the file has it.
        std::string_view k, v;
        IsKeyLine(lines[static_cast<size_t>(keyAt)].text, k, v);
        const std::string line = std::string(k) + "=" + std::string(value);
        if (lines[static_cast<size_t>(keyAt)].text == line) {
            // Already so: the file is not written again (a run stores the same last values
            // at every START; each write is a new file, a rename and two flushes).
            return true;
        }
        lines[static_cast<size_t>(keyAt)].text = line;
    } else if (sectionAt >= 0) {
        RawLine& before = lines[static_cast<size_t>(lastContent)];
        if (before.end.empty()) {
            before.end = newline;
        }
        lines.insert(lines.begin() + lastContent + 1, RawLine{keyLine, newline});
    } else {
        if (!lines.empty() && lines.back().end.empty()) {
            lines.back().end = newline;
        }
        lines.push_back({"[" + std::string(section) + "]", newline});
        lines.push_back({keyLine, newline});
    }

    std::string data;
    for (const RawLine& line : lines) {
        data += line.text;
        data += line.end;
    }
    return WriteFileAtomically(file, data);
}

bool Profile::Find(std::string_view section, std::string_view key, std::string& value) const {
    return FindValue(m_strFileName, section, key, value) ||
           (!m_strSiteDefaults.empty() && FindValue(m_strSiteDefaults, section, key, value));
}

int Profile::GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const {
    std::string text;
    if (!Find(section, key, text)) {
        return defaultValue;
    }
    return ProfileIntFromText(text, defaultValue);
}

std::string Profile::GetProfileString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    std::string value;
    if (!Find(section, key, value)) {
        return std::string(defaultValue);
    }
    return value;
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view key, int value) const {
    return WritePrivateProfileString(section, key, Format("%d", value), m_strFileName);
}

bool Profile::WriteProfileString(std::string_view section, std::string_view key,
                                 std::string_view value) const {
    return WritePrivateProfileString(section, key, value, m_strFileName);
}

float Profile::GetProfileFloat(std::string_view section, std::string_view key,
                               float defaultValue) const {
    std::string text = GetProfileString(section, key, "");
    if (text.empty()) {
        return defaultValue;
    }
    float value = defaultValue;
    if (std::sscanf(text.c_str(), "%f", &value) != 1) {
        return defaultValue;
    }
    return value;
}
