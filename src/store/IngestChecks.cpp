#include "store/IngestChecks.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The most points a results file can hold: the instrument's sweeps have a few hundred steps; a
// count beyond this is a damaged or forged file, not a sweep.
constexpr long kMaxSamples = 100000;

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// The numbers from `p` to the end of the line, separated by white space; false when anything
// else is found.
bool Numbers(const char* p, std::vector<double>& numbers) {
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        }
        if (!*p) {
            return true;
        }
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) {
            return false;
        }
        numbers.push_back(v);
        p = end;
    }
}

// The numbers of a line after its first word (the key), as the reader takes them.
bool NumbersAfterKey(const std::string& line, std::vector<double>& numbers) {
    const char* p = line.c_str();
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    return Numbers(p, numbers);
}

// The header lines of each version before the column header (Version up to Units).
int HeaderLines(int version) {
    switch (version) {
    case 1:
        return 12;
    case 2:
        return 14;
    case 3:
        return 17;
    case 4:
        return 18;
    case 5:
        return 20;
    default:
        return 22;
    }
}

// Four numbers, and any further columns (the temperatures) numbers too.
bool PointLine(const std::string& line) {
    std::vector<double> numbers;
    return Numbers(line.c_str(), numbers) && numbers.size() >= 4;
}

} // namespace

bool CheckResultsFileBytes(const std::string& bytes, std::string& reason) {
    const std::vector<std::string> lines = Lines(bytes);
    if (lines.empty() || lines[0].find("Version") == std::string::npos) {
        reason = "not a results file (its first line has no \"Version\")";
        return false;
    }
    std::vector<double> v;
    if (!NumbersAfterKey(lines[0], v) || v.size() != 1 || v[0] != static_cast<int>(v[0]) ||
        v[0] < 1 || v[0] > 6) {
        reason = "its version line \"" + lines[0].substr(0, 40) +
                 "\" names no version this program reads (1 to 6)";
        return false;
    }
    const int version = static_cast<int>(v[0]);
    const int header = HeaderLines(version);
    // "Samples" follows the header texts: line 8 up to version 5, line 10 from version 6.
    const std::size_t samplesLine = version >= 6 ? 9 : 7;
    if (lines.size() <= static_cast<std::size_t>(header)) {
        reason = "the file ends in its header (" + std::to_string(lines.size()) + " lines)";
        return false;
    }
    v.clear();
    if (lines[samplesLine].rfind("Samples", 0) != 0 || !NumbersAfterKey(lines[samplesLine], v) ||
        v.size() != 1 || std::trunc(v[0]) != v[0]) {
        reason = "line " + std::to_string(samplesLine + 1) + " is no \"Samples\" count";
        return false;
    }
    // Compared as read, before it is taken as an integer: a count beyond any integer's range
    // is refused like any other absurd one.
    if (v[0] < 0 || v[0] > static_cast<double>(kMaxSamples)) {
        char count[64];
        std::snprintf(count, sizeof count, "%.0f", v[0]);
        reason = std::string("its \"Samples\" count ") + count + " is no sweep's (at most " +
                 std::to_string(kMaxSamples) + ")";
        return false;
    }
    const long samples = static_cast<long>(v[0]);
    if (lines[static_cast<std::size_t>(header)].rfind("Input", 0) != 0) {
        reason = "line " + std::to_string(header + 1) + " is not the column header (\"Input...\")";
        return false;
    }
    std::size_t end = lines.size();
    while (end > static_cast<std::size_t>(header) + 1 && lines[end - 1].empty()) {
        --end; // blank lines after the last point
    }
    const auto points = static_cast<long>(end - static_cast<std::size_t>(header) - 1);
    if (points != samples) {
        reason = "it holds " + std::to_string(points) + " point lines for a \"Samples\" count of " +
                 std::to_string(samples) + " (a torn or altered file)";
        return false;
    }
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
        if (!PointLine(lines[i])) {
            reason = "line " + std::to_string(i + 1) + " is no point (four numbers): \"" +
                     lines[i].substr(0, 40) + "\"";
            return false;
        }
    }
    return true;
}

namespace {

struct Day {
    int year = 0, month = 0, day = 0;
    bool operator==(const Day& o) const {
        return year == o.year && month == o.month && day == o.day;
    }
};

bool Valid(const Day& d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return d.year >= 1990 && d.year <= 2200 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= days[d.month - 1];
}

int FullYear(int y) {
    return y < 100 ? 2000 + y : y;
}

// The days a date text can mean, most likely first: the stations write the date in their
// locale's short form ("12/14/26" in the US form the reports use, "14.12.2026", "14/12/26",
// "2026-12-14").
std::vector<Day> Candidates(const std::string& text) {
    int a = 0, b = 0, c = 0;
    char s1 = 0, s2 = 0;
    char rest = 0;
    std::vector<Day> out;
    if (std::sscanf(text.c_str(), "%d%c%d%c%d %c", &a, &s1, &b, &s2, &c, &rest) != 5 || s1 != s2 ||
        a < 0 || b < 0 || c < 0) {
        return out;
    }
    if (s1 == '-' && a >= 1000) {
        out.push_back({a, b, c});
    } else if (s1 == '.') {
        out.push_back({FullYear(c), b, a});
    } else if (s1 == '/') {
        out.push_back({FullYear(c), a, b}); // month first, the reports' own form
        out.push_back({FullYear(c), b, a}); // day first
    }
    std::vector<Day> valid;
    for (const Day& d : out) {
        if (Valid(d)) {
            valid.push_back(d);
        }
    }
    return valid;
}

} // namespace

std::string SavedAtFromFile(const std::string& dateSaved, std::time_t mtime) {
    const std::vector<Day> days = Candidates(dateSaved);
    if (days.empty()) {
        return {};
    }
    std::tm local{};
    localtime_r(&mtime, &local);
    const Day modified{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    for (const Day& d : days) {
        if (d == modified) {
            std::tm utc{};
            gmtime_r(&mtime, &utc);
            char buf[32];
            std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
            return buf;
        }
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", days[0].year, days[0].month, days[0].day);
    return buf;
}
