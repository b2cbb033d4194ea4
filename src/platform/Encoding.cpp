/*
 * Converts text between Windows-1252, UTF-8 and UTF-16 under two separate rules. The file-text
 * functions share one 32-entry table, read by index one way and searched the other, and put "?"
 * where no byte fits. The file-name functions decode UTF-8 and carry stray bytes as lone low
 * surrogates, which the way back turns into the same bytes. FileNameAsFileText chains both rules,
 * so a stray byte ends as "?" there. Nothing is kept between calls.
 */
#include "platform/Encoding.h"

#include <cstdint>

namespace {

// Windows-1252 80h to 9Fh; the five unassigned bytes map to the C1 control of that value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character of the code page, or -1.
int Cp1252Byte(char16_t c) {
    // U+0080 to U+009F go on to the search, where only the five unassigned values match: U+0081
    // gives 81h, but U+0080 gives -1 because 80h is the euro sign.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

// Length of a valid UTF-8 sequence at s[i] (2 to 4; no overlong forms, no surrogates, nothing
// above U+10FFFF), or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t len = 0;
    // These bounds are for the second byte alone. They are narrowed because E0 80 and F0 80 would
    // start overlong forms, ED A0 a surrogate, and F4 90 a value above U+10FFFF.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below: a name can end in the middle of a sequence.
    if (i + len > s.size())
        return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return len;
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        // The remaining 20 bits are split ten and ten: U+1F600 leaves F600h, giving D83Dh and
        // DE00h.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

// Does not check for surrogates, which would come out as invalid UTF-8; the callers here pass
// none. U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

char16_t FileTextChar(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

std::u16string FileTextToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += FileTextChar(static_cast<unsigned char>(c));
    return out;
}

std::string FileTextFromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int byte = Cp1252Byte(text[i]);
        out += byte >= 0 ? static_cast<char>(byte) : '?';
        // A character outside the basic plane is one "?", not two.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
    }
    return out;
}

std::string FileTextToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(out, FileTextChar(static_cast<unsigned char>(c)));
    return out;
}

std::string FileNameFromText(std::string_view fileText, std::size_t limit) {
    std::string out;
    out.reserve(fileText.size());
    for (char c : fileText) {
        const char16_t ch = FileTextChar(static_cast<unsigned char>(c));
        // C0 and C1 controls (the code page's unassigned bytes stand for C1) and DEL.
        const bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
        // The dot test holds for the first character only, since out is no longer empty after it:
        // "..a" becomes "_.a".
        if (control || ch == u'/' || (ch == u'.' && out.empty())) {
            out.push_back('_');
        } else {
            AppendUtf8(out, ch);
        }
    }
    // The ending is 25 bytes, so the default limit of 255 leaves 230. A limit of 25 or less still
    // gives a room of 1.
    const std::size_t room =
        limit > kLongestNameEnding.size() ? limit - kLongestNameEnding.size() : 1;
    if (out.size() > room) {
        // out[cut] is the first byte to be dropped, and it exists because out is longer than room.
        std::size_t cut = room;
        // Back to the first byte of a character: never half a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
    }
    return out;
}

std::string FileNameAsFileText(std::string_view name) {
    return FileTextFromUtf16(FileNameToUtf16(name));
}

std::u16string FileNameToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
        } else if (const std::size_t len = Utf8SequenceLength(bytes, i)) {
            // Keeps the lead byte's payload: five bits for a length of 2, four for 3, three for 4.
            char32_t code = b & (0xFF >> (len + 1));
            for (std::size_t k = 1; k < len; ++k)
                code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            AppendUtf16(out, code);
            i += len;
        } else {
            // Bytes below 80h were taken above, so this gives DC80h to DCFFh, which no valid
            // sequence decodes to. Decoding resumes at the very next byte.
            out += static_cast<char16_t>(0xDC00 + b);
            ++i;
        }
    }
    return out;
}

std::string FileNameFromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Pairs must be tested before the escape range, because the low half of a real pair can
        // lie in it: U+10080 is D800h DC80h.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00); // an escaped byte of the name
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // FileNameToUtf16 never produces these lone surrogates, so they can only come from
            // other text.
            out += '?';
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}
