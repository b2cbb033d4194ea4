/*
 * Converts between 8-bit strings and QString by way of UTF-16, with one pair of functions for file
 * text and another for file names.
 */
#include "platform/qt/QtText.h"

#include "platform/Encoding.h"

QString ToQt(const std::string& text) {
    return QString::fromStdU16String(FileTextToUtf16(text));
}

std::string FromQt(const QString& text) {
    return FileTextFromUtf16(text.toStdU16String());
}

QString PathToQt(const std::string& path) {
    return QString::fromStdU16String(FileNameToUtf16(path));
}

std::string PathFromQt(const QString& path) {
    return FileNameFromUtf16(path.toStdU16String());
}
