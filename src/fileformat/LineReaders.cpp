/*
 * Turns archive lines and plain texts into strings, numbers and fields. The ReadKey functions each
 * consume one line, even when it holds no usable value, so callers must ask for values in the
 * order of the file. The number readers look for the '=' themselves and pass the rest to ScanInt
 * or ScanFloat, which leave the preset value alone when they find no number. The escaping and
 * splitting functions at the end work on text only and touch no archive.
 */
#include "fileformat/LineReaders.h"

#include "platform/Text.h"

#include <climits>
#include <cstdio>

std::string ValueAfter(std::string_view line, char separator) {
    line = TrimRight(line);
    size_t at = line.find(separator);
    if (at == std::string_view::npos) {
        return {};
    }
    return std::string(TrimLeft(line.substr(at + 1)));
}

std::string ReadKeyString(LineArchive& ar) {
    return ValueAfter(ar.ReadLine(), '=');
}

std::string ReadAfterTab(LineArchive& ar) {
    return ValueAfter(ar.ReadLine(), '\t');
}

float ReadKeyFloat(LineArchive& ar, float unparsed) {
    std::string line = ar.ReadLine();
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        return 0.0f;
    }
    float value = unparsed;
    ScanFloat(std::string_view(line).substr(eq + 1), value);
    return value;
}

int ReadKeyInt(LineArchive& ar, int unparsed) {
    std::string line = ar.ReadLine();
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        return 0;
    }
    int value = unparsed;
    ScanInt(std::string_view(line).substr(eq + 1), value);
    return value;
}

bool ReadKeyBool(LineArchive& ar, bool unparsed) {
    std::string line = ar.ReadLine();
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    // The fallback travels through ScanInt as 1 or 0, so a '=' without digits after it gives back
    // `unparsed`.
    int value = unparsed ? 1 : 0;
    ScanInt(std::string_view(line).substr(eq + 1), value);
    return value != 0;
}

bool ScanInt(std::string_view text, int& value) {
    text = TrimLeft(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return false;
    }
    long long magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Digits stop being added once the magnitude exceeds 2147483648, which is enough to know
        // that the result will be clamped. The largest value reached is 21474836489, so long long
        // cannot overflow however many digits follow. The + 1 leaves room for the magnitude of
        // INT_MIN.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) {
            magnitude = magnitude * 10 + (c - '0');
        }
    }
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX) {
        signedValue = INT_MAX;
    } else if (signedValue < INT_MIN) {
        signedValue = INT_MIN;
    }
    value = static_cast<int>(signedValue);
    return true;
}

int ScanFloats(std::string_view text, float* values, int count) {
    // sscanf wants a terminated string; an embedded NUL ends the text, as it did in a C buffer.
    std::string buffer(text);
    const char* p = buffer.c_str();
    int done = 0;
    while (done < count) {
        float v = 0.0f;
        int used = 0;
        // %n stores the characters consumed and does not count in the return value, so 1 means a
        // number was read. For "1.5 -2" the first pass uses 3 characters and the second starts at
        // " -2".
        if (std::sscanf(p, "%f%n", &v, &used) != 1) {
            break;
        }
        values[done++] = v;
        p += used;
    }
    return done;
}

bool ScanFloat(std::string_view text, float& value) {
    return ScanFloats(text, &value, 1) == 1;
}

std::string_view SkipFirstWord(std::string_view text, std::string_view* word) {
    text = TrimLeft(text);
    size_t end = 0;
    while (end < text.size() && !IsSpace(text[end])) {
        ++end;
    }
    if (word) {
        *word = text.substr(0, end);
    }
    return text.substr(end);
}

std::string EscapeLineText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        // The backslash must be escaped as well; otherwise a text holding a backslash and a "t"
        // would come back as a tab.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string UnescapeLineText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to pair with and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        // Any other character after a backslash stands for itself, which also turns a doubled
        // backslash into one. Both characters are consumed together, so a "t" after such a pair
        // stays a letter.
        out.push_back(c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c);
    }
    return out;
}

std::vector<std::string> SplitAtTabs(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // Neighbouring tabs give empty fields: "a\t\tb" becomes "a", "" and "b", and a tab at the
        // end adds one last empty field.
        fields.emplace_back(line.substr(
            start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}
