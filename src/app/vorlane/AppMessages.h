#pragma once
// Message boxes of the test application's own commands (the session decides when to show one:
// in an unattended run its text goes to standard error instead).

#include "session/SessionControls.h"

#include <string>

class QWidget;

// A modal box with OK, the text shown as plain text.
void ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title,
                    MessageKind kind);

// "Save changes to <title>?" with Yes, No and Cancel.
SaveAnswer AskSaveChanges(QWidget* parent, const std::string& title);

// 8-bit text of files and settings to and from Qt (Latin-1 carries every byte unchanged),
// and file paths in the local encoding.
#include <QString>
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
QString PathToQt(const std::string& path);
std::string PathFromQt(const QString& path);
