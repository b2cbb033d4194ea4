/*
 * Moves text between the byte forms of results files and database through the platform's
 * converters, and tests bytes for strict UTF-8 so that AsStoreText converts only what fails the
 * test.
 */
#include "store/StoreText.h"

#include "platform/Encoding.h"

std::string ToStoreText(std::string_view fileText) {
    return FileTextToUtf8(fileText);
}

std::string ToFileText(std::string_view storeText) {
    return FileTextFromUtf16(FileNameToUtf16(storeText));
}

bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
            code = c & 0x07u;
        } else {
            return false;
        }
        // The lead byte is at i, so the subtraction cannot wrap; a sequence cut off at the end is
        // refused before its missing bytes are read.
        if (more > s.size() - i - 1) {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            // Each following byte adds six bits: C3 BC starts as 3 and becomes 3 * 64 + 0x3C =
            // 0xFC, the letter ü.
            code = (code << 6) | (d & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

std::string AsStoreText(std::string_view bytes) {
    return IsUtf8(bytes) ? std::string(bytes) : ToStoreText(bytes);
}
