#pragma once
// Text helpers shared by every layer: printf-style formatting into a string of any length, and
// the white-space and case rules of the settings and data files (ASCII, classic "C" rules).
//
// Numbers are formatted and parsed with the C library's printf/scanf family. Every program keeps
// LC_NUMERIC at "C" (see EnsureClassicNumericLocale), so a decimal point is always '.'.

#include <cstdarg>
#include <string>
#include <string_view>

// A float as printf's variadic arguments take it (they promote it to double anyway): written
// out, so that -Wdouble-promotion still finds the promotions nobody meant.
constexpr double D(float f) {
    return static_cast<double>(f);
}

// printf into a std::string, without any fixed buffer limit.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// White space as isspace() in the "C" locale: blank, \t, \n, \v, \f, \r.
bool IsSpace(char c);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
std::string_view Trim(std::string_view s);

// ASCII case-insensitive equality, as the settings file compares section and key names.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string_view s);

// The C library's atoi rule without its undefined overflow: leading white space, an optional
// sign, decimal digits; 0 when there are none; clamped to the int range.
int AtoiClamped(std::string_view s);

// Sets LC_NUMERIC back to "C". Qt's application object calls setlocale(LC_ALL, "") on Unix,
// after which printf("%.2f") would write a comma under a German locale.
void EnsureClassicNumericLocale();
