/*
 * Turns texts, numbers and flags into JSON fragments; callers join them into objects and arrays
 * themselves. The string writers return their text with the quotes around it and differ in how
 * they read the input: one maps single bytes through FileTextChar, the other first decodes the
 * whole text to UTF-16.
 */
#include "CliJson.h"

#include "platform/Encoding.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += Format("\\u%04x", c);
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        out += Format("\\u%04x", static_cast<unsigned>(FileTextChar(c)));
        ++i;
    }
    out += "\"";
    return out;
}

std::string JsonUtf8String(std::string_view utf8) {
    std::string out = "\"";
    for (char16_t c : FileNameToUtf16(utf8)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            out += Format("\\u%04x", static_cast<unsigned>(c));
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "\"";
    return out;
}

std::string JsonNumber(float value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    // Plain decimals for the powers and ratios of these files, the exponent form only for
    // numbers far outside them; always the fewest digits that give the float back.
    const double magnitude = std::fabs(static_cast<double>(value));
    // Zero is tested on its own because it lies below 1e-4 and would otherwise come out as 0e+00;
    // 0.00005 does take that form, as 5e-05.
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e15);
    char text[64];
    const std::to_chars_result r =
        plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
              : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    // std::to_chars writes no terminating zero, so the length has to come from r.ptr.
    return std::string(text, r.ptr);
}

std::string JsonNumber(int value) {
    return Format("%d", value);
}

std::string JsonBool(bool value) {
    return value ? "true" : "false";
}
