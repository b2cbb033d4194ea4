#pragma once
// The settings, the files and the instrument's texts are 8-bit: Latin-1 carries every byte
// across unchanged.

#include <QString>
#include <string>

inline QString ToQt(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQt(const QString& text) {
    return text.toLatin1().toStdString();
}
