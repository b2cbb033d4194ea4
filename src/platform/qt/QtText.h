#pragma once
// The system's two 8-bit text rules (platform/Encoding.h) for Qt's strings: file text in
// Windows-1252, file names as the file system's bytes shown as UTF-8. Every window converts
// through these and nothing else, so a text or a name shows the same in every program and
// comes back byte for byte.

#include <QString>
#include <string>

// Text inside the files, the settings and from the instrument.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// File and directory names.
QString PathToQt(const std::string& path);
std::string PathFromQt(const QString& path);
